// The fingerprint switch clicked in the window: what is stored, what the controls, the status
// line and the list do, and what a click does when the store cannot take it.
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "doctest_u16.h"
#include "doctest_values.h"
#include "fake_window_system.h"
#include "scanner_folder.h"
#include "ui/dialog_template.h"
#include "user_rows.h"
#include "users/main_window.h"

#include <string>
#include <variant>
#include <vector>

using namespace kestrel;
using namespace kestrel::test;

namespace {

const std::u16string kOpenStatus = u"指纹功能已开启!";
const std::u16string kClosedStatus = u"指纹功能已关闭!";
const std::u16string kOpen = u"open";
const std::u16string kClose = u"close";

std::vector<bool> allControls(bool enabled) {
    return std::vector<bool>(6, enabled);
}

bool isChecked(const FakeDialogHost& w) {
    return w.isChecked(CKestrelDlg::SwitchBox);
}

std::u16string status(const FakeDialogHost& w) {
    return w.text(CKestrelDlg::StatusLine);
}

} // namespace

// Off keeps the items (disabled) and the name box; on reloads the list from the table as
// it is now and selects item 0 without touching the name box.
TEST_CASE("switching off and on") {
    ScannerFolder folder;
    insertUsers(folder, std::vector<std::u16string>{u"a", u"b"});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        CHECK(w.select(CKestrelDlg::UserList, 1));
        CHECK(w.text(CKestrelDlg::NameBox) == u"b");

        CHECK(w.click(CKestrelDlg::SwitchBox));
        CHECK_FALSE(isChecked(w));
        CHECK(switchRows(folder) == Row{kClose});
        CHECK(userControlsEnabled(w) == allControls(false));
        CHECK(status(w) == kClosedStatus);
        CHECK(w.items(CKestrelDlg::UserList) == std::vector<std::u16string>{u"a", u"b"});
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 1);
        CHECK(w.text(CKestrelDlg::NameBox) == u"b");
        // The disabled list takes no click.
        CHECK_FALSE(w.select(CKestrelDlg::UserList, 0));
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 1);
        CHECK(w.text(CKestrelDlg::NameBox) == u"b");

        insertUsers(folder, std::vector<std::u16string>{u"c"});
        CHECK(w.click(CKestrelDlg::SwitchBox));
        CHECK(isChecked(w));
        CHECK(switchRows(folder) == Row{kOpen});
        CHECK(userControlsEnabled(w) == allControls(true));
        CHECK(status(w) == kOpenStatus);
        CHECK(w.items(CKestrelDlg::UserList) == std::vector<std::u16string>{u"a", u"b", u"c"});
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 0);
        CHECK(w.text(CKestrelDlg::NameBox) == u"b");
        CHECK(w.select(CKestrelDlg::UserList, 2));
        CHECK(w.text(CKestrelDlg::NameBox) == u"c");
    });
    CHECK(system.boxes.empty());
    CHECK(system.runs == std::vector<int>{kMainTemplate});
    CHECK_FALSE(window.access.databaseFailed);
}

// Start-up with the switch off, no users: switching on stores "open" and the reload
// reports the empty table once.
TEST_CASE("switching on without users") {
    ScannerFolder folder;
    setSwitchRows(folder, {kClose});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        CHECK(userControlsEnabled(w) == allControls(false));
        CHECK(system.boxes.empty());
        CHECK(w.click(CKestrelDlg::SwitchBox));
        CHECK(isChecked(w));
        CHECK(switchRows(folder) == Row{kOpen});
        CHECK(system.describedBoxes() == std::vector<std::u16string>{u"提示|无注册用户！"});
        CHECK(userControlsEnabled(w) == allControls(true));
        CHECK(status(w) == kOpenStatus);
        CHECK(w.items(CKestrelDlg::UserList).empty());
        CHECK(w.listCurSel(CKestrelDlg::UserList) == -1);
    });
    CHECK(system.boxes.size() == 1);
    CHECK(system.runs == std::vector<int>{kMainTemplate});
}

namespace {

struct RowsCase {
    const char* name;
    Row rows;
    bool checkedAtStart;
    Row afterFirstClick;
    Row afterSecondClick;
};

} // namespace

// Only the first Switch row is read and written, whatever the others hold; a click writes
// what the box shows without looking at the stored value.
TEST_CASE("only the first row is read and written") {
    const std::vector<RowsCase> cases{
        {"close, open, close",
         {kClose, kOpen, kClose},
         false,
         {kOpen, kOpen, kClose},
         {kClose, kOpen, kClose}},
        {"open, close", {kOpen, kClose}, true, {kClose, kClose}, {kOpen, kClose}},
        {"Open, close",
         {std::u16string(u"Open"), kClose},
         false,
         {kOpen, kClose},
         {kClose, kClose}},
        {"null, open", {std::monostate{}, kOpen}, false, {kOpen, kOpen}, {kClose, kOpen}},
    };
    for (const RowsCase& c : cases) {
        SUBCASE(c.name) {
            ScannerFolder folder;
            setSwitchRows(folder, c.rows);
            insertUsers(folder, std::vector<std::u16string>{u"a"});
            FakeWindowSystem system;
            CKestrelDlg window(folder.store);
            bool ran = false;
            runModal(system, window, [&](FakeDialogHost& w) {
                CHECK(isChecked(w) == c.checkedAtStart);
                CHECK(w.click(CKestrelDlg::SwitchBox));
                CHECK(isChecked(w) == !c.checkedAtStart);
                CHECK(switchRows(folder) == c.afterFirstClick);
                CHECK(userControlsEnabled(w) == allControls(!c.checkedAtStart));
                CHECK(w.click(CKestrelDlg::SwitchBox));
                CHECK(isChecked(w) == c.checkedAtStart);
                CHECK(switchRows(folder) == c.afterSecondClick);
                CHECK(userControlsEnabled(w) == allControls(c.checkedAtStart));
                CHECK(status(w) == (c.checkedAtStart ? kOpenStatus : kClosedStatus));
                CHECK(w.items(CKestrelDlg::UserList) == std::vector<std::u16string>{u"a"});
                ran = true;
            });
            CHECK(ran);
            CHECK(system.boxes.empty());
            CHECK(system.runs == std::vector<int>{kMainTemplate});
        }
    }
}

