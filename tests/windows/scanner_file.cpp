// A database file as the scanner's software left it (scanner_file.h).
#include "scanner_file.h"

#include "db/database_error.h"
#include "db/database_location.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "tools/sample_database.h"

#include <doctest/doctest.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <windows.h>

namespace kestrel_test {

namespace {

using Connection = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

Connection open(const std::u16string& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(utf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    Connection connection(db, &sqlite3_close);
    REQUIRE(rc == SQLITE_OK);
    return connection;
}

void insertUser(sqlite3* db, const UserRow& row) {
    sqlite3_stmt* statement = nullptr;
    REQUIRE(sqlite3_prepare_v2(db, "INSERT INTO USER(用户名, 指纹信息) VALUES (?, ?)", -1,
                               &statement, nullptr) == SQLITE_OK);
    const std::string name = utf8(row.name);
    const std::string templ = utf8(row.templateText);
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, templ.c_str(), -1, SQLITE_TRANSIENT);
    CHECK(sqlite3_step(statement) == SQLITE_DONE);
    sqlite3_finalize(statement);
}

} // namespace

// The program's own conversions, so the tests read text exactly as the store does.
std::string utf8(std::u16string_view text) {
    return kestrel::toUtf8(text);
}

std::u16string utf16(std::string_view text) {
    return kestrel::fromUtf8(text);
}

ScannerFile::ScannerFile(int tag, Users users) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"kestrel-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(tag);
    const std::u16string folder(folder_.begin(), folder_.end());
    path_ = kestrel::databasePathIn(folder);
    std::u16string error;
    REQUIRE(kestrel::writeSampleDatabase(path_, &error));
    kestrel::setCommonDataFolderLookup([folder] { return std::optional<std::u16string>(folder); });
    if (users == Users::None)
        return;
    const Connection db = open(path_);
    REQUIRE(sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK);
    for (const UserRow& row : originalUsers())
        insertUser(db.get(), row);
    REQUIRE(sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);
}

ScannerFile::~ScannerFile() {
    try {
        store.database.Close();
    } catch (const kestrel::DatabaseError&) {
        // The folder is removed as far as the engine lets go of the file.
    }
    kestrel::setCommonDataFolderLookup({});
    const std::wstring file(path_.begin(), path_.end());
    DeleteFileW(file.c_str());
    DeleteFileW((file + L"-journal").c_str());
    // The data folder's own sub-folders, innermost first.
    std::wstring dir = file.substr(0, file.find_last_of(L'\\'));
    while (dir.size() > folder_.size()) {
        RemoveDirectoryW(dir.c_str());
        dir = dir.substr(0, dir.find_last_of(L'\\'));
    }
    RemoveDirectoryW(folder_.c_str());
}

std::vector<std::vector<std::string>> ScannerFile::rows(const char* sql) const {
    const Connection db = open(path_);
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* statement = nullptr;
    REQUIRE(sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) == SQLITE_OK);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            const auto* text = sqlite3_column_text(statement, i);
            row.push_back(text ? reinterpret_cast<const char*>(text) : "null");
        }
        out.push_back(row);
    }
    sqlite3_finalize(statement);
    return out;
}

void ScannerFile::exec(const char* sql) const {
    const Connection db = open(path_);
    REQUIRE(sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK);
}

} // namespace kestrel_test
