// The main window on real database files: start-up by the stored switch, the user list, the
// selection display, odd and large tables, the end of the window, and a database error that
// strikes in the middle of a handler.
#include "db/conversion_error.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "doctest_u16.h"
#include "doctest_values.h"
#include "fake_window_system.h"
#include "scanner_folder.h"
#include "ui/commands.h"
#include "ui/dialog_template.h"
#include "user_rows.h"
#include "users/main_window.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace kestrel;
using namespace kestrel::test;

namespace {

const std::u16string kOpenStatus = u"指纹功能已开启!";
const std::u16string kClosedStatus = u"指纹功能已关闭!";
const std::u16string kNoUsers = u"提示|无注册用户！";

std::u16string conversionBox() {
    return u"framework:warning|" + conversionMessage(kTypeMismatchCode);
}

std::vector<bool> allControls(bool enabled) {
    return std::vector<bool>(6, enabled);
}

FieldBytes bytes(std::string_view raw) {
    return FieldBytes(raw.begin(), raw.end());
}

struct StartUpCase {
    std::string name;
    Row switchValues;
    std::vector<std::u16string> users;
    bool checked;
    std::vector<bool> enabled;
    std::u16string status;
    std::vector<std::u16string> list;
    std::vector<std::u16string> boxes;
};

std::vector<StartUpCase> startUpCases() {
    const std::vector<std::u16string> three{u"张三", u"李四", u"王五"};
    const std::u16string open = u"open";
    const std::u16string close = u"close";
    std::vector<StartUpCase> cases{
        {"open, three users", {open}, three, true, allControls(true), kOpenStatus, three, {}},
        {"open, no users", {open}, {}, true, allControls(true), kOpenStatus, {}, {kNoUsers}},
        {"close, three users", {close}, three, false, allControls(false), kClosedStatus, {}, {}},
        {"close, no users", {close}, {}, false, allControls(false), kClosedStatus, {}, {}},
        {"no switch row",
         {},
         three,
         false,
         allControls(true),
         u"",
         {},
         {u"指纹开关|指纹开关未设置"}},
    };
    for (const char16_t* value :
         {u"Open", u"open ", u" open", u"OPEN", u"opened", u"", u"close "}) {
        cases.push_back({"switch \"" + toUtf8(value) + "\"",
                         {std::u16string(value)},
                         three,
                         false,
                         allControls(true),
                         u"",
                         {},
                         {}});
    }
    cases.push_back(
        {"null switch value", {std::monostate{}}, three, false, allControls(true), u"", {}, {}});
    cases.push_back({"bytes as switch value",
                     {bytes("open")},
                     three,
                     false,
                     allControls(true),
                     u"",
                     {},
                     {conversionBox()}});
    cases.push_back({"first of several rows: open",
                     {open, close, close},
                     three,
                     true,
                     allControls(true),
                     kOpenStatus,
                     three,
                     {}});
    cases.push_back({"first of several rows: close",
                     {close, open},
                     three,
                     false,
                     allControls(false),
                     kClosedStatus,
                     {},
                     {}});
    return cases;
}

} // namespace

