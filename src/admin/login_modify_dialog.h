#pragma once
// The change of login information: a new user name and password replace the first row of
// table Login once the old password matches that row.
#include "admin/login_table_dialog.h"

namespace kestrel {

class LoginModify : public LoginTableDialog {
  public:
    enum Control {
        StatusLine = 1022,
        NewNameBox = 1018,
        OldPasswordBox = 1019,
        NewPasswordBox = 1020,
        RepeatPasswordBox = 1021,
    };

    // store must outlive the dialog.
    explicit LoginModify(ScannerStore& store);

    void ApplyLoginChange();

  protected:
    void OnInitDialog() override;
};

} // namespace kestrel
