// SQLite as the Windows build compiles it from Debian's source package: the version and
// source of the host's libsqlite3-dev (read from that package's header at configure time),
// and a file that exists opens read-write while a missing one does not
// appear from nowhere (the program never creates the database file).
#include "wide_utf8.h"

#include <doctest/doctest.h>
#include <sqlite3.h>
#include <string>
#include <windows.h>

namespace {

// A fresh file name in the temporary folder: as Windows takes it and in UTF-8 as SQLite does.
struct TemporaryPath {
    std::wstring wide;
    std::string utf8;
};

// Contract: no file of that name exists afterwards.
TemporaryPath temporaryPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH + 1] = {};
    REQUIRE(::GetTempPathW(MAX_PATH, folder) > 0);
    const std::wstring wide = std::wstring(folder) + name;
    ::DeleteFileW(wide.c_str());
    return {wide, kestrel_test::wideToUtf8(wide.c_str())};
}

} // namespace

// A stale cache folder or a folder of another SQLite given to the build fails here.
TEST_CASE("the library is Debian's SQLite, the version of the host's libsqlite3-dev") {
    CHECK(std::string(sqlite3_libversion()) == KESTREL_DEBIAN_SQLITE_VERSION);
    CHECK(std::string(sqlite3_sourceid()) == KESTREL_DEBIAN_SQLITE_SOURCE_ID);
    CHECK(std::string(sqlite3_libversion()) == SQLITE_VERSION);
    CHECK(sqlite3_libversion_number() == SQLITE_VERSION_NUMBER);
}

TEST_CASE("an existing file opens read-write without the create flag; a missing one fails") {
    const TemporaryPath file = temporaryPath(L"kestrel-sqlite-\u6570\u636e.db");
    const std::string& path = file.utf8;
    sqlite3* db = nullptr;
    CHECK(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK);
    sqlite3_close(db);

    db = nullptr;
    REQUIRE(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK);
    REQUIRE(sqlite3_exec(db,
                         "CREATE TABLE Switch(\"指纹开关\" TEXT);"
                         "INSERT INTO Switch VALUES('open');",
                         nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);

    db = nullptr;
    REQUIRE(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    REQUIRE(sqlite3_prepare_v2(db, "SELECT \"指纹开关\" FROM Switch", -1, &statement, nullptr) ==
            SQLITE_OK);
    REQUIRE(sqlite3_step(statement) == SQLITE_ROW);
    CHECK(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "open");
    sqlite3_finalize(statement);
    sqlite3_close(db);

    CHECK(::DeleteFileW(file.wide.c_str()));
}
