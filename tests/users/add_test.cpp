// Adding a user in the main window with the simulated reader: the name checks and the
// 100-user limit, the enrolment, the stored row with its template text, the list afterwards,
// and database errors while the row is written.
#include "db/conversion_error.h"
#include "db/scanner_store.h"
#include "db/template_text.h"
#include "doctest_u16.h"
#include "fake_window_system.h"
#include "main_window_runs.h"
#include "scanner_folder.h"
#include "sim/install_simulated_reader.h"
#include "sim/sim_script.h"
#include "ui/dialog_template.h"
#include "user_rows.h"
#include "users/main_window.h"

#include <string>
#include <variant>
#include <vector>

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Texts = std::vector<std::u16string>;

const std::u16string kOpenStatus = u"指纹功能已开启!";
const std::u16string kAdded = u"注册成功!";
const std::u16string kFailed = u"注册失败!";
const std::u16string kEmptyName = u"添加用户!|姓名不能为空!";
const std::u16string kPresent = u"添加用户!|用户已注册，请重新填写姓名!";
const std::u16string kFull = u"添加用户!|用户已满!";
const std::u16string kNoReader = u"添加用户!|未连接指纹仪!";

// The simulated reader playing a script in its text form (empty: the cooperative user),
// installed as this process's backends.
SimulatedReader& installScript(const std::string& text) {
    const SimScriptResult parsed = parseSimScript(text);
    if (const auto* error = std::get_if<SimScriptError>(&parsed))
        FAIL("the script does not parse: " << error->text());
    return installSimulatedReader(std::get<SimScript>(parsed));
}

// The stored text of a template, through the program's own encoder.
std::u16string encoded(const SimTemplate& bytes) {
    char text[kTemplateTextLength];
    EncodeTemplateText(text, bytes.data());
    return std::u16string(text, text + kTemplateTextLength);
}

Texts numbered(int count) {
    Texts names;
    for (int i = 0; i < count; ++i) {
        const std::string digits = std::to_string(i);
        names.push_back(u"用户" + std::u16string(digits.begin(), digits.end()));
    }
    return names;
}

// The template column of every row carrying name, in rowid order; a value that is not text
// shows as a mark no template text can equal.
Texts templatesOf(ScannerFolder& folder, const std::u16string& name) {
    Texts texts;
    for (const Row& row :
         folder.rows("SELECT 指纹信息 FROM USER WHERE 用户名=? ORDER BY rowid", {name})) {
        const FieldValue& value = row.at(0);
        if (const auto* text = std::get_if<std::u16string>(&value))
            texts.push_back(*text);
        else if (std::holds_alternative<FieldBytes>(value))
            texts.push_back(kBlobMark);
        else if (isNull(value))
            texts.push_back(u"<null>");
        else
            texts.push_back(u"<number>");
    }
    return texts;
}

struct AddCase {
    const char* name;
    Row users;              // USER at start-up
    int click;              // item clicked first, -1: none
    std::u16string typed;   // the name box text
    std::string script;     // the simulated reader's behaviour, in the script's text form
    Texts boxes;            // boxes shown by the add
    std::u16string status;  // the status line afterwards
    bool added;             // a row for typed was appended
    bool enrolled;          // the reader was used
    int selected;           // the selected item afterwards
    std::u16string nameBox; // the name box afterwards
};

