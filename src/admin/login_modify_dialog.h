#pragma once
// The change of login information: a new user name and password replace the first row of
// table Login once the old password matches that row.
#include "ui/cdialog.h"
#include "users/main_window.h"

namespace kestrel {

class LoginModify : public CDialog {
  public:
    enum Control {
        StatusLine = 1022,
        NewNameBox = 1018,
        OldPasswordBox = 1019,
        NewPasswordBox = 1020,
        RepeatPasswordBox = 1021,
    };

    LoginModify();

    bool recordsetFailed = false;
    // Never shown: lends its database operations and flag to this dialog.
    CKestrelDlg mainWindow;

    void ApplyLoginChange();
    int OpenLoginTable();
    int CloseLoginTable();

  protected:
    void OnInitDialog() override;
    void DoDataExchange(bool saving) override;
};

} // namespace kestrel