TEST_CASE("start-up follows the stored switch") {
    for (const StartUpCase& c : startUpCases()) {
        SUBCASE(c.name.c_str()) {
            ScannerFolder folder;
            setSwitchRows(folder, c.switchValues);
            insertUsers(folder, c.users);
            FakeWindowSystem system;
            CKestrelDlg window(folder.store);
            bool ran = false;
            runModal(system, window, [&](FakeDialogHost& w) {
                ran = true;
                // The fake keeps no window title or visibility: the run is of the main
                // window's template, whose caption and hidden test button are checked there.
                const DialogTemplate& tmpl = dialogTemplate(w.owner().templateId());
                CHECK(tmpl.id == kMainTemplate);
                CHECK(std::u16string(tmpl.caption) == u"指纹管理软件");
                CHECK(w.isChecked(CKestrelDlg::SwitchBox) == c.checked);
                CHECK(w.isEnabled(CKestrelDlg::SwitchBox));
                CHECK(userControlsEnabled(w) == c.enabled);
                CHECK(w.text(CKestrelDlg::StatusLine) == c.status);
                CHECK(w.items(CKestrelDlg::UserList) == c.list);
                CHECK(w.listCurSel(CKestrelDlg::UserList) == (c.list.empty() ? -1 : 0));
                CHECK(w.text(CKestrelDlg::NameBox) == u"");
                bool testButtonHidden = false;
                for (const ControlTemplate& control : tmpl.controls) {
                    if (control.id == CKestrelDlg::TestButton)
                        testButtonHidden = (control.style & StyleHidden) != 0;
                }
                CHECK(testButtonHidden);
                CHECK(system.describedBoxes() == c.boxes);
            });
            CHECK(ran);
            CHECK(system.runs == std::vector<int>{kMainTemplate});
            CHECK_FALSE(window.access.databaseFailed);
            CHECK(switchRows(folder) == c.switchValues); // start-up writes nothing
            CHECK(storedNames(folder) == c.users);
        }
    }
}

// Item 0 is selected without showing its name; a click shows the clicked row's name
// exactly as stored, a null name as the empty text.
TEST_CASE("the selection shows the row's name") {
    ScannerFolder folder;
    const std::u16string exotic = u"Ω😀中文";
    insertUsers(folder, Row{std::u16string(u"甲"), std::monostate{}, exotic, std::u16string(u" b "),
                            std::u16string(u"ABC")});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        CHECK(w.items(CKestrelDlg::UserList) ==
              std::vector<std::u16string>{u"甲", u"", exotic, u" b ", u"ABC"});
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 0);
        CHECK(w.text(CKestrelDlg::NameBox) == u"");

        const std::vector<std::pair<int, std::u16string>> clicks{
            {2, exotic}, {0, u"甲"}, {1, u""}, {3, u" b "}, {1, u""}, {4, u"ABC"}, {2, exotic}};
        for (const auto& [row, name] : clicks) {
            CAPTURE(row);
            CHECK(w.select(CKestrelDlg::UserList, row));
            CHECK(w.listCurSel(CKestrelDlg::UserList) == row);
            CHECK(w.text(CKestrelDlg::NameBox) == name);
        }
    });
    CHECK(system.boxes.empty());
    CHECK(system.runs == std::vector<int>{kMainTemplate});
    CHECK_FALSE(window.access.databaseFailed);
}

// Start-up selects item 0 without showing its name; the administrator's click on that
// very item shows it, as a click on any other item would.
TEST_CASE("a click on the item selected at start-up shows its name") {
    ScannerFolder folder;
    insertUsers(folder, std::vector<std::u16string>{u"a", u"b"});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 0);
        CHECK(w.text(CKestrelDlg::NameBox) == u"");
        CHECK(w.select(CKestrelDlg::UserList, 0));
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 0);
        CHECK(w.text(CKestrelDlg::NameBox) == u"a");
    });
    CHECK(system.boxes.empty());
    CHECK(system.runs == std::vector<int>{kMainTemplate});
}

// The display fetches the row when it is clicked: a name another program changed since the
// list was loaded shows as it is now; one that became bytes is reported and leaves the box.
TEST_CASE("the selection reads the current row") {
    ScannerFolder folder;
    insertUsers(folder, std::vector<std::u16string>{u"a", u"b", u"c"});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        folder.exec("UPDATE USER SET 用户名='b2' WHERE 用户名='b'");
        folder.exec("UPDATE USER SET 用户名=? WHERE 用户名='c'", {FieldBytes{0x01, 0x02}});
        CHECK(w.select(CKestrelDlg::UserList, 1));
        CHECK(w.text(CKestrelDlg::NameBox) == u"b2");
        CHECK(system.boxes.empty());
        CHECK(w.select(CKestrelDlg::UserList, 2));
        CHECK(system.describedBoxes() == std::vector<std::u16string>{conversionBox()});
        CHECK(w.text(CKestrelDlg::NameBox) == u"b2");
        // The next action opens the database normally.
        CHECK(w.select(CKestrelDlg::UserList, 0));
        CHECK(w.text(CKestrelDlg::NameBox) == u"a");
    });
    CHECK(system.boxes.size() == 1);
    CHECK(system.runs == std::vector<int>{kMainTemplate});
    CHECK_FALSE(window.access.databaseFailed);
}

