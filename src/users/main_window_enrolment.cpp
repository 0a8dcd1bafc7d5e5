// The enrolment's view of a window (main_window_enrolment.h).
#include "users/main_window_enrolment.h"

#include "ui/cdialog.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"

namespace kestrel {

// statusLine_ is the control id given at construction; the main window passes its StatusLine.
void MainWindowEnrolment::setStatusText(std::u16string_view text) {
    window_.SetDlgItemText(statusLine_, text);
}

void MainWindowEnrolment::showReaderMessage(std::u16string_view text, std::u16string_view caption) {
    showWindowMessage(&window_, text, caption);
}

// Looks up sleeper() on each call, so a sleeper installed or removed later through setSleeper
// applies to the next pause.
void MainWindowEnrolment::pause(int milliseconds) {
    sleeper().pause(milliseconds);
}

} // namespace kestrel
