// What the administrator meets when the file misbehaves under the window: a list fill cut
// short keeps what it read; a file locked by another program, a read-only file and a table
// taken away each give a Chinese message that says what is wrong and what to do; after a write
// that failed, the window shows what the file holds and stays usable; a row another program
// deletes while a handler reads the table is never an error.
#include "db/database.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "doctest_u16.h"
#include "doctest_values.h"
#include "fake_window_system.h"
#include "interrupt_after_rows.h"
#include "scanner_folder.h"
#include "sim/install_simulated_reader.h"
#include "ui/commands.h"
#include "ui/dialog_template.h"
#include "ui/dispatch.h"
#include "ui/message_service.h"
#include "user_rows.h"
#include "users/main_window.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#if defined(__linux__)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

using namespace kestrel;
using namespace kestrel::test;

namespace {

const std::vector<std::u16string> kFive{u"a", u"b", u"c", u"d", u"e"};
const std::vector<std::u16string> kTwo{u"a", u"b"};

// Every window run of a test was the main window's own: no other window was opened on the
// way (and so none can be left open at the end).
std::vector<int> onlyTheMainWindow() {
    return {kMainTemplate};
}

// Another program deletes one row as the store starts its n-th statement on a connection it
// opens from now on, or at the first start after it where the write can land: the moment
// before one of our statements runs is where another program's commit really comes between
// two of our reads. Its busy time-out is 0 meanwhile, so a write our read lock holds off
// fails at once.
struct DeleteOutcome {
    int started = 0;     // statements the store started
    bool landed = false; // the other program's delete took a row away
};

class DeleteAtStatement {
  public:
    DeleteAtStatement(sqlite3* other, const Database& store, int n, const char* deleteSql)
        : other_(other), store_(store), n_(n), deleteSql_(deleteSql) {
        current_ = this;
        sqlite3_busy_timeout(other_, 0);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&DeleteAtStatement::onOpen));
    }
    ~DeleteAtStatement() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&DeleteAtStatement::onOpen));
        if (sqlite3* db = store_.handle())
            sqlite3_trace_v2(db, 0, nullptr, nullptr);
        sqlite3_busy_timeout(other_, Database::kBusyTimeoutMs);
        current_ = nullptr;
    }
    DeleteAtStatement(const DeleteAtStatement&) = delete;
    DeleteAtStatement& operator=(const DeleteAtStatement&) = delete;
    DeleteOutcome outcome() const { return {started_, landed_}; }

  private:
    static int onOpen(sqlite3* db, const char**, const void*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &DeleteAtStatement::onStatement, current_);
        return SQLITE_OK;
    }
    static int onStatement(unsigned, void* self, void*, void*) {
        auto* me = static_cast<DeleteAtStatement*>(self);
        if (++me->started_ >= me->n_ && !me->landed_ &&
            sqlite3_exec(me->other_, me->deleteSql_, nullptr, nullptr, nullptr) == SQLITE_OK)
            me->landed_ = sqlite3_changes(me->other_) > 0;
        return 0;
    }

    static inline DeleteAtStatement* current_ = nullptr;
    sqlite3* other_;
    const Database& store_;
    int n_;
    const char* deleteSql_;
    int started_ = 0;
    bool landed_ = false;
};

const char* const kDeleteA = "DELETE FROM USER WHERE 用户名='a'";
const char* const kDeleteC = "DELETE FROM USER WHERE 用户名='c'";

// Runs scenario(n, outcome) once with the other program never writing, to count the
// statements the scenario starts, then once for each of those moments. At least one run must
// see the other program's delete land, or the test proved nothing.
void everyMomentOfTheOtherDelete(const std::function<void(int, DeleteOutcome&)>& scenario) {
    DeleteOutcome outcome;
    scenario(std::numeric_limits<int>::max(), outcome);
    REQUIRE(outcome.started > 0);
    REQUIRE(!outcome.landed);
    const int statements = outcome.started;
    int landedRuns = 0;
    for (int n = 1; n <= statements; ++n) {
        CAPTURE(n);
        outcome = {};
        scenario(n, outcome);
        landedRuns += outcome.landed ? 1 : 0;
    }
    CHECK(landedRuns > 0);
}

