// Deleting one user and deleting all users in the main window: the confirmations, what goes
// from USER and from the list, the selection and the name box afterwards, and a database
// error in the middle of a delete.
#include "db/conversion_error.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "doctest_u16.h"
#include "fake_window_system.h"
#include "main_window_runs.h"
#include "scanner_folder.h"
#include "ui/commands.h"
#include "ui/dialog_template.h"
#include "user_rows.h"
#include "users/main_window.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Texts = std::vector<std::u16string>;

const std::u16string kNoUsers = u"提示|无注册用户！";
const std::u16string kEmptyName = u"提示|姓名不能为空！请在列表中选择要删除的用户";
const std::u16string kUnknown = u"删除用户|该用户未注册！请在列表中选择要删除的用户";
const std::u16string kConfirmOne = u"删除用户|您确定要删除该用户吗？|OK/Cancel";
const std::u16string kConfirmAll = u"删除用户|您确定要删除所有用户吗？|OK/Cancel";

const Texts kThree{u"张三", u"李四", u"王五"};

// One row of the delete tables.
struct DeleteCase {
    const char* name;
    Row users;                           // USER at start-up
    std::string laterSql;                // run by the other program after start-up
    int click;                           // item clicked before the delete, -1: none
    std::optional<std::u16string> typed; // name box text then set; nullopt: don't touch it
    bool databaseAway;                   // the file is missing during the delete
    std::vector<int> answers;            // answers to the confirmations
    Texts boxes;                         // boxes shown by the delete
    Texts rows;                          // USER afterwards
    Texts list;                          // the list afterwards
    int selected;                        // the selected item afterwards
    std::u16string nameBox;              // the name box afterwards
};

// Like QStringList::mid: count texts from from, or all of them to the end.
Texts mid(const Texts& texts, std::size_t from,
          std::size_t count = std::numeric_limits<std::size_t>::max()) {
    const std::size_t end = count > texts.size() - from ? texts.size() : from + count;
    return Texts(texts.begin() + static_cast<std::ptrdiff_t>(from),
                 texts.begin() + static_cast<std::ptrdiff_t>(end));
}

// Sets up the window as the row says, presses the button and checks the row's outcome; then
// clicks every remaining item to check that item i still shows row i.
void runDeleteRow(const DeleteCase& row, int button) {
    ScannerFolder folder;
    insertUsers(folder, row.users);
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        if (row.click >= 0) {
            // A click on the item start-up selected would not change the selection; pick
            // another one first, as the administrator would to see the name.
            if (w.listCurSel(CKestrelDlg::UserList) == row.click &&
                w.listCount(CKestrelDlg::UserList) > 1)
                CHECK(w.select(CKestrelDlg::UserList, row.click == 0 ? 1 : 0));
            CHECK(w.select(CKestrelDlg::UserList, row.click));
        }
        if (row.typed)
            CHECK(w.type(CKestrelDlg::NameBox, *row.typed));
        if (!row.laterSql.empty())
            folder.exec(row.laterSql);
        system.boxes.clear(); // what start-up and the click showed is not this test's
        system.answers.assign(row.answers.begin(), row.answers.end());
        if (row.databaseAway)
            CHECK(folder.hideDatabase(true));
        CHECK(w.click(button));
        if (row.databaseAway)
            CHECK(folder.hideDatabase(false));

        CHECK(storedNames(folder) == row.rows);
        CHECK(w.items(CKestrelDlg::UserList) == row.list);
        CHECK(w.listCurSel(CKestrelDlg::UserList) == row.selected);
        CHECK(w.text(CKestrelDlg::NameBox) == row.nameBox);
        CHECK_FALSE(window.access.databaseFailed);
        CHECK(system.describedBoxes() == row.boxes);
        CHECK(system.answers.empty()); // every scripted answer was asked for

        // Where the list is meant to agree with the table, item i still stands for row i: a
        // click on each shows that row's name. (Without a selection every click changes it, so
        // every click reaches the window.)
        if (row.list == row.rows) {
            system.boxes.clear();
            w.listSetCurSel(CKestrelDlg::UserList, -1);
            for (int i = static_cast<int>(row.list.size()) - 1; i >= 0; --i) {
                CAPTURE(i);
                CHECK(w.select(CKestrelDlg::UserList, i));
                CHECK(w.text(CKestrelDlg::NameBox) == row.rows[static_cast<std::size_t>(i)]);
            }
            CHECK(system.boxes.empty());
        }
        ran = true;
    });
    CHECK(ran);
    checkOnlyTheMainWindowRan(system);
}

