#pragma once
// The administrator login, the program's first window. Lets the administrator in only when
// the typed name and password equal those of every row of table Login; an accepted login
// ends this dialog and runs the main window from inside the OK handler.
#include "ui/cdialog.h"
#include "users/main_window.h"

namespace kestrel {

class Login : public CDialog {
  public:
    enum Control {
        StatusLine = 1013,
        NameBox = 1012,
        PasswordBox = 1011,
        LoginButton = 1,
        ModifyButton = 3,
    };

    Login();

    bool recordsetFailed = false;
    // The program's one main window; it also lends its database operations to this dialog.
    CKestrelDlg mainWindow;

    void CheckLogin();
    void OpenLoginModify();
    int OpenLoginTable();
    int CloseLoginTable();

  protected:
    void OnInitDialog() override;
    void DoDataExchange(bool saving) override;
};

} // namespace kestrel
