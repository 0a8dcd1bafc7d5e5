// Start-up and the end of the program (kestrel_app.h).
#include "app/kestrel_app.h"

#include "admin/login_dialog.h"

namespace kestrel {

bool CKestrelApp::InitInstance() {
    Login login(store_);
    login.DoModal();
    return false;
}

} // namespace kestrel
