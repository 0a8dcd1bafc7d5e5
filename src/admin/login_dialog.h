#pragma once
// The administrator login, the program's first window. Lets the administrator in only when
// the typed name and password equal those of every row of table Login; an accepted login
// ends this dialog and runs the program's main window from inside the OK handler.
#include "admin/login_table_dialog.h"

namespace kestrel {

class Login : public LoginTableDialog {
  public:
    enum Control {
        StatusLine = 1013,
        NameBox = 1012,
        PasswordBox = 1011,
        LoginButton = 1,
        ModifyButton = 3,
    };

    // store must outlive the dialog.
    explicit Login(ScannerStore& store);

    void CheckLogin();
    void OpenLoginModify();

  protected:
    void OnInitDialog() override;
};

} // namespace kestrel