// The columns: name, users, laterSql, click, typed, databaseAway, answers, boxes, rows, list,
// selected, nameBox (see DeleteCase).
// clang-format off
std::vector<DeleteCase> deleteOneCases() {
    const std::vector<int> ok{IDOK};
    const Texts a{u"a"};
    const Texts dup{u"a", u"b", u"a", u"c"};
    const std::u16string exotic = u"Ω😀中文";
    const std::u16string n49(49, u'n');
    const std::u16string n50(50, u'n');
    return {
        {"empty list: nothing opened",
         {}, "INSERT INTO USER(用户名) VALUES ('a')", -1, u"a", true, {},
         {}, a, {}, -1, u"a"},
        {"empty name box: nothing opened",
         textRow(kThree), "", -1, std::nullopt, true, {},
         {kEmptyName}, kThree, kThree, 0, u""},
        {"name box emptied by hand",
         textRow(kThree), "", 1, u"", true, {},
         {kEmptyName}, kThree, kThree, 1, u""},
        {"unknown name",
         textRow(kThree), "", 1, u"赵六", false, {},
         {kUnknown}, kThree, kThree, 1, u""},
        {"Cancel",
         textRow(kThree), "", 1, std::nullopt, false, {IDCANCEL},
         {kConfirmOne}, kThree, kThree, 1, u""},
        {"first of three",
         textRow(kThree), "", 0, u"张三", false, ok,
         {kConfirmOne}, mid(kThree, 1), mid(kThree, 1), 0, u""},
        {"middle of three",
         textRow(kThree), "", 1, std::nullopt, false, ok,
         {kConfirmOne}, {kThree[0], kThree[2]}, {kThree[0], kThree[2]}, 0, u""},
        {"last of three",
         textRow(kThree), "", 2, std::nullopt, false, ok,
         {kConfirmOne}, mid(kThree, 0, 2), mid(kThree, 0, 2), 1, u""},
        {"only user",
         textRow(a), "", 0, u"a", false, ok,
         {kConfirmOne}, {}, {}, -1, u""},
        {"typed name of an earlier row than the selection",
         textRow(kThree), "", 2, u"张三", false, ok,
         {kConfirmOne}, mid(kThree, 1), mid(kThree, 1), 1, u""},
        {"typed name of a later row than the selection",
         textRow(kThree), "", 0, u"王五", false, ok,
         {kConfirmOne}, mid(kThree, 0, 2), mid(kThree, 0, 2), 0, u""},
        {"typed name, no click",
         textRow(kThree), "", -1, u"李四", false, ok,
         {kConfirmOne}, {kThree[0], kThree[2]}, {kThree[0], kThree[2]}, 0, u""},
        {"duplicate name: the first row goes",
         textRow(dup), "", 2, std::nullopt, false, ok,
         {kConfirmOne}, {u"b", u"a", u"c"}, {u"b", u"a", u"c"}, 1, u""},
        {"null name never matches",
         Row{std::u16string(u"a"), std::monostate{}, std::u16string(u"b")}, "", 2, std::nullopt,
         false, ok,
         {kConfirmOne}, {u"a", u""}, {u"a", u""}, 1, u""},
        {"name outside any legacy code page",
         textRow({exotic, u"x"}), "", 0, std::nullopt, false, ok,
         {kConfirmOne}, {u"x"}, {u"x"}, 0, u""},
        {"letter case differs",
         textRow({exotic, u"abc"}), "", 1, u"ABC", false, {},
         {kUnknown}, {exotic, u"abc"}, {exotic, u"abc"}, 1, u""},
        {"trailing blank differs",
         textRow({u"abc"}), "", 0, u"abc ", false, {},
         {kUnknown}, {u"abc"}, {u"abc"}, 0, u""},
        {"all 50 characters of the name box count",
         textRow({n49, n50, u"z"}), "", 2, n50, false, ok,
         {kConfirmOne}, {n49, u"z"}, {n49, u"z"}, 1, u""},
        {"rows gone meanwhile",
         textRow(kThree), "DELETE FROM USER", 1, std::nullopt, false, {},
         {kNoUsers}, {}, kThree, 1, kThree[1]},
        {"a name without text form on the way",
         textRow({u"a", u"b"}), "UPDATE USER SET 用户名=x'00ff' WHERE 用户名='a'", 1, std::nullopt,
         false, {},
         {u"framework:warning|" + conversionMessage(kTypeMismatchCode)}, {kBlobMark, u"b"},
         {u"a", u"b"}, 1, u"b"},
    };
}

