#pragma once
// Every message box of the program goes through one replaceable service, so that tests can
// record the boxes and answer them from a script.
//
// Framework box: text only, the application title as caption, one OK button, the warning
// icon (or the stop icon when the handler dispatch reports a database error).
// Window box: text and caption chosen by the handler, no icon, OK or OK and Cancel; only OK
// confirms (Cancel, Esc and the close button all count as refusal).
#include "ui/commands.h"

#include <string>
#include <string_view>

namespace kestrel {

class CDialog;

enum class BoxIcon { Warning, Stop };
enum class BoxButtons { Ok, OkCancel };

class MessageService {
  public:
    virtual ~MessageService() = default;
    // owner: the dialog whose window owns the box; null for none.
    virtual void frameworkBox(const CDialog* owner, std::u16string_view text, BoxIcon icon) = 0;
    // Returns IDOK when OK was pressed, IDCANCEL otherwise.
    virtual int windowBox(const CDialog* owner, std::u16string_view text,
                          std::u16string_view caption, BoxButtons buttons) = 0;
};

// The service in use: the window system's real boxes unless a test installed its own.
MessageService& messageService();
// Installs a service (not owned); nullptr restores the real boxes.
void setMessageService(MessageService* service);

// The caption of framework boxes: the executable's file name without its extension.
std::u16string applicationTitle();

// Shorthands through the current service.
void showFrameworkMessage(const CDialog* owner, std::u16string_view text,
                          BoxIcon icon = BoxIcon::Warning);
int showWindowMessage(const CDialog* owner, std::u16string_view text, std::u16string_view caption,
                      BoxButtons buttons = BoxButtons::Ok);

} // namespace kestrel