// The columns: name, users, click, typed, script, boxes, status, added, enrolled, selected,
// nameBox (see AddCase).
// clang-format off
std::vector<AddCase> addCases() {
    const std::string none;
    const Texts ab{u"a", u"b"};
    const std::u16string exotic = u"Ω😀中文";
    const std::u16string n49(49, u'n');
    const std::u16string n50(50, u'n');
    return {
        {"empty name",
         textRow(ab), -1, u"", none,
         {kEmptyName}, kOpenStatus, false, false, 0, u""},
        {"duplicate",
         textRow(ab), 1, u"b", none,
         {kPresent}, kOpenStatus, false, false, 1, u"b"},
        {"duplicate at row 100",
         textRow(numbered(150)), -1, u"用户99", none,
         {kPresent}, kOpenStatus, false, false, 0, u"用户99"},
        {"100 rows: full",
         textRow(numbered(100)), -1, u"新用户", none,
         {kFull}, kOpenStatus, false, false, 0, u"新用户"},
        {"name only after row 100: full",
         textRow(numbered(150)), -1, u"用户100", none,
         {kFull}, kOpenStatus, false, false, 0, u"用户100"},
        {"99 rows: added as the 100th",
         textRow(numbered(99)), 5, u"新用户", none,
         {}, kAdded, true, true, 5, u""},
        {"letter case differs",
         textRow({u"abc"}), -1, u"ABC", none,
         {}, kAdded, true, true, 0, u""},
        {"leading blank differs",
         textRow({u"abc"}), -1, u" abc", none,
         {}, kAdded, true, true, 0, u""},
        {"trailing blank differs",
         textRow({u"abc"}), -1, u"abc ", none,
         {}, kAdded, true, true, 0, u""},
        {"name outside any legacy code page is a duplicate",
         textRow({u"x", exotic}), -1, exotic, none,
         {kPresent}, kOpenStatus, false, false, 0, exotic},
        {"name outside any legacy code page is added exactly",
         textRow({u"x", u"Ω??中文"}), -1, exotic, none,
         {}, kAdded, true, true, 0, u""},
        {"all 50 characters: added",
         textRow({n49}), -1, n50, none,
         {}, kAdded, true, true, 0, u""},
        {"all 50 characters: duplicate",
         textRow({n49, n50}), -1, n50, none,
         {kPresent}, kOpenStatus, false, false, 0, n50},
        {"null names never match",
         Row{std::monostate{}, std::u16string(u"a")}, -1, u"b", none,
         {}, kAdded, true, true, 0, u""},
        {"first user: nothing selected afterwards",
         {}, -1, u"a", none,
         {}, kAdded, true, true, -1, u""},
        {"selection kept",
         textRow({u"a", u"b", u"c"}), 2, u"d", none,
         {}, kAdded, true, true, 2, u""},
        {"another template seed",
         textRow(ab), -1, u"c", "seed 77",
         {}, kAdded, true, true, 0, u""},
        {"no reader",
         textRow(ab), -1, u"c", "reader absent",
         {kNoReader}, kFailed, false, false, 0, u"c"},
        {"finger never arrives",
         textRow(ab), -1, u"c", "arrive-after never",
         {}, kFailed, false, true, 0, u"c"},
        {"merge fails",
         textRow(ab), 1, u"c", "merge-status 1",
         {}, kFailed, false, true, 1, u"c"},
    };
}
// clang-format on

void runAddRow(const AddCase& row) {
    ScannerFolder folder;
    insertUsers(folder, row.users);
    const Texts before = storedNames(folder);
    Texts after = before;
    if (row.added)
        after.push_back(row.typed);
    SimulatedReader& sim = installScript(row.script);
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        if (row.click >= 0) {
            if (w.listCurSel(CKestrelDlg::UserList) == row.click)
                CHECK(w.select(CKestrelDlg::UserList, row.click == 0 ? 1 : 0));
            CHECK(w.select(CKestrelDlg::UserList, row.click));
        }
        CHECK(w.type(CKestrelDlg::NameBox, row.typed));
        system.boxes.clear();
        CHECK(w.click(CKestrelDlg::AddButton));

        CHECK(storedNames(folder) == after);
        CHECK(w.items(CKestrelDlg::UserList) == after);
        CHECK(w.text(CKestrelDlg::StatusLine) == row.status);
        CHECK(w.listCurSel(CKestrelDlg::UserList) == row.selected);
        CHECK(w.text(CKestrelDlg::NameBox) == row.nameBox);
        CHECK_FALSE(window.access.databaseFailed);
        CHECK(system.describedBoxes() == row.boxes);
        ran = true;
    });
    CHECK(ran);
    checkOnlyTheMainWindowRan(system);

    // The reader: asked only after the name passed, and left closed.
    CHECK(!sim.module.calls().empty() == row.enrolled);
    CHECK_FALSE(sim.module.isOpen());
    CHECK(sim.drive.openHandles() == 0);
    CHECK(sim.module.uploads() == (row.added ? 1 : 0));
    if (!row.enrolled)
        CHECK(system.recordedPauses.empty());
    if (row.added) {
        // Exactly one new row, carrying the simulated template's text as the scanner's
        // software reads it.
        const Texts texts = templatesOf(folder, row.typed);
        REQUIRE(texts.size() == 1);
        const std::u16string expected = encoded(sim.module.expectedTemplate(0));
        CHECK(texts.front() == expected);
        CHECK(expected.size() == static_cast<std::size_t>(kTemplateTextLength));
        const auto decoded = decodeTemplateText(texts.front());
        REQUIRE(decoded.has_value());
        CHECK(*decoded == sim.module.expectedTemplate(0));
    }
}

