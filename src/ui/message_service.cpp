// Every message box of the program goes through one replaceable service, so that tests can record
// the boxes and answer them from a script (message_service.h).
#include "ui/message_service.h"

#include "ui/window_system.h"

namespace kestrel {
namespace {
MessageService* installedService = nullptr;
} // namespace

MessageService& messageService() {
    return installedService ? *installedService : windowSystem().messageBoxes();
}

void setMessageService(MessageService* service) {
    installedService = service;
}

std::u16string applicationTitle() {
    return hasWindowSystem() ? windowSystem().applicationTitle() : std::u16string();
}

void showFrameworkMessage(const CDialog* owner, std::u16string_view text, BoxIcon icon) {
    messageService().frameworkBox(owner, text, icon);
}

int showWindowMessage(const CDialog* owner, std::u16string_view text, std::u16string_view caption,
                      BoxButtons buttons) {
    return messageService().windowBox(owner, text, caption, buttons);
}

} // namespace kestrel
