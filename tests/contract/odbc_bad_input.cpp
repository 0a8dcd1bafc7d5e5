// Bad input on the ODBC path, with the tests' own odbcinst.ini listing only the stand-in
// driver (natively through unixODBC; under Wine through odbc32 as well): no Access driver
// installed, Jet-signature files that no driver serves, and (Linux) a database file or folder
// the user may not read or write. Each fails the way the program reports it ("数据库连接失败!"
// at the open, the Chinese description at a later step), never crashes or hangs, and leaves
// the file as it was.
#include "standin_opener.h"
#include "store_test_helpers.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/database_location.h"
#include "db/scanner_access.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "odbc/odbc_store.h"
#include "tools/sample_database.h"

#include <doctest/doctest.h>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#ifndef _WIN32
#include "unprivileged_child.h"
#endif

using namespace kestrel;
using kestrel_test::accessHeader;
using kestrel_test::fileBytes;
using kestrel_test::writeFileBytes;
namespace fs = std::filesystem;

namespace {

// A folder of its own under the system's temporary folder, readable by everyone (the
// unprivileged account must reach the files in it), removed at the end.
struct TemporaryFolder {
    TemporaryFolder() {
        std::random_device random;
        path = fs::temp_directory_path() /
               ("kestrel-odbc-bad-" + std::to_string(random()) + std::to_string(random()));
        REQUIRE(fs::create_directory(path));
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    fs::path path;
};

#ifndef _WIN32
using kestrel_test::inUnprivilegedChild;

bool holdsChinese(const std::string& utf8) {
    for (const char16_t unit : fromUtf8(utf8))
        if (unit >= 0x4E00 && unit <= 0x9FFF)
            return true;
    return false;
}
#endif

// The program's own steps on the database under folder, with opener: the open bracket
// (reporting "数据库连接失败!"), then adding a user through a store's user set. Returns
// "open=<0|1> reports=<texts> add=<ok|the error's description>".
std::string programAddsAUser(const fs::path& folder, StoreOpener opener) {
    setCommonDataFolderLookup(
        [folder] { return std::optional<std::u16string>(folder.u16string()); });
    ScannerStore store;
    store.database.setStoreOpener(std::move(opener));
    std::u16string reports;
    ScannerAccess access(store, [&reports](std::u16string_view text) { reports += text; });
    const int opened = access.OpenDatabase();
    std::u16string added = u"-";
    if (opened == 1 && access.OpenUserTable() == 1) {
        try {
            store.userSet.AddNew();
            store.userSet.SetFieldValue(kNameColumn, u"张三");
            store.userSet.SetFieldValue(kTemplateColumn, u"0123");
            store.userSet.Update();
            added = u"ok";
        } catch (const DatabaseError& error) {
            added = error.description();
        }
        access.CloseUserTable();
    }
    access.CloseDatabase();
    setCommonDataFolderLookup({});
    return "open=" + std::to_string(opened) + " reports=" + toUtf8(reports) +
           " add=" + toUtf8(added);
}

} // namespace

TEST_CASE("no Access driver is installed under the tests' own odbcinst.ini") {
    CHECK_FALSE(findAccessDriver(FileFormat::Jet3).has_value());
    CHECK_FALSE(findAccessDriver(FileFormat::Jet4).has_value());
    CHECK_FALSE(findAccessDriver(FileFormat::Ace).has_value());
}

TEST_CASE("a Jet-signature file no installed driver serves fails at the open, unchanged") {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"a Jet4 header", accessHeader("Standard Jet DB\0", 1)},
        {"a Jet3 header", accessHeader("Standard Jet DB\0", 0)},
        {"an ACE header", accessHeader("Standard ACE DB\0", 2)},
        {"a Jet4 header cut after its version byte",
         accessHeader("Standard Jet DB\0", 1, 'x').substr(0, 0x15)},
        {"a Jet4 header and garbage after it",
         accessHeader("Standard Jet DB\0", 1, '\x5a') + std::string(8192, '\xa7')},
    };
    for (const Case& file : cases) {
        INFO(std::string(file.name));
        TemporaryFolder folder;
        const fs::path path = fs::path(databasePathIn(folder.path.u16string()));
        fs::create_directories(path.parent_path());
        REQUIRE(writeFileBytes(path, file.bytes));

        Database database;
        database.setStoreOpener(openStoreWithOdbc);
        int code = 0;
        std::u16string description;
        try {
            database.Open(path.u16string(), false, false, kConnectText);
        } catch (const DatabaseError& error) {
            code = error.code();
            description = error.description();
        }
        CHECK(code != 0);
        CHECK_FALSE(description.empty());
        CHECK_FALSE(database.IsOpen());
        CHECK(programAddsAUser(folder.path, openStoreWithOdbc) ==
              "open=0 reports=数据库连接失败! add=-");
        CHECK(fileBytes(path) == file.bytes);
    }
}

TEST_CASE("a SQLite file opens with the ODBC build's opener as with every build's") {
    TemporaryFolder folder;
    std::u16string error;
    REQUIRE(writeSampleDatabase(databasePathIn(folder.path.u16string()), &error));
    Database database;
    database.setStoreOpener(openStoreWithOdbc);
    database.Open(databasePathIn(folder.path.u16string()), false, false, kConnectText);
    CHECK(database.IsOpen());
}

#ifndef _WIN32
// On the ODBC path: a file the user may not read is a database that cannot be opened; a file,
// or the folder beside it, the user may not write opens and the add fails with the Chinese
// description of the error. The file stays as it was.
TEST_CASE("a database the user may not read or write, on the ODBC path") {
    struct Case {
        const char* name;
        fs::perms file;
        fs::perms folder;
        bool opens;
    };
    // The same bits for owner, group and others: the case reads alike whether the child is
    // the files' owner or, when the test runs as root, the unprivileged account.
    const fs::perms readable =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms enterable =
        readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const fs::perms writable =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const Case cases[] = {
        {"a file nobody may read", fs::perms::none, enterable | writable, false},
        {"a file nobody may write", readable, enterable | writable, true},
        {"a folder nobody may write", readable | writable, enterable, true},
    };
    const StoreOpener standIn = contract::odbcStandInOpener(fromUtf8(KESTREL_ODBC_STANDIN_DRIVER));
    for (const Case& shape : cases) {
        INFO(std::string(shape.name));
        TemporaryFolder folder;
        const fs::path path = fs::path(databasePathIn(folder.path.u16string()));
        std::u16string error;
        REQUIRE(writeSampleDatabase(path.u16string(), &error));
        for (fs::path part = path.parent_path(); part != folder.path; part = part.parent_path())
            fs::permissions(part, enterable | writable);
        fs::permissions(path.parent_path(), shape.folder);
        fs::permissions(path, shape.file);
        const std::string before = fileBytes(path);

        const std::string outcome =
            inUnprivilegedChild([&] { return programAddsAUser(folder.path, standIn); });
        CAPTURE(outcome);
        if (!shape.opens) {
            CHECK(outcome == "open=0 reports=数据库连接失败! add=-");
        } else {
            const std::string prefix = "open=1 reports= add=";
            REQUIRE(outcome.rfind(prefix, 0) == 0);
            CHECK(outcome != prefix + "ok");
            CHECK(holdsChinese(outcome.substr(prefix.size())));
        }
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        CHECK(fileBytes(path) == before);
    }
}
#endif
