// The change of login information (login_modify_dialog.h).
#include "admin/login_modify_dialog.h"

#include "admin/login_rows.h"
#include "db/scanner_store.h"
#include "ui/dialog_template.h"
#include "ui/sleeper.h"

namespace kestrel {

LoginModify::LoginModify(ScannerStore& store)
    : LoginTableDialog(kLoginModifyTemplate, store, store.loginModifySet) {}

void LoginModify::OnInitDialog() {
    onCommand(IDOK, [this] { ApplyLoginChange(); });
    for (int box : {NewNameBox, OldPasswordBox, NewPasswordBox, RepeatPasswordBox})
        limitEditText(box);
}

// Every box is checked before the table is touched; each is read only when those before it
// were filled. A refusal leaves what it opened open for the next attempt.
void LoginModify::ApplyLoginChange() {
    if (!beginAttempt())
        return;
    const struct {
        int box;
        const char16_t* emptyText;
    } required[] = {
        {NewNameBox, u"用户名不能为空！"},
        {OldPasswordBox, u"旧密码不能为空！"},
        {NewPasswordBox, u"新密码不能为空！"},
        {RepeatPasswordBox, u"新密码不能为空！"},
    };
    for (const auto& r : required) {
        if (GetDlgItemText(r.box).empty()) {
            SetDlgItemText(StatusLine, r.emptyText);
            return;
        }
    }
    const std::u16string newName = GetDlgItemText(NewNameBox);
    const std::u16string oldPassword = GetDlgItemText(OldPasswordBox);
    const std::u16string newPassword = GetDlgItemText(NewPasswordBox);
    if (newPassword != GetDlgItemText(RepeatPasswordBox)) {
        SetDlgItemText(StatusLine, u"两次输入新密码不一致！\n请重新输入！");
        return;
    }
    if (!OpenLoginTable())
        return;

    switch (matchFirstPassword(loginSet_, oldPassword, this)) {
    case LoginMatch::NoRows:
        SetDlgItemText(StatusLine, u"管理员登录信息有误，请联系扫描仪厂商！");
        return;
    case LoginMatch::Mismatch:
        SetDlgItemText(StatusLine, u"旧密码输入错误！\n请重新输入！");
        return;
    case LoginMatch::Unreadable:
        return; // reported already; nothing is changed
    case LoginMatch::AllMatch:
        break;
    }

    loginSet_.Edit();
    loginSet_.SetFieldValue(kNameColumn, newName);
    loginSet_.SetFieldValue(kPasswordColumn, newPassword);
    loginSet_.Update();

    access.CloseDatabase();
    CloseLoginTable();
    SetDlgItemText(StatusLine, u"登录信息修改成功！");
    sleeper().pause(1000);
    EndDialog(IDOK);
}

} // namespace kestrel