std::vector<DeleteCase> deleteAllCases() {
    const Texts withZhao{u"张三", u"李四", u"王五", u"赵六"};
    return {
        {"OK",
         textRow(kThree), "", 1, std::nullopt, false, {IDOK},
         {kConfirmAll, kNoUsers}, {}, {}, -1, u""},
        {"Cancel: nothing deleted, list reloaded",
         textRow(kThree), "INSERT INTO USER(用户名) VALUES ('赵六')", 2, std::nullopt, false,
         {IDCANCEL},
         {kConfirmAll}, withZhao, withZhao, 0, u""},
        {"OK with rows added meanwhile",
         textRow(kThree), "INSERT INTO USER(用户名) VALUES ('赵六')", -1, u"typed", false, {IDOK},
         {kConfirmAll, kNoUsers}, {}, {}, -1, u""},
        {"empty list: nothing opened",
         {}, "INSERT INTO USER(用户名) VALUES ('a')", -1, std::nullopt, true, {},
         {}, {u"a"}, {}, -1, u""},
        {"rows gone meanwhile",
         textRow(kThree), "DELETE FROM USER", 1, std::nullopt, false, {},
         {kNoUsers}, {}, kThree, 1, kThree[1]},
        {"nulls and bytes go too",
         Row{std::u16string(u"a"), std::monostate{}, FieldBytes{0x01}}, "", 1, std::nullopt,
         false, {IDOK},
         {kConfirmAll, kNoUsers}, {}, {}, -1, u""},
    };
}
// clang-format on

} // namespace

TEST_CASE("deleting one user: the confirmation, the row, the list, the selection and the name") {
    for (const DeleteCase& row : deleteOneCases()) {
        SUBCASE(row.name) {
            runDeleteRow(row, CKestrelDlg::DeleteButton);
        }
    }
}

TEST_CASE("deleting all users: the confirmation, the rows and the list") {
    for (const DeleteCase& row : deleteAllCases()) {
        SUBCASE(row.name) {
            runDeleteRow(row, CKestrelDlg::DeleteAllButton);
        }
    }
}

