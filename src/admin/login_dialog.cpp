// The administrator login, the program's first window (login_dialog.h).
#include "admin/login_dialog.h"

#include "admin/login_modify_dialog.h"
#include "admin/login_rows.h"
#include "db/scanner_store.h"
#include "ui/dialog_template.h"
#include "users/main_window.h"

namespace kestrel {

Login::Login(ScannerStore& store) : LoginTableDialog(kLoginTemplate, store, store.loginSet) {}

void Login::OnInitDialog() {
    onCommand(IDOK, [this] { CheckLogin(); });
    onCommand(IDCANCEL, [this] { EndDialog(IDCANCEL); });
    onCommand(ModifyButton, [this] { OpenLoginModify(); });
    limitEditText(NameBox);
    limitEditText(PasswordBox);
}

// Each refusal leaves the database (and, once opened, the Login record set) open for the
// next attempt, which starts again from the first row.
void Login::CheckLogin() {
    if (!beginAttempt())
        return;
    const std::u16string name = GetDlgItemText(NameBox);
    if (name.empty()) {
        SetDlgItemText(StatusLine, u"用户名不能为空!");
        return;
    }
    const std::u16string password = GetDlgItemText(PasswordBox);
    if (password.empty()) {
        SetDlgItemText(StatusLine, u"密码不能为空!");
        return;
    }
    if (!OpenLoginTable())
        return;

    switch (matchEveryLoginRow(loginSet_, name, password, this)) {
    case LoginMatch::NoRows:
        SetDlgItemText(StatusLine, u"管理员登录信息有误，请联系扫描仪厂商!");
        return;
    case LoginMatch::Mismatch:
        SetDlgItemText(StatusLine, u"登录失败!");
        return;
    case LoginMatch::Unreadable:
        return; // reported already; nobody is let in
    case LoginMatch::AllMatch:
        break;
    }

    access.CloseDatabase();
    CloseLoginTable();
    EndDialog(IDOK);
    CKestrelDlg mainWindow(access.store());
    mainWindow.DoModal();
}

void Login::OpenLoginModify() {
    LoginModify dialog(access.store());
    dialog.DoModal();
}

} // namespace kestrel
