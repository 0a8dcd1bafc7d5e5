#include "app/kestrel_app.h"

#include "admin/login_dialog.h"

namespace kestrel {

bool CKestrelApp::InitInstance() {
    Login login;
    login.DoModal();
    return false;
}

} // namespace kestrel
