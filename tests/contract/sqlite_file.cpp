// The SQLite fixture file and its second connection (sqlite_file.h).
#include "sqlite_file.h"

#include "db/sqlite_handles.h"
#include "db/utf8_text.h"

#include <filesystem>
#include <sqlite3.h>
#include <stdexcept>

namespace kestrel::contract {

namespace {

// Puts the connection's latest SQLite error text first and the failing SQL in brackets after it,
// so it must be called before any other call on db replaces that error.
[[noreturn]] void fail(sqlite3* db, std::u16string_view sql) {
    throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " [" + toUtf8(sql) + "]");
}

class SqliteFileConnection : public FileConnection {
  public:
    explicit SqliteFileConnection(ConnectionPtr db) : db_(std::move(db)) {}

    // sqlite3_exec runs every statement in sql in order and stops at the first that fails, so
    // statements before a failing one stay done.
    void exec(std::u16string_view sql) override {
        const std::string utf8 = toUtf8(sql);
        if (sqlite3_exec(db_.get(), utf8.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(db_.get(), sql);
    }

    // Only the first statement in sql is prepared, since the tail is not asked for. Each row
    // becomes its columns' text joined by '|', with NULL shown as "<null>". For example, ('a',
    // NULL, 12) gives "a|<null>|12".
    std::vector<std::u16string> rows(std::u16string_view sql) override {
        const std::string utf8 = toUtf8(sql);
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_.get(), utf8.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            fail(db_.get(), sql);
        // The statement is handed to StatementPtr before any step, so it stays owned on every
        // exit, a throw included.
        const StatementPtr statement(raw);
        std::vector<std::u16string> result;
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            std::u16string row;
            for (int column = 0; column < sqlite3_column_count(raw); ++column) {
                if (column > 0)
                    row += u'|';
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
                row += text == nullptr ? std::u16string(u"<null>") : fromUtf8(text);
            }
            result.push_back(std::move(row));
        }
        // The loop stops on any result other than a row, and only SQLITE_DONE counts as having
        // read them all; SQLITE_BUSY and errors throw.
        if (rc != SQLITE_DONE)
            fail(db_.get(), sql);
        return result;
    }

  private:
    ConnectionPtr db_;
};

ConnectionPtr openFile(const std::u16string& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(toUtf8(path).c_str(), &raw, flags, nullptr);
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is wrapped before rc is
    // checked.
    ConnectionPtr db(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + toUtf8(path) + ": " + sqlite3_errstr(rc));
    sqlite3_busy_timeout(db.get(), kStoreBusyTimeoutMs); // as the program waits
    return db;
}

} // namespace

void makeSqliteFixture(const std::u16string& path) {
    std::error_code error;
    // A failed existence check counts as no file, and SQLite then creates one.
    if (std::filesystem::exists(std::filesystem::path(path), error))
        throw std::runtime_error("the fixture file exists already: " + toUtf8(path));
    SqliteFileConnection file(openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    // One exec runs all three statements; if one fails, the tables before it remain in the file.
    file.exec(u"CREATE TABLE [Login]([用户名] TEXT, [密码] TEXT);"
              u"CREATE TABLE [USER]([用户名] TEXT, [指纹信息] TEXT);"
              u"CREATE TABLE [Switch]([指纹开关] TEXT);");
}

std::unique_ptr<FileConnection> connectSqliteFile(const std::u16string& path) {
    return std::make_unique<SqliteFileConnection>(openFile(path, SQLITE_OPEN_READWRITE));
}

void refuseSqliteDeleteOf(FileConnection& other, std::u16string_view name) {
    // The trigger is always named refuse, so a second call on the same file fails in exec.
    other.exec(u"CREATE TRIGGER [refuse] BEFORE DELETE ON [USER] WHEN old.[用户名] = '" +
               std::u16string(name) + u"' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
}

} // namespace kestrel::contract