// Whether this process can open the file for writing; the open changes nothing.
bool openableForWriting(const std::filesystem::path& file) {
    std::fstream probe(file, std::ios::in | std::ios::out | std::ios::binary);
    return probe.is_open();
}

#if defined(__linux__)
// Sets or clears the immutable attribute, which stops even root; false when the file system
// does not have it or this user may not set it.
bool setImmutable(const std::filesystem::path& file, bool immutable) {
    const int fd = ::open(file.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = false;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
#endif

// The file made unwritable for this process: the write permissions taken away (the read-only
// attribute on Windows) and, where they do not stop this user (root on Linux), the immutable
// attribute where the file system has it. ok() only when the file then really refuses to open
// for writing.
class ReadOnlyFile {
  public:
    explicit ReadOnlyFile(const std::u16string& path) : path_(path) {
        using std::filesystem::perms;
        std::error_code failed;
        std::filesystem::permissions(path_,
                                     perms::owner_write | perms::group_write | perms::others_write,
                                     std::filesystem::perm_options::remove, failed);
        permissionsTaken_ = !failed;
#if defined(__linux__)
        if (openableForWriting(path_))
            immutable_ = setImmutable(path_, true);
#endif
        ok_ = !openableForWriting(path_);
    }
    ~ReadOnlyFile() {
#if defined(__linux__)
        if (immutable_)
            setImmutable(path_, false);
#endif
        if (permissionsTaken_) {
            std::error_code ignored;
            std::filesystem::permissions(path_, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool ok() const {
        return ok_;
    }

  private:
    std::filesystem::path path_;
    bool ok_ = false;
    bool permissionsTaken_ = false;
    bool immutable_ = false;
};

const char* const kCannotMakeReadOnly =
    "skipped: this file system cannot make the test's file unwritable for this user";

} // namespace

// A store error part-way through the fill keeps the items read before it, item i still
// row i, and the dispatch shows the error.
TEST_CASE("a store error part-way through the list fill keeps the items read before it") {
    struct FillCase {
        const char* name;
        int failingRow;
    };
    const std::vector<FillCase> cases{
        {"at the first row", 0}, {"at row 2 of 5", 2}, {"at the last row", 4}};
    for (const FillCase& c : cases) {
        SUBCASE(c.name) {
            ScannerFolder folder;
            insertUsers(folder, kFive);
            FakeWindowSystem system;
            CKestrelDlg window(folder.store);
            runModal(system, window, [&](FakeDialogHost& w) {
                CHECK(w.items(CKestrelDlg::UserList) == kFive);
                const bool opened = window.access.OpenDatabase() && window.access.OpenUserTable();
                CHECK(opened);
                if (!opened)
                    return;
                // Another program's commit after the open sends the fill to the file, where the
                // interruption reaches it: names the open read stand in for the file only while
                // nothing changed it.
                folder.exec("UPDATE Login SET 密码 = 密码 || '.'");
                {
                    const InterruptAfterRows interrupt(folder.store.database.handle(),
                                                       c.failingRow);
                    dispatchHandler(&window, [&] { window.FillUserList(); });
                }
                CHECK(w.items(CKestrelDlg::UserList) ==
                      std::vector<std::u16string>(kFive.begin(), kFive.begin() + c.failingRow));
                CHECK(system.describedBoxes() ==
                      std::vector<std::u16string>{u"framework:stop|数据库操作被中断，请再试一次。"
                                                  u"(SQLITE_INTERRUPT: interrupted)"});
                window.access.CloseUserTable();
                window.access.CloseDatabase();
            });
            CHECK(system.runs == onlyTheMainWindow());
        }
    }
}

// Another program deletes row "c" while "d" is being deleted, at every moment between
// two of the handler's statements in turn: the handler never fails on the row that went,
// and deletes "d" after its confirmation.
TEST_CASE("another program deleting a row during delete one is never an error") {
    everyMomentOfTheOtherDelete([](int n, DeleteOutcome& outcome) {
        ScannerFolder folder;
        insertUsers(folder, kFive);
        FakeWindowSystem system;
        CKestrelDlg window(folder.store);
        runModal(system, window, [&](FakeDialogHost& w) {
            const bool selected = w.select(CKestrelDlg::UserList, 3);
            CHECK(selected);
            if (!selected)
                return;
            system.boxes.clear();
            system.answers = {IDOK};
            {
                const DeleteAtStatement other(folder.otherConnection(), folder.store.database, n,
                                              kDeleteC);
                CHECK(w.click(CKestrelDlg::DeleteButton));
                outcome = other.outcome();
            }
            CHECK(system.describedBoxes() ==
                  std::vector<std::u16string>{u"删除用户|您确定要删除该用户吗？|OK/Cancel"});
            CHECK(!window.access.databaseFailed);
        });
        CHECK(system.runs == onlyTheMainWindow());
        CHECK(storedNames(folder) == (outcome.landed
                                          ? std::vector<std::u16string>{u"a", u"b", u"e"}
                                          : std::vector<std::u16string>{u"a", u"b", u"c", u"e"}));
    });
}

// The first row goes at any moment of the fill at start-up: no error, and the list shows
// what the file holds.
TEST_CASE("another program deleting a row during the start-up fill is never an error") {
    everyMomentOfTheOtherDelete([](int n, DeleteOutcome& outcome) {
        ScannerFolder folder;
        insertUsers(folder, kFive);
        FakeWindowSystem system;
        CKestrelDlg window(folder.store);
        const DeleteAtStatement other(folder.otherConnection(), folder.store.database, n, kDeleteA);
        runModal(system, window, [&](FakeDialogHost& w) {
            outcome = other.outcome();
            CHECK(system.describedBoxes().empty());
            CHECK(w.items(CKestrelDlg::UserList) == storedNames(folder));
        });
        CHECK(system.runs == onlyTheMainWindow());
    });
}

// Another program holds the write lock past the busy time-out: the click's write gives
// the Chinese text for a locked file, the check box goes back, and once the lock is gone
// the next click stores.
TEST_CASE("a file locked by another program") {
    ScannerFolder folder;
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        system.boxes.clear();
        folder.exec("BEGIN IMMEDIATE");
        CHECK(w.click(CKestrelDlg::SwitchBox));
        CHECK(system.describedBoxes() ==
              std::vector<std::u16string>{u"framework:stop|数据库文件已被其他程序锁定，请稍后再试。"
                                          u"(SQLITE_BUSY: database is locked)"});
        CHECK(w.isChecked(CKestrelDlg::SwitchBox));
        CHECK(w.text(CKestrelDlg::StatusLine) == u"指纹功能已开启!");
        folder.exec("COMMIT");
        CHECK(switchRows(folder) == Row{std::u16string(u"open")});
        CHECK(w.click(CKestrelDlg::SwitchBox));
        CHECK(!w.isChecked(CKestrelDlg::SwitchBox));
        CHECK(switchRows(folder) == Row{std::u16string(u"close")});
    });
    CHECK(system.runs == onlyTheMainWindow());
}

// A file this user may not write: the switch, delete one, delete all and add each show
// the Chinese text for a read-only file and leave the window matching the file.
TEST_CASE("a read-only file") {
    ScannerFolder folder;
    insertUsers(folder, kTwo);
    installSimulatedReader(SimScript{});
    FakeWindowSystem system;
    const ReadOnlyFile readOnly(folder.path());
    if (!readOnly.ok()) {
        MESSAGE(doctest::String(kCannotMakeReadOnly));
        return;
    }
    const std::u16string readOnlyText =
        u"framework:stop|数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
        u"(SQLITE_READONLY: attempt to write a readonly database)";
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        CHECK(w.items(CKestrelDlg::UserList) == kTwo);

        CHECK(w.click(CKestrelDlg::SwitchBox));
        CHECK(system.describedBoxes() == std::vector<std::u16string>{readOnlyText});
        CHECK(w.isChecked(CKestrelDlg::SwitchBox));
        CHECK(switchRows(folder) == Row{std::u16string(u"open")});

        system.boxes.clear();
        system.answers = {IDOK};
        CHECK(w.select(CKestrelDlg::UserList, 1));
        CHECK(w.click(CKestrelDlg::DeleteButton));
        CHECK(system.boxes.size() == 2);
        if (!system.boxes.empty())
            CHECK(describe(system.boxes.back()) == readOnlyText);
        CHECK(w.items(CKestrelDlg::UserList) == kTwo);

        system.boxes.clear();
        system.answers = {IDOK};
        CHECK(w.click(CKestrelDlg::DeleteAllButton));
        CHECK(system.boxes.size() == 2);
        if (!system.boxes.empty())
            CHECK(describe(system.boxes.back()) == readOnlyText);
        CHECK(w.items(CKestrelDlg::UserList) == kTwo);

        system.boxes.clear();
        CHECK(w.type(CKestrelDlg::NameBox, u"c"));
        CHECK(w.click(CKestrelDlg::AddButton));
        std::u16string addText = readOnlyText;
        const std::u16string stop = u"framework:stop|";
        addText.replace(0, stop.size(), u"framework:warning|");
        CHECK(system.describedBoxes() == std::vector<std::u16string>{addText});
        CHECK(w.text(CKestrelDlg::StatusLine) == u"注册失败!");
        CHECK(w.items(CKestrelDlg::UserList) == kTwo);
    });
    CHECK(system.runs == onlyTheMainWindow());
    CHECK(storedNames(folder) == kTwo);
}