namespace {

struct TableCase {
    std::string name;
    Row names;
    std::vector<std::u16string> list;
    std::vector<std::u16string> boxes;
};

std::vector<TableCase> tableCases() {
    Row plain;
    Row withNulls;
    std::vector<std::u16string> plainList;
    std::vector<std::u16string> nullsList;
    for (int i = 0; i < 10000; ++i) {
        const std::u16string name = u"用户" + fromAscii(std::to_string(i));
        plain.push_back(name);
        plainList.push_back(name);
        withNulls.push_back(i % 1000 == 7 ? FieldValue() : FieldValue(name));
        nullsList.push_back(i % 1000 == 7 ? std::u16string() : name);
    }
    Row withBlob = plain;
    withBlob[9990] = FieldBytes{0x00, 0xff};
    Row firstBlob(plain.begin(), plain.begin() + 3);
    firstBlob[0] = bytes("name");

    return {
        {"10000 names", plain, plainList, {}},
        {"10000 names, some null", withNulls, nullsList, {}},
        {"bytes at row 9990",
         withBlob,
         std::vector<std::u16string>(plainList.begin(), plainList.begin() + 9990),
         {conversionBox()}},
        {"bytes at row 0", firstBlob, {}, {conversionBox()}},
        {"only nulls", Row{std::monostate{}, std::monostate{}}, {u"", u""}, {}},
        {"numbers", Row{std::int64_t{42}, 2.5}, {u"42", u"2.5"}, {}},
    };
}

} // namespace

TEST_CASE("odd and large tables load") {
    for (const TableCase& c : tableCases()) {
        SUBCASE(c.name.c_str()) {
            ScannerFolder folder;
            insertUsers(folder, c.names);
            FakeWindowSystem system;
            CKestrelDlg window(folder.store);
            bool ran = false;
            runModal(system, window, [&](FakeDialogHost& w) {
                ran = true;
                CHECK(w.items(CKestrelDlg::UserList) == c.list);
                CHECK(system.describedBoxes() == c.boxes);
                CHECK(w.text(CKestrelDlg::StatusLine) == kOpenStatus);
                if (!c.list.empty()) {
                    const int last = static_cast<int>(c.list.size()) - 1;
                    CHECK(w.select(CKestrelDlg::UserList, last));
                    CHECK(w.text(CKestrelDlg::NameBox) == c.list.back());
                }
            });
            CHECK(ran);
            CHECK(system.boxes.size() == c.boxes.size());
            CHECK(system.runs == std::vector<int>{kMainTemplate});
            CHECK_FALSE(window.access.databaseFailed);
        }
    }
}

namespace {

// How the administrator ends the window: the keys are what the window's host turns them into
// (Enter, on the name box, the OK command; Esc the Cancel command), the close button is the
// title bar's.
enum class Ending { Enter, KeypadEnter, Esc, CloseButton };

struct EndingCase {
    const char* name;
    Ending ending;
    int result;
};

} // namespace

