// The login check through the real dialog on real database files.
#include "admin/login_dialog.h"
#include "db/database_location.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "doctest_u16.h"
#include "doctest_values.h"
#include "fake_window_system.h"
#include "login_table.h"
#include "scanner_folder.h"
#include "ui/commands.h"
#include "ui/dialog_template.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Rows = std::vector<Row>; // each {name, password}; std::monostate for null

// What one login attempt left behind: the status line after the last press and whether the
// main window came up (it is closed again at once).
struct Attempt {
    // status stays empty when the main window came up, because attemptLogin returns before reading
    // it; result is what runModal returned.
    std::u16string status;
    bool mainWindowShown = false;
    int result = 0;
};

// Runs the login dialog, types name and password, presses "登录" up to presses times (until
// the main window comes up). The steps for the main window stay waiting in system when it never
// comes up, so a test makes one attempt per window system.
Attempt attemptLogin(FakeWindowSystem& system, Login& login, std::u16string_view name,
                     std::u16string_view password, int presses = 1) {
    Attempt attempt;
    attempt.result = runModal(system, login, [&](FakeDialogHost& window) {
        CHECK(window.type(Login::NameBox, name));
        CHECK(window.type(Login::PasswordBox, password));
        // Registered before any press, so the first press that brings up the main window runs
        // these steps.
        system.whenShown(kMainTemplate, [&](FakeDialogHost& mainWindow) {
            attempt.mainWindowShown = true;
            CHECK(!window.running()); // hidden while the main window runs
            mainWindow.owner().EndDialog(IDCANCEL);
        });
        for (int i = 0; i < presses; ++i) {
            CHECK(window.click(Login::LoginButton));
            // Leaves the steps at once: the login dialog has already ended, so neither a further
            // press nor the status line is meaningful.
            if (attempt.mainWindowShown)
                return;
        }
        // Reached only when no press brought up the main window.
        attempt.status = window.text(Login::StatusLine);
    });
    return attempt;
}

// The names in the database file's folder, sorted.
std::vector<std::u16string> folderEntries(const ScannerFolder& folder) {
    // Compared before and after a failed open, so any file the open added to or removed from the
    // folder would show.
    std::vector<std::u16string> names;
    const std::filesystem::path file(folder.path());
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
        names.push_back(entry.path().filename().u16string());
    std::sort(names.begin(), names.end());
    return names;
}

struct CheckCase {
    const char* row;
    Rows rows;
    std::u16string name;
    std::u16string password;
    std::u16string status; // empty: accepted
};

// The cases show the rule: a pair is accepted only when it equals the name and password of every
// row, compared exactly (letter case, trailing blank, full UTF-16 text), so two differing rows
// refuse even the first row's pair while three identical rows accept it.
std::vector<CheckCase> checkCases() {
    const Rows admin{{u"admin", u"123456"}};
    // Fifty copies of one CJK character, used both as stored name and typed name.
    const std::u16string fifty(50, u'名');
    return {
        {"accepted", admin, u"admin", u"123456", u""},
        {"both boxes empty", admin, u"", u"", u"用户名不能为空!"},
        {"password empty", admin, u"admin", u"", u"密码不能为空!"},
        {"wrong name", admin, u"root", u"123456", u"登录失败!"},
        {"wrong password", admin, u"admin", u"654321", u"登录失败!"},
        {"letter case", admin, u"Admin", u"123456", u"登录失败!"},
        {"trailing blank", admin, u"admin ", u"123456", u"登录失败!"},
        {"empty Login table", Rows{}, u"admin", u"123456",
         u"管理员登录信息有误，请联系扫描仪厂商!"},
        {"two differing rows", Rows{{u"admin", u"123456"}, {u"boss", u"123456"}}, u"admin",
         u"123456", u"登录失败!"},
        {"identical rows", Rows{{u"admin", u"1"}, {u"admin", u"1"}, {u"admin", u"1"}}, u"admin",
         u"1", u""},
        // A null password is the empty text; the user name never stands in for it.
        {"null password", Rows{{u"admin", std::monostate{}}}, u"admin", u"admin", u"登录失败!"},
        {"null name", Rows{{std::monostate{}, u"123456"}}, u"x", u"123456", u"登录失败!"},
        {"50-character name", Rows{{fifty, u"pw"}}, fifty, u"pw", u""},
        {"quotes and SQL", Rows{{u"a'b\"c", u"'; DROP TABLE USER; --"}}, u"a'b\"c",
         u"'; DROP TABLE USER; --", u""},
        {"emoji and CJK beyond any code page", Rows{{u"管理员😀", u"密码Ω"}}, u"管理员😀", u"密码Ω",
         u""},
        {"emoji replaced by a question mark", Rows{{u"管理员😀", u"1"}}, u"管理员?", u"1",
         u"登录失败!"},
    };
}

} // namespace

TEST_CASE("the login lets in exactly the name and password of every Login row") {
    for (const CheckCase& c : checkCases()) {
        INFO("row: " << std::string(c.row));
        ScannerFolder folder;
        setLoginRows(folder, c.rows);
        FakeWindowSystem system;
        Login login(folder.store);
        // Each case gets its own folder, window system and dialog, because attemptLogin leaves
        // unused main-window steps behind in system.
        const Attempt attempt = attemptLogin(system, login, c.name, c.password);
        CHECK(attempt.mainWindowShown == c.status.empty());
        CHECK(attempt.result == (c.status.empty() ? IDOK : IDCANCEL));
        if (!c.status.empty())
            CHECK(attempt.status == c.status);
        // The main window's start-up (switch "open", no users) is the only box.
        if (c.status.empty()) {
            CHECK(system.boxTexts() == std::vector<std::u16string>{u"无注册用户！"});
            CHECK(system.runs == std::vector<int>{kLoginTemplate, kMainTemplate});
        } else {
            CHECK(system.boxes.empty());
            CHECK(system.runs == std::vector<int>{kLoginTemplate});
        }
        // Neither outcome changes table Login, and the USER table still exists, so the SQL-like
        // password of "quotes and SQL" was never run.
        CHECK(folder.rows("SELECT 用户名, 密码 FROM Login ORDER BY rowid") == c.rows);
        CHECK(folder.rows("SELECT name FROM sqlite_master WHERE name = 'USER'").size() == 1);
    }
}