// A fault that comes after start-up and stays for a while: every action of the window says
// in Chinese what went wrong (once per action), none silences the next, nothing is lost,
// and once the fault is gone the next add stores its user and the window matches the file.
// The actions: a click in the list, delete one (after its confirmation, where it gets
// that far), delete all, add, and the switch clicked twice.
TEST_CASE("every action says what went wrong while a fault lasts") {
    const std::u16string missingTable =
        u"framework:stop|数据库中缺少程序所需的表或列，请联系扫描仪厂商。"
        u"(SQLITE_ERROR: no such table: USER)";
    const std::u16string cannotOpen = u"framework:warning|数据库连接失败!";
    const std::u16string readOnlyText =
        u"数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
        u"(SQLITE_READONLY: attempt to write a readonly database)";
    const std::u16string confirmOne = u"删除用户|您确定要删除该用户吗？|OK/Cancel";
    const std::u16string confirmAll = u"删除用户|您确定要删除所有用户吗？|OK/Cancel";
    enum class Fault { NoTable, Garbage, ReadOnly };
    struct FaultCase {
        const char* name;
        Fault fault;
        std::vector<std::u16string> boxes;
    };
    const std::vector<FaultCase> cases{
        // The switch goes off (which needs no USER) and on again, whose list fill needs it.
        {"no USER table",
         Fault::NoTable,
         {missingTable, missingTable, missingTable, missingTable, missingTable}},
        // Each switch click fails and the box goes back to on, so both try to switch off.
        {"a file that is not a database",
         Fault::Garbage,
         {cannotOpen, cannotOpen, cannotOpen, cannotOpen, cannotOpen, cannotOpen}},
        // Reads work: the list click shows its name, then every write is refused.
        {"a read-only file",
         Fault::ReadOnly,
         {confirmOne, u"framework:stop|" + readOnlyText, confirmAll,
          u"framework:stop|" + readOnlyText, u"framework:warning|" + readOnlyText,
          u"framework:stop|" + readOnlyText, u"framework:stop|" + readOnlyText}},
    };
    for (const FaultCase& c : cases) {
        SUBCASE(c.name) {
            ScannerFolder folder;
            insertUsers(folder, kTwo);
            installSimulatedReader(SimScript{});
            FakeWindowSystem system;
            std::optional<ReadOnlyFile> readOnly;
            const std::filesystem::path file(folder.path());
            CKestrelDlg window(folder.store);
            runModal(system, window, [&](FakeDialogHost& w) {
                CHECK(w.items(CKestrelDlg::UserList) == kTwo);
                if (c.fault == Fault::NoTable) {
                    folder.exec("ALTER TABLE USER RENAME TO USER_away");
                } else if (c.fault == Fault::Garbage) {
                    CHECK(folder.hideDatabase(true));
                    std::ofstream garbage(file, std::ios::binary);
                    CHECK(garbage.is_open());
                    garbage << std::string(4096, '\x5a');
                } else {
                    readOnly.emplace(folder.path());
                    if (!readOnly->ok())
                        return; // skipped below, outside the modal run
                }
                system.answers = {IDOK, IDOK};
                CHECK(w.select(CKestrelDlg::UserList, 1));
                CHECK(w.type(CKestrelDlg::NameBox, u"b"));
                CHECK(w.click(CKestrelDlg::DeleteButton));
                CHECK(w.click(CKestrelDlg::DeleteAllButton));
                CHECK(w.type(CKestrelDlg::NameBox, u"c"));
                CHECK(w.click(CKestrelDlg::AddButton));
                CHECK(w.click(CKestrelDlg::SwitchBox));
                CHECK(w.click(CKestrelDlg::SwitchBox));
                CHECK(system.describedBoxes() == c.boxes);
                CHECK(w.items(CKestrelDlg::UserList) == kTwo);
                CHECK(w.isChecked(CKestrelDlg::SwitchBox));

                // The fault goes; the next add stores the name still in the box.
                if (c.fault == Fault::NoTable) {
                    folder.exec("ALTER TABLE USER_away RENAME TO USER");
                } else if (c.fault == Fault::Garbage) {
                    std::error_code failed;
                    CHECK(std::filesystem::remove(file, failed));
                    CHECK(folder.hideDatabase(false));
                } else {
                    readOnly.reset();
                }
                CHECK(storedNames(folder) == kTwo);
                system.boxes.clear();
                CHECK(w.text(CKestrelDlg::NameBox) == u"c");
                CHECK(w.click(CKestrelDlg::AddButton));
                CHECK(system.describedBoxes().empty());
                CHECK(w.text(CKestrelDlg::StatusLine) == u"注册成功!");
                CHECK(w.items(CKestrelDlg::UserList) == storedNames(folder));
                CHECK(switchRows(folder) == Row{std::u16string(u"open")});
            });
            CHECK(system.runs == onlyTheMainWindow());
            if (readOnly && !readOnly->ok())
                MESSAGE(doctest::String(kCannotMakeReadOnly));
            else
                CHECK(storedNames(folder) == std::vector<std::u16string>{u"a", u"b", u"c"});
        }
    }
}

