#include "app/kestrel_app.h"

#include "admin/login_dialog.h"
#include "ui/app_icon.h"

#include <QApplication>

namespace kestrel {

bool CKestrelApp::InitInstance() {
    // The windows run as nested modal loops; hiding the login dialog when the main window
    // takes over must not end the application's loops.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setApplicationDisplayName(QString());

    Login login;
    login.DoModal();
    return false;
}

} // namespace kestrel