// Shows a refusal does not stop later presses in the same dialog from being checked against the
// rows.
TEST_CASE("a retry after a refusal starts again from the first row") {
    ScannerFolder folder;
    FakeWindowSystem system;
    Login login(folder.store);
    bool accepted = false;
    runModal(system, login, [&](FakeDialogHost& window) {
        CHECK(window.type(Login::NameBox, u"admin"));
        CHECK(window.type(Login::PasswordBox, u"wrong"));
        CHECK(window.click(Login::LoginButton));
        CHECK(window.text(Login::StatusLine) == u"登录失败!");
        CHECK(window.text(Login::NameBox) == u"admin"); // kept
        CHECK(window.type(Login::PasswordBox, u"123456"));
        system.whenShown(kMainTemplate, [&](FakeDialogHost& mainWindow) {
            accepted = true;
            mainWindow.owner().EndDialog(IDCANCEL);
        });
        CHECK(window.click(Login::LoginButton));
    });
    CHECK(accepted);
}

TEST_CASE("a database that cannot be opened is reported at each press and left as it was") {
    for (const char* fault : {"missing file", "not a database"}) {
        INFO("fault: " << std::string(fault));
        // text is true for the non-database case, in which a plain text file replaces the hidden
        // database.
        const bool text = std::string(fault) == "not a database";
        ScannerFolder folder;
        REQUIRE(folder.hideDatabase(true));
        const std::filesystem::path file(folder.path());
        if (text) {
            std::ofstream out(file, std::ios::binary);
            REQUIRE(out);
            out << "Halden user list\nadmin;123456\n";
        }
        const std::vector<std::u16string> before = folderEntries(folder);
        FakeWindowSystem system;
        Login login(folder.store);
        // Two presses, to show the failure is reported again rather than remembered.
        const Attempt attempt = attemptLogin(system, login, u"admin", u"123456", 2);
        CHECK(!attempt.mainWindowShown);
        CHECK(system.runs == std::vector<int>{kLoginTemplate});
        // Each press clears the flag and tries afresh: one report per press.
        CHECK(system.boxTexts() ==
              std::vector<std::u16string>{u"数据库连接失败!", u"数据库连接失败!"});
        REQUIRE(system.boxes.size() == 2);
        CHECK(system.boxes[0].kind == RecordedBox::Framework);
        CHECK(system.boxes[0].icon == BoxIcon::Warning);
        // The login dialog shows the box itself; no main window exists yet.
        CHECK(system.boxes[0].owner == &login);
        CHECK(system.boxes[1].owner == &login);
        CHECK(login.access.databaseFailed);
        // The failure goes only into the boxes; the status line stays empty.
        CHECK(attempt.status == u"");
        CHECK(folderEntries(folder) == before);
        // The missing file is not created by the attempts, and the text file is left in place.
        CHECK(std::filesystem::exists(file) == text);
    }
}

TEST_CASE("a database locked past the busy timeout is reported") {
    ScannerFolder folder;
    // The folder's second connection holds the database locked with an uncommitted change while
    // the login reads, so the read waits past the busy timeout and fails.
    folder.exec("BEGIN EXCLUSIVE");
    folder.exec("UPDATE Login SET 密码 = 'x'");
    FakeWindowSystem system;
    Login login(folder.store);
    const Attempt attempt = attemptLogin(system, login, u"admin", u"123456");
    // Rolled back only after the attempt, so the lock lasts for the whole read and the change to
    // 'x' is never kept.
    folder.exec("ROLLBACK");
    CHECK(!attempt.mainWindowShown);
    CHECK(system.boxTexts() == std::vector<std::u16string>{u"数据库连接失败!"});
}

TEST_CASE("a failed folder lookup shows nothing") {
    ScannerFolder folder;
    // The lookup returns no folder, and is replaced by an empty lookup right after the attempt,
    // before any check.
    setCommonDataFolderLookup([] { return std::optional<std::u16string>(); });
    FakeWindowSystem system;
    Login login(folder.store);
    const Attempt attempt = attemptLogin(system, login, u"admin", u"123456", 2);
    setCommonDataFolderLookup({});
    CHECK(!attempt.mainWindowShown);
    CHECK(system.boxes.empty());
    CHECK(attempt.status == u"");
    // A missing folder is not treated as a database failure: no box, no status and the flag stays
    // clear.
    CHECK(!login.access.databaseFailed);
}

TEST_CASE("a password without a text form lets nobody in") {
    ScannerFolder folder;
    // A two-byte blob password with no text form.
    folder.exec("UPDATE Login SET 密码 = ?", {FieldBytes{0x01, 0x02}});
    FakeWindowSystem system;
    Login login(folder.store);
    const Attempt attempt = attemptLogin(system, login, u"admin", u"123456");
    CHECK(!attempt.mainWindowShown);
    // The mismatch is reported once, in a framework box owned by the login dialog, and nobody gets
    // in.
    REQUIRE(system.boxes.size() == 1);
    CHECK(system.boxes[0].kind == RecordedBox::Framework);
    CHECK(system.boxes[0].text == u"类型不匹配。");
    CHECK(system.boxes[0].owner == &login);
}