struct UpdateFailure {
    const char* name;
    std::string cause;  // the other program's statement that makes the write fail
    std::string cure;   // the statement that takes the cause away
    std::u16string box; // the box the failed add shows
};

} // namespace

TEST_CASE("adding a user: the name checks, the limit, the enrolment and the stored row") {
    for (const AddCase& row : addCases()) {
        SUBCASE(row.name) {
            runAddRow(row);
        }
    }
}

// Several adds in one window: each new user comes last with its own template; the
// duplicate check sees the users added before.
TEST_CASE("several adds in a row") {
    ScannerFolder folder;
    SimulatedReader& sim = installScript("");
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    const Texts names{u"甲", u"乙", u"丙"};
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        system.boxes.clear();
        for (const std::u16string& name : names) {
            CHECK(w.type(CKestrelDlg::NameBox, name));
            CHECK(w.click(CKestrelDlg::AddButton));
        }
        CHECK(w.type(CKestrelDlg::NameBox, names[1]));
        CHECK(w.click(CKestrelDlg::AddButton));
        CHECK(system.describedBoxes() == Texts{kPresent});
        CHECK(w.items(CKestrelDlg::UserList) == names);
        ran = true;
    });
    CHECK(ran);
    checkOnlyTheMainWindowRan(system);
    CHECK(storedNames(folder) == names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        CAPTURE(i);
        CHECK(templatesOf(folder, names[i]) ==
              Texts{encoded(sim.module.expectedTemplate(static_cast<int>(i)))});
    }
}

// A stored name without a text form is reported during the check; the add goes on.
TEST_CASE("a name without text form during the check") {
    ScannerFolder folder;
    insertUsers(folder, Texts{u"a", u"b"});
    installScript("");
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        folder.exec("UPDATE USER SET 用户名=x'0102' WHERE 用户名='a'");
        CHECK(w.type(CKestrelDlg::NameBox, u"c"));
        system.boxes.clear();
        CHECK(w.click(CKestrelDlg::AddButton));
        CHECK(w.text(CKestrelDlg::StatusLine) == kAdded);
        CHECK_FALSE(system.boxes.empty());
        if (!system.boxes.empty()) {
            CHECK(system.boxes.front().kind == RecordedBox::Framework);
            CHECK(system.boxes.front().text == conversionMessage(kTypeMismatchCode));
        }
        ran = true;
    });
    CHECK(ran);
    checkOnlyTheMainWindowRan(system);
    CHECK(storedNames(folder) == Texts{kBlobMark, u"b", u"c"});
}

