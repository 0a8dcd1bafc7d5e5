// The change of login information through the real dialog on real database files.
#include "admin/login_dialog.h"
#include "admin/login_modify_dialog.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "doctest_u16.h"
#include "doctest_values.h"
#include "fake_window_system.h"
#include "login_table.h"
#include "scanner_folder.h"
#include "ui/commands.h"
#include "ui/dialog_template.h"

#include <string>
#include <vector>

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Rows = std::vector<Row>; // std::monostate for null

// The four edit boxes' texts in the dialog's order: new name, old password, new password,
// repetition; Boxes{} leaves all four empty.
struct Boxes {
    std::u16string newName, oldPassword, newPassword, repeat;
};

// Fills the four boxes and presses "确定"; returns the status line afterwards (empty when
// the dialog closed) and the dialog's result.
std::u16string applyChange(FakeWindowSystem& system, ScannerStore& store, const Boxes& boxes,
                           int* result = nullptr) {
    // A fresh dialog for each call, so no text typed in an earlier change is still in its boxes.
    LoginModify dialog(store);
    std::u16string status;
    const int r = runModal(system, dialog, [&](FakeDialogHost& window) {
        CHECK(window.type(LoginModify::NewNameBox, boxes.newName));
        CHECK(window.type(LoginModify::OldPasswordBox, boxes.oldPassword));
        CHECK(window.type(LoginModify::NewPasswordBox, boxes.newPassword));
        CHECK(window.type(LoginModify::RepeatPasswordBox, boxes.repeat));
        CHECK(window.click(IDOK));
        // The status can only be read while the dialog still runs; after an accepted change the
        // dialog has closed itself, so status stays empty and callers tell the outcomes apart by
        // it.
        if (window.running())
            status = window.text(LoginModify::StatusLine);
    });
    // result is optional: the refusal cases only compare the status and pass nothing.
    if (result)
        *result = r;
    return status;
}

// row is only a label for INFO, so a failing case can be found; rows is both the Login table set
// up before the change and the table expected after it.
struct RefusalCase {
    const char* row;
    Rows rows;
    Boxes boxes;
    std::u16string status;
};

// The expected texts show the order of the checks: the first empty box decides the message ("all
// empty" reports only the name), an empty repetition gets the new-password text, the repetition is
// compared with letter case, and the stored row is only consulted once all four boxes are filled.
std::vector<RefusalCase> refusalCases() {
    const Rows admin{{u"admin", u"123456"}};
    return {
        {"all empty", admin, Boxes{}, u"用户名不能为空！"},
        {"old password empty", admin, Boxes{u"boss", u"", u"n", u"n"}, u"旧密码不能为空！"},
        {"new password empty", admin, Boxes{u"boss", u"123456", u"", u"n"}, u"新密码不能为空！"},
        {"repetition empty", admin, Boxes{u"boss", u"123456", u"n", u""}, u"新密码不能为空！"},
        {"repetition differs in case", admin, Boxes{u"boss", u"123456", u"secret", u"Secret"},
         u"两次输入新密码不一致！\n请重新输入！"},
        {"wrong old password", admin, Boxes{u"boss", u"654321", u"n", u"n"},
         u"旧密码输入错误！\n请重新输入！"},
        {"empty Login table", Rows{}, Boxes{u"boss", u"123456", u"n", u"n"},
         u"管理员登录信息有误，请联系扫描仪厂商！"},
        // The old password is the empty text, which can never be typed.
        {"null stored password", Rows{{u"admin", std::monostate{}}},
         Boxes{u"boss", u"admin", u"n", u"n"}, u"旧密码输入错误！\n请重新输入！"},
    };
}

} // namespace

// Each case gets its own folder and window system, so neither rows nor recorded boxes and pauses
// from one case reach the next.
TEST_CASE("a refused change says why and leaves table Login as it was") {
    for (const RefusalCase& c : refusalCases()) {
        INFO("row: " << std::string(c.row));
        ScannerFolder folder;
        setLoginRows(folder, c.rows);
        FakeWindowSystem system;
        CHECK(applyChange(system, folder.store, c.boxes) == c.status);
        // A refusal shows no message box and makes no pause; the reason appears only in the status
        // line.
        CHECK(system.boxes.empty());
        CHECK(system.recordedPauses.empty());
        CHECK(folder.rows("SELECT * FROM Login ORDER BY rowid") == c.rows);
    }
}