// Without a Switch row a click stores nothing and changes nothing: the check box goes back
// to the state it had, so the window never shows a switch the file does not hold.
TEST_CASE("a click without a switch row") {
    ScannerFolder folder;
    setSwitchRows(folder, {});
    insertUsers(folder, std::vector<std::u16string>{u"a"});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        ran = true;
        CHECK(system.describedBoxes() == std::vector<std::u16string>{u"指纹开关|指纹开关未设置"});
        system.boxes.clear();
        for (int click = 0; click < 2; ++click) {
            CAPTURE(click);
            CHECK(w.click(CKestrelDlg::SwitchBox));
            CHECK(isChecked(w) == false);
            CHECK(system.describedBoxes() ==
                  std::vector<std::u16string>{u"指纹开关!|未设置指纹开关"});
            system.boxes.clear();
            CHECK(switchRows(folder).empty());
            CHECK(userControlsEnabled(w) == allControls(true));
            CHECK(status(w) == u"");
            CHECK(w.items(CKestrelDlg::UserList).empty());
        }
    });
    CHECK(ran);
    CHECK(system.runs == std::vector<int>{kMainTemplate});
    CHECK_FALSE(window.access.databaseFailed);
}

// An open that failed (the file was away for a moment) ends only the action it happened
// in: the next clicks try again, store what they show and report nothing.
TEST_CASE("a click after a failed open stores") {
    ScannerFolder folder;
    insertUsers(folder, std::vector<std::u16string>{u"a", u"b"});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        ran = true;
        CHECK(folder.hideDatabase(true));
        CHECK(w.select(CKestrelDlg::UserList, 1));
        CHECK(folder.hideDatabase(false));
        CHECK(system.describedBoxes() ==
              std::vector<std::u16string>{u"framework:warning|数据库连接失败!"});
        CHECK(window.access.databaseFailed);
        system.boxes.clear();

        CHECK(w.click(CKestrelDlg::SwitchBox)); // off
        CHECK_FALSE(window.access.databaseFailed);
        CHECK_FALSE(isChecked(w));
        CHECK(switchRows(folder) == Row{kClose});
        CHECK(userControlsEnabled(w) == allControls(false));
        CHECK(status(w) == kClosedStatus);

        CHECK(w.click(CKestrelDlg::SwitchBox)); // on again
        CHECK(isChecked(w));
        CHECK(switchRows(folder) == Row{kOpen});
        CHECK(userControlsEnabled(w) == allControls(true));
        CHECK(status(w) == kOpenStatus);
        CHECK(system.boxes.empty());
        CHECK(w.items(CKestrelDlg::UserList) == std::vector<std::u16string>{u"a", u"b"});
    });
    CHECK(ran);
    CHECK(system.runs == std::vector<int>{kMainTemplate});
}

// Another program renames the switch column after start-up: the click's write fails and
// is reported with the stop icon in Chinese, the check box goes back to what the file
// holds, nothing else changes; once the column is back, clicks store again.
TEST_CASE("a database error during a click is reported") {
    ScannerFolder folder;
    insertUsers(folder, std::vector<std::u16string>{u"a"});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        ran = true;
        folder.exec("ALTER TABLE Switch RENAME COLUMN 指纹开关 TO x");
        CHECK(w.click(CKestrelDlg::SwitchBox));
        CHECK(isChecked(w));
        CHECK(system.boxes.size() == 1);
        if (!system.boxes.empty()) {
            CHECK(system.boxes.front().kind == RecordedBox::Framework);
            CHECK(system.boxes.front().icon == BoxIcon::Stop);
            CHECK(system.boxes.front().text == u"数据库中缺少程序所需的表或列，请联系扫描仪厂商。"
                                               u"(SQLITE_ERROR: no such column: 指纹开关)");
        }
        CHECK(userControlsEnabled(w) == allControls(true));
        CHECK(status(w) == kOpenStatus);
        CHECK_FALSE(window.access.databaseFailed);
        folder.exec("ALTER TABLE Switch RENAME COLUMN x TO 指纹开关");
        CHECK(switchRows(folder) == Row{kOpen});

        CHECK(w.click(CKestrelDlg::SwitchBox)); // off
        CHECK_FALSE(isChecked(w));
        CHECK(switchRows(folder) == Row{kClose});
        CHECK(userControlsEnabled(w) == allControls(false));
        CHECK(status(w) == kClosedStatus);
        CHECK(system.boxes.size() == 1);
    });
    CHECK(ran);
    CHECK(system.runs == std::vector<int>{kMainTemplate});
}