// The row cannot be written: another program's trigger refuses it, or another program
// holds the write lock past the busy time-out. The engine's text in Chinese in a framework
// box, no row at all, the list unchanged. The failure ends that add only: once the cause is
// gone, the next add (a button press of its own) runs from the start and stores the user.
TEST_CASE("a database error at the row's update") {
    const std::vector<UpdateFailure> failures{
        {"a trigger refuses the row",
         "CREATE TRIGGER t BEFORE INSERT ON USER BEGIN SELECT RAISE(ABORT,'disk says no'); END",
         "DROP TRIGGER t",
         u"framework:warning|数据库拒绝了这次修改（违反了表的约束）。"
         u"(SQLITE_CONSTRAINT: disk says no)"},
        {"the file is locked, then released", "BEGIN IMMEDIATE", "COMMIT",
         u"framework:warning|数据库文件已被其他程序锁定，请稍后再试。"
         u"(SQLITE_BUSY: database is locked)"},
    };
    for (const UpdateFailure& failure : failures) {
        SUBCASE(failure.name) {
            ScannerFolder folder;
            insertUsers(folder, Texts{u"a"});
            SimulatedReader& sim = installScript("");
            FakeWindowSystem system;
            CKestrelDlg window(folder.store);
            bool ran = false;
            runModal(system, window, [&](FakeDialogHost& w) {
                folder.exec(failure.cause);
                CHECK(w.type(CKestrelDlg::NameBox, u"b"));
                system.boxes.clear();
                CHECK(w.click(CKestrelDlg::AddButton));
                CHECK(system.describedBoxes() == Texts{failure.box});
                CHECK(window.access.databaseFailed);
                folder.exec(failure.cure);
                CHECK(storedNames(folder) == Texts{u"a"});
                CHECK(folder.rows("SELECT * FROM USER WHERE 用户名 IS NULL OR 指纹信息 IS NULL")
                          .empty());
                CHECK(w.text(CKestrelDlg::StatusLine) == kFailed);
                CHECK(w.items(CKestrelDlg::UserList) == Texts{u"a"});
                CHECK(sim.module.uploads() == 1);
                CHECK_FALSE(sim.module.isOpen());

                // The next press tries again: the name box was kept, so the same user is
                // enrolled and stored; an empty name is then refused with its own message.
                system.boxes.clear();
                CHECK(w.click(CKestrelDlg::AddButton));
                CHECK(system.boxes.empty());
                CHECK_FALSE(window.access.databaseFailed);
                CHECK(w.text(CKestrelDlg::StatusLine) == kAdded);
                CHECK(sim.module.uploads() == 2);
                CHECK(w.items(CKestrelDlg::UserList) == Texts{u"a", u"b"});
                CHECK(w.type(CKestrelDlg::NameBox, u""));
                CHECK(w.click(CKestrelDlg::AddButton));
                CHECK(system.describedBoxes() == Texts{kEmptyName});
                ran = true;
            });
            CHECK(ran);
            checkOnlyTheMainWindowRan(system);
            CHECK(storedNames(folder) == Texts{u"a", u"b"});
        }
    }
}

// Another program renames the name column after start-up: the duplicate check's read
// fails and is reported with the stop icon; the flag stays clear, nothing is enrolled or
// stored, and once the column is back the same add succeeds.
TEST_CASE("a database error during the check") {
    ScannerFolder folder;
    insertUsers(folder, Texts{u"a"});
    SimulatedReader& sim = installScript("");
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    bool ran = false;
    runModal(system, window, [&](FakeDialogHost& w) {
        folder.exec("ALTER TABLE USER RENAME COLUMN 用户名 TO x");
        CHECK(w.type(CKestrelDlg::NameBox, u"b"));
        system.boxes.clear();
        CHECK(w.click(CKestrelDlg::AddButton));
        CHECK(system.boxes.size() == 1);
        if (!system.boxes.empty()) {
            const RecordedBox& box = system.boxes.front();
            CHECK(box.kind == RecordedBox::Framework);
            CHECK(box.icon == BoxIcon::Stop);
            INFO(box.text);
            CHECK(box.text.find(u"用户名") != std::u16string::npos);
        }
        CHECK_FALSE(window.access.databaseFailed);
        CHECK(sim.module.calls().empty());
        folder.exec("ALTER TABLE USER RENAME COLUMN x TO 用户名");
        CHECK(storedNames(folder) == Texts{u"a"});

        system.boxes.clear();
        CHECK(w.click(CKestrelDlg::AddButton));
        CHECK(system.boxes.empty());
        CHECK(w.text(CKestrelDlg::StatusLine) == kAdded);
        CHECK(w.items(CKestrelDlg::UserList) == Texts{u"a", u"b"});
        ran = true;
    });
    CHECK(ran);
    checkOnlyTheMainWindowRan(system);
    CHECK(storedNames(folder) == Texts{u"a", u"b"});
}