// Another program renames the name column after start-up: the delete's search fails and
// is reported with the stop icon; nothing is deleted, the list stays; once the column is
// back, the same delete works.
TEST_CASE("a database error during a delete is reported") {
    ScannerFolder folder;
    insertUsers(folder, kThree);
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        CHECK(w.select(CKestrelDlg::UserList, 1));
        folder.exec("ALTER TABLE USER RENAME COLUMN 用户名 TO x");
        CHECK(w.click(CKestrelDlg::DeleteButton));
        CHECK(system.boxes.size() == 1);
        if (!system.boxes.empty()) {
            const RecordedBox& box = system.boxes.front();
            CHECK(box.kind == RecordedBox::Framework);
            CHECK(box.icon == BoxIcon::Stop);
            INFO(box.text);
            CHECK(box.text.find(u"用户名") != std::u16string::npos);
        }
        CHECK(w.items(CKestrelDlg::UserList) == kThree);
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 1);
        CHECK_FALSE(window.access.databaseFailed);
        folder.exec("ALTER TABLE USER RENAME COLUMN x TO 用户名");
        CHECK(storedNames(folder) == kThree);

        system.boxes.clear();
        CHECK(w.click(CKestrelDlg::DeleteButton));
        CHECK(system.describedBoxes() == Texts{kConfirmOne});
        CHECK(storedNames(folder) == Texts{kThree[0], kThree[2]});
        CHECK(w.items(CKestrelDlg::UserList) == Texts{kThree[0], kThree[2]});
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 0);
        ran = true;
    });
    CHECK(ran);
    checkOnlyTheMainWindowRan(system);
}

// A delete-all that the file refuses from its first row on: the error is reported with the
// stop icon in Chinese and the list stays; with the refusal gone, delete-all empties it.
TEST_CASE("a database error during a delete-all is reported") {
    ScannerFolder folder;
    insertUsers(folder, kThree);
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        folder.exec("ALTER TABLE USER RENAME TO USER_kept");
        folder.exec("CREATE TABLE USER(用户名 TEXT, 指纹信息 TEXT)");
        folder.exec("INSERT INTO USER SELECT * FROM USER_kept");
        folder.exec("CREATE TRIGGER no_delete BEFORE DELETE ON USER BEGIN "
                    "SELECT RAISE(ABORT, 'disk says no'); END");
        system.answers = {IDOK};
        CHECK(w.click(CKestrelDlg::DeleteAllButton));
        CHECK(system.describedBoxes() ==
              Texts{kConfirmAll, u"framework:stop|数据库拒绝了这次修改（违反了表的约束）。"
                                 u"(SQLITE_CONSTRAINT: disk says no)"});
        CHECK(storedNames(folder) == kThree);
        CHECK(w.items(CKestrelDlg::UserList) == kThree);
        CHECK_FALSE(window.access.databaseFailed);

        folder.exec("DROP TRIGGER no_delete");
        system.boxes.clear();
        system.answers = {IDOK};
        CHECK(w.click(CKestrelDlg::DeleteAllButton));
        CHECK(system.describedBoxes() == Texts{kConfirmAll, kNoUsers});
        CHECK(storedNames(folder).empty());
        CHECK(w.items(CKestrelDlg::UserList).empty());
        ran = true;
    });
    CHECK(ran);
    checkOnlyTheMainWindowRan(system);
}

// A delete-all that fails part-way: the rows deleted before the failure stay deleted and
// their items leave the list, so the window shows what the file holds.
TEST_CASE("a delete-all failing part-way keeps the window true") {
    ScannerFolder folder;
    insertUsers(folder, kThree);
    folder.exec("CREATE TRIGGER keep_last BEFORE DELETE ON USER WHEN OLD.用户名 = '" +
                toUtf8(kThree[2]) + "' BEGIN SELECT RAISE(ABORT, 'kept'); END");
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        system.answers = {IDOK};
        CHECK(w.click(CKestrelDlg::DeleteAllButton));
        CHECK(system.boxes.size() == 2);
        if (system.boxes.size() == 2)
            CHECK(system.boxes[1].icon == BoxIcon::Stop);
        CHECK(storedNames(folder) == Texts{kThree[2]});
        CHECK(w.items(CKestrelDlg::UserList) == Texts{kThree[2]});
        CHECK(w.listCurSel(CKestrelDlg::UserList) == 0);
        ran = true;
    });
    CHECK(ran);
    checkOnlyTheMainWindowRan(system);
}
