#pragma once
// Every message box of the program goes through one replaceable service, so that tests can
// record the boxes and answer them from a script.
//
// Framework box: text only, the application title as caption, one OK button, the warning
// icon (or the stop icon when the handler dispatch reports a database error).
// Window box: text and caption chosen by the handler, no icon, OK or OK and Cancel; only OK
// confirms (Cancel, Esc and the close button all count as refusal).
#include "ui/commands.h"

#include <QString>

class QWidget;

namespace kestrel {

enum class BoxIcon { Warning, Stop };
enum class BoxButtons { Ok, OkCancel };

class MessageService {
  public:
    virtual ~MessageService() = default;
    virtual void frameworkBox(QWidget* owner, const QString& text, BoxIcon icon) = 0;
    // Returns IDOK when OK was pressed, IDCANCEL otherwise.
    virtual int windowBox(QWidget* owner, const QString& text, const QString& caption,
                          BoxButtons buttons) = 0;
};

// The service in use: the real message boxes unless a test installed its own.
MessageService& messageService();
// Installs a service (not owned); nullptr restores the real boxes.
void setMessageService(MessageService* service);

// The caption of framework boxes: the executable's file name without its extension.
QString applicationTitle();

// Shorthands through the current service.
void showFrameworkMessage(QWidget* owner, const QString& text, BoxIcon icon = BoxIcon::Warning);
int showWindowMessage(QWidget* owner, const QString& text, const QString& caption,
                      BoxButtons buttons = BoxButtons::Ok);

} // namespace kestrel