// The table goes while a delete-all waits for its confirmation: the delete's failure
// names a missing table in Chinese; nothing is deleted and the list stays.
TEST_CASE("the table taken away during a handler") {
    ScannerFolder folder;
    insertUsers(folder, kTwo);
    FakeWindowSystem system;
    CKestrelDlg window(folder.store);
    runModal(system, window, [&](FakeDialogHost& w) {
        system.answers = {IDOK};
        system.onBox = [&](const RecordedBox& box) {
            if (box.buttons == BoxButtons::OkCancel)
                folder.exec("ALTER TABLE USER RENAME TO USER_away");
        };
        CHECK(w.click(CKestrelDlg::DeleteAllButton));
        system.onBox = nullptr;
        CHECK(system.boxes.size() == 2);
        if (!system.boxes.empty())
            CHECK(describe(system.boxes.back()) ==
                  u"framework:stop|数据库中缺少程序所需的表或列，请联系扫描仪厂商。"
                  u"(SQLITE_ERROR: no such table: USER)");
        CHECK(w.items(CKestrelDlg::UserList) == kTwo);
        folder.exec("ALTER TABLE USER_away RENAME TO USER");
    });
    CHECK(system.runs == onlyTheMainWindow());
    CHECK(storedNames(folder) == kTwo);
}