// Enter and Esc still end the window although its OK and Cancel buttons are hidden; Enter
// in the name box ends it without adding the typed name.
TEST_CASE("Enter and Esc end the window") {
    const std::vector<EndingCase> cases{{"Enter", Ending::Enter, IDOK},
                                        {"keypad Enter", Ending::KeypadEnter, IDOK},
                                        {"Esc", Ending::Esc, IDCANCEL},
                                        {"close button", Ending::CloseButton, IDCANCEL}};
    for (const EndingCase& c : cases) {
        SUBCASE(c.name) {
            ScannerFolder folder;
            insertUsers(folder, std::vector<std::u16string>{u"a"});
            FakeWindowSystem system;
            CKestrelDlg window(folder.store);
            bool ended = false;
            const int got = runModal(system, window, [&](FakeDialogHost& w) {
                CHECK(w.type(CKestrelDlg::NameBox, u"newcomer"));
                CHECK(w.text(CKestrelDlg::NameBox) == u"newcomer");
                switch (c.ending) {
                case Ending::Enter:
                case Ending::KeypadEnter:
                    window.sendCommand(IDOK);
                    break;
                case Ending::Esc:
                    window.sendCommand(IDCANCEL);
                    break;
                case Ending::CloseButton:
                    CHECK(w.close());
                    break;
                }
                ended = !w.running();
            });
            CHECK(ended);
            CHECK(got == c.result);
            CHECK(window.host() == nullptr);
            CHECK(system.runs == std::vector<int>{kMainTemplate});
            CHECK(storedNames(folder) == std::vector<std::u16string>{u"a"});
            CHECK(system.boxes.empty());
            CHECK(system.recordedPauses.empty()); // no enrolment started
        }
    }
}

// Another program renames the name column after start-up: the click's read fails, the
// window reports the engine's text with the stop icon and stays usable; once the column
// is back, the next click works.
TEST_CASE("a database error during the selection is reported") {
    ScannerFolder folder;
    insertUsers(folder, std::vector<std::u16string>{u"a", u"b", u"c"});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        CHECK(w.select(CKestrelDlg::UserList, 1));
        CHECK(w.text(CKestrelDlg::NameBox) == u"b");
        folder.exec("ALTER TABLE USER RENAME COLUMN 用户名 TO x");
        CHECK(w.select(CKestrelDlg::UserList, 2));
        CHECK(system.boxes.size() == 1);
        if (!system.boxes.empty()) {
            const RecordedBox box = system.boxes.front();
            CHECK(box.kind == RecordedBox::Framework);
            CHECK(box.icon == BoxIcon::Stop);
            INFO(toUtf8(box.text));
            CHECK(box.text.find(u"用户名") != std::u16string::npos);
        }
        CHECK(w.text(CKestrelDlg::NameBox) == u"b");
        CHECK_FALSE(window.access.databaseFailed);
        CHECK(w.running());

        folder.exec("ALTER TABLE USER RENAME COLUMN x TO 用户名");
        CHECK(w.select(CKestrelDlg::UserList, 0));
        CHECK(w.text(CKestrelDlg::NameBox) == u"a");
        CHECK(system.boxes.size() == 1);
    });
    CHECK(system.runs == std::vector<int>{kMainTemplate});
    CHECK(storedNames(folder) == std::vector<std::u16string>{u"a", u"b", u"c"});
}

// A selection change while no item is selected opens nothing: with the database file
// gone, no "数据库连接失败!" appears.
TEST_CASE("a selection change without a selection opens nothing") {
    ScannerFolder folder;
    insertUsers(folder, std::vector<std::u16string>{u"a"});
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        ran = true;
        // The list's selection cleared as the list itself clears it, without a notification.
        window.ListSetCurSel(CKestrelDlg::UserList, -1);
        CHECK(w.listCurSel(CKestrelDlg::UserList) == -1);
        CHECK(folder.hideDatabase(true));
        window.OnUserSelChange();
        CHECK(folder.hideDatabase(false));
        CHECK(system.boxes.empty());
        CHECK_FALSE(window.access.databaseFailed);
        CHECK(w.text(CKestrelDlg::NameBox) == u"");
    });
    CHECK(ran);
    CHECK(system.runs == std::vector<int>{kMainTemplate});
}