// The folder's table starts with one admin/123456 row (as the cancel case shows), so with the
// inserted copy the two rows are identical and only their order tells which one was rewritten.
TEST_CASE("a change rewrites only the first Login row, shows its success and closes") {
    ScannerFolder folder;
    folder.exec("INSERT INTO Login VALUES ('admin', '123456')"); // a second, identical row
    FakeWindowSystem system;
    LoginModify dialog(folder.store);
    std::u16string statusDuringPause;
    // The success text is only visible during the pause before the dialog closes itself; reading
    // it here is the only way to see it, since applyChange-style reading after the click would
    // find the dialog gone.
    system.onPause = [&](int) {
        statusDuringPause = dialog.GetDlgItemText(LoginModify::StatusLine);
    };
    bool closedByItself = false;
    const int result = runModal(system, dialog, [&](FakeDialogHost& window) {
        // A name with a character beyond the basic plane and a password that looks like SQL show
        // both are stored exactly as typed.
        CHECK(window.type(LoginModify::NewNameBox, u"新管理员😀"));
        CHECK(window.type(LoginModify::OldPasswordBox, u"123456"));
        CHECK(window.type(LoginModify::NewPasswordBox, u"'; DROP TABLE Login; --"));
        CHECK(window.type(LoginModify::RepeatPasswordBox, u"'; DROP TABLE Login; --"));
        CHECK(window.click(IDOK));
        // True when the single click alone ended the dialog, with no further press.
        closedByItself = !window.running();
    });
    CHECK(closedByItself);
    CHECK(result == IDOK);
    CHECK(statusDuringPause == u"登录信息修改成功！");
    // Exactly one pause, of 1000, per successful change.
    CHECK(system.recordedPauses == std::vector<int>{1000});
    CHECK(system.boxes.empty());
    CHECK(folder.rows("SELECT * FROM Login ORDER BY rowid") ==
          Rows{{u"新管理员😀", u"'; DROP TABLE Login; --"}, {u"admin", u"123456"}});
}

// Valid boxes followed by cancel: the result is IDCANCEL and the folder's initial admin/123456 row
// is untouched.
TEST_CASE("cancel changes nothing") {
    ScannerFolder folder;
    FakeWindowSystem system;
    LoginModify dialog(folder.store);
    const int result = runModal(system, dialog, [&](FakeDialogHost& window) {
        CHECK(window.type(LoginModify::NewNameBox, u"boss"));
        CHECK(window.type(LoginModify::OldPasswordBox, u"123456"));
        CHECK(window.type(LoginModify::NewPasswordBox, u"n"));
        CHECK(window.type(LoginModify::RepeatPasswordBox, u"n"));
        CHECK(window.click(IDCANCEL));
        CHECK(!window.running());
    });
    CHECK(result == IDCANCEL);
    CHECK(folder.rows("SELECT * FROM Login") == Rows{{u"admin", u"123456"}});
}

TEST_CASE("an old password without a text form changes nothing") {
    ScannerFolder folder;
    // The stored password becomes a one-byte blob, which has no text form.
    folder.exec("UPDATE Login SET 密码 = ?", {FieldBytes{0xff}});
    FakeWindowSystem system;
    applyChange(system, folder.store, {u"boss", u"123456", u"n", u"n"});
    // This failure is reported in a message box with its own text, not in the status line, and
    // makes no pause.
    CHECK(system.boxTexts() == std::vector<std::u16string>{u"类型不匹配。"});
    CHECK(system.recordedPauses.empty());
    // Only the name is compared because the password column still holds the blob.
    CHECK(folder.rows("SELECT 用户名 FROM Login") == Rows{{u"admin"}});
}

// From the login dialog: change the login, then log in with the new name and password.
TEST_CASE("the login accepts the new name and password after a change") {
    ScannerFolder folder;
    FakeWindowSystem system;
    Login login(folder.store);
    bool changed = false, mainShown = false;
    runModal(system, login, [&](FakeDialogHost& window) {
        CHECK(window.type(Login::NameBox, u"old text"));
        // The steps run when the modify dialog's template comes up, which happens inside the
        // ModifyButton click below.
        system.whenShown(kLoginModifyTemplate, [&](FakeDialogHost& modify) {
            CHECK(modify.type(LoginModify::NewNameBox, u"boss"));
            CHECK(modify.type(LoginModify::OldPasswordBox, u"123456"));
            CHECK(modify.type(LoginModify::NewPasswordBox, u"s3cret"));
            CHECK(modify.type(LoginModify::RepeatPasswordBox, u"s3cret"));
            CHECK(modify.click(IDOK));
            changed = true;
        });
        CHECK(window.click(Login::ModifyButton));
        CHECK(changed);
        // The login dialog keeps what was typed in its name box across the change.
        CHECK(window.text(Login::NameBox) == u"old text");
        CHECK(window.type(Login::NameBox, u"admin"));
        CHECK(window.type(Login::PasswordBox, u"123456"));
        CHECK(window.click(Login::LoginButton));
        // After the change the old name and password are refused.
        CHECK(window.text(Login::StatusLine) == u"登录失败!");
        CHECK(window.type(Login::NameBox, u"boss"));
        CHECK(window.type(Login::PasswordBox, u"s3cret"));
        // The main window only has to appear; it is ended at once with IDCANCEL so runModal can
        // return.
        system.whenShown(kMainTemplate, [&](FakeDialogHost& mainWindow) {
            mainShown = true;
            mainWindow.owner().EndDialog(IDCANCEL);
        });
        CHECK(window.click(Login::LoginButton));
    });
    CHECK(mainShown);
}
