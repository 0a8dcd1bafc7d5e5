// A scanner database of its own for one test (scanner_folder.h).
#include "scanner_folder.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/database_location.h"
#include "db/sqlite_values.h"
#include "db/utf8_text.h"
#include "tools/sample_database.h"

#include <atomic>
#include <chrono>
#include <sqlite3.h>
#include <stdexcept>
#include <system_error>

namespace kestrel::test {

namespace {

// Throws with the engine's latest message for db, then the statement in brackets, for example "no
// such table: t [SELECT * FROM t]".
[[noreturn]] void failEngine(sqlite3* db, std::string_view sql) {
    throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " [" + std::string(sql) + "]");
}

// The path is built from UTF-16, so names with non-ASCII characters are kept whole on every
// platform.
std::filesystem::path fsPath(std::u16string_view text) {
    return std::filesystem::path(std::u16string(text));
}

// A folder name no other test of any process uses at the same time.
std::filesystem::path freshFolder() {
    // The counter tells apart folders made by one process within the same clock tick; the
    // steady-clock stamp tells apart different runs. create_directories throws if the folder
    // cannot be made.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("kestrel-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder);
    return folder;
}

// The whole string is prepared with its explicit length, so no terminator is needed. binds[i] goes
// to parameter i+1, because parameters count from 1: binds {null, 5} set ?1 to NULL and ?2 to 5.
// statement holds the handle before any bind can throw.
StatementPtr prepareBound(sqlite3* db, std::string_view sql, const Row& binds) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK)
        failEngine(db, sql);
    StatementPtr statement(raw);
    for (std::size_t i = 0; i < binds.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const int rc = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    return sqlite3_bind_null(raw, index);
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    return sqlite3_bind_int64(raw, index, v);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(raw, index, v);
                else if constexpr (std::is_same_v<T, std::u16string>)
                    return bindText(raw, index, v);
                else
                    return sqlite3_bind_blob(raw, index, v.data(), static_cast<int>(v.size()),
                                             SQLITE_TRANSIENT);
            },
            binds[i]);
        if (rc != SQLITE_OK)
            failEngine(db, sql);
    }
    return statement;
}

} // namespace

// The order is: folder and path, then the sample database, then the second connection, then the
// lookup. When writing fails, the folder is removed here, because a destructor does not run for a
// constructor that throws.
ScannerFolder::ScannerFolder(Lookup lookup) : lookup_(lookup), root_(freshFolder()) {
    folder_ = root_.u16string();
    path_ = databasePathIn(folder_);
    std::u16string error;
    if (!writeSampleDatabase(path_, &error)) {
        std::filesystem::remove_all(root_);
        throw std::runtime_error("no sample database: " + toUtf8(error));
    }
    openOther();
    // Only a Named lookup is installed. The lambda captures a copy of folder_, not this object.
    if (lookup_ == Lookup::Named) {
        const std::u16string folder = folder_;
        setCommonDataFolderLookup([folder] { return std::optional<std::u16string>(folder); });
    }
}

// Teardown runs in reverse order: close the store, release the second connection, clear the
// lookup, then remove the folder. Engine and filesystem errors are swallowed, so the destructor
// never throws from them.
ScannerFolder::~ScannerFolder() {
    try {
        store.database.Close();
    } catch (const DatabaseError&) {
        // A test that left the engine unable to close has failed already; nothing to add.
    }
    other_.reset();
    if (lookup_ == Lookup::Named)
        setCommonDataFolderLookup({});
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void ScannerFolder::openOther() {
    sqlite3* raw = nullptr;
    // Opens read-write without create, so a missing file fails instead of making an empty
    // database. other_ takes the handle before the check, so the failure text can be read from it.
    const int rc = sqlite3_open_v2(toUtf8(path_).c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    other_.reset(raw);
    if (rc != SQLITE_OK)
        failEngine(raw, toUtf8(path_));
    // The second connection waits on locks for as long as the program's own connection does.
    sqlite3_busy_timeout(raw, Database::kBusyTimeoutMs);
}

// Steps until the statement is done and discards any rows. Any other end, such as SQLITE_BUSY once
// the timeout passes, throws.
void ScannerFolder::exec(std::string_view sql, const Row& binds) const {
    StatementPtr statement = prepareBound(other_.get(), sql, binds);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        failEngine(other_.get(), sql);
}

std::vector<Row> ScannerFolder::rows(std::string_view sql, const Row& binds) const {
    StatementPtr statement = prepareBound(other_.get(), sql, binds);
    sqlite3_stmt* raw = statement.get();
    std::vector<Row> result;
    int rc = SQLITE_ROW;
    // Each row is read column by column with columnValue, in column order.
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        Row row;
        for (int column = 0; column < sqlite3_column_count(raw); ++column)
            row.push_back(columnValue(raw, column));
        result.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        failEngine(other_.get(), sql);
    return result;
}

// The second connection lets go of the file while it is away: Windows moves no open file.
bool ScannerFolder::hideDatabase(bool hidden) {
    // The away name is the file's name with ".away" added. Hiding closes the connection before the
    // rename and reopens it if the rename failed. Showing reopens it only after a successful move
    // back, so the connection is open whenever the file is in place.
    const std::filesystem::path file = fsPath(path_);
    std::filesystem::path away = file;
    away += ".away";
    std::error_code failed;
    if (hidden) {
        other_.reset();
        std::filesystem::rename(file, away, failed);
        if (failed)
            openOther();
    } else {
        std::filesystem::rename(away, file, failed);
        if (!failed)
            openOther();
    }
    return !failed;
}

} // namespace kestrel::test
