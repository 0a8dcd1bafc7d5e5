// The SQLite engine behind the record sets (sqlite_store.h).
#include "db/sqlite_store.h"

#include "db/database_error.h"
#include "db/row_change_sql.h"
#include "db/row_cursor.h"
#include "db/sqlite_handles.h"
#include "db/sqlite_values.h"
#include "db/utf8_text.h"

#include <cstring>
#include <map>
#include <sqlite3.h>

namespace kestrel {

namespace {

/*
** The file name as the engine must see it. The engine gives a few names a meaning of their
** own ("" is a new temporary database, ":memory:" one in memory, "file:..." may be a URI);
** a relative name is given a leading "./" so that it always names a file, and an empty name
** fails as an open error, so that no database is ever created. The engine takes file names
** as UTF-8 on every platform.
*/
std::string engineFileName(std::u16string_view path) {
    if (path.empty())
        throwEngineCode(SQLITE_CANTOPEN);
#ifdef _WIN32
    const bool absolute =
        path[0] == u'/' || path[0] == u'\\' ||
        (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/'));
#else
    const bool absolute = path[0] == u'/';
#endif
    return absolute ? toUtf8(path) : "./" + toUtf8(path);
}

/*
** Makes db hold its lock until it is closed. Exclusive locking mode keeps every lock the
** connection once took; a read-write connection then takes the write lock at once, so no
** other connection can read or write; a read-only one keeps the read lock that the schema
** read takes, so no other connection can write.
*/
void takeExclusiveLock(sqlite3* db, bool readOnly) {
    executeSql(db, "PRAGMA locking_mode=EXCLUSIVE");
    if (!readOnly)
        executeSql(db, "BEGIN EXCLUSIVE; COMMIT");
}

/*
** Reads the schema so that a file that is not a database (or is locked past the busy
** time-out) fails at Open. A file without a single schema object cannot be the scanner's
** database and fails with the engine's own text for a file that is not a database.
*/
void readSchema(sqlite3* db) {
    StatementPtr count = prepareStatement(db, u"SELECT count(*) FROM sqlite_master");
    if (sqlite3_step(count.get()) != SQLITE_ROW)
        throwEngineError(db);
    if (sqlite3_column_int64(count.get(), 0) == 0)
        throwEngineCode(SQLITE_NOTADB);
}

// Whether the file keeps its text as UTF-8 rather than UTF-16 (fixed when it was created).
// DatabaseError when it cannot be read.
bool readStoresUtf8(sqlite3* db) {
    StatementPtr encoding = prepareStatement(db, u"PRAGMA encoding");
    if (sqlite3_step(encoding.get()) != SQLITE_ROW)
        throwEngineError(db);
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(encoding.get(), 0));
    return name != nullptr && std::strcmp(name, "UTF-8") == 0;
}

class SqliteConnection;

/*
** The rows of one table keyed by rowid. Each read fetches the row by its key, so a change
** another connection made since the set opened is seen; inside a read snapshot the reads step
** one cursor through the table instead (RowCursor), a step per row rather than a lookup.
*/
class SqliteTableRows final : public TableRows {
  public:
    SqliteTableRows(SqliteConnection& connection, std::u16string quotedTable)
        : connection_(connection), quotedTable_(std::move(quotedTable)) {}

    std::vector<std::int64_t> keys() override;
    std::optional<FieldValue> read(std::int64_t key, std::u16string_view column) override;
    bool exists(std::int64_t key) override;
    void requireColumn(std::u16string_view column) override { (void)readStatement(column); }
    void remove(std::int64_t key) override;
    std::int64_t insert(const ColumnValues& values) override;
    void update(std::int64_t key, const ColumnValues& values) override;
    void releaseReads() override { cursor_.release(); }

  private:
    sqlite3* db() const;
    sqlite3_stmt* readStatement(std::u16string_view column);
    sqlite3_stmt* cachedStatement(StatementPtr& slot, std::u16string_view sqlBeforeTable,
                                  std::u16string_view sqlAfterTable);
    void bindValues(sqlite3_stmt* statement, const ColumnValues& values);

    SqliteConnection& connection_;
    std::u16string quotedTable_;
    // One compiled "SELECT <column> FROM <table> WHERE rowid=?" per column read: a list fill
    // reads the same column of every row.
    std::map<std::u16string, StatementPtr, std::less<>> reads_;
    RowCursor cursor_;    // the reads inside a read snapshot
    StatementPtr remove_; // "DELETE FROM <table> WHERE rowid=?", compiled on first use
    StatementPtr exists_; // "SELECT 1 FROM <table> WHERE rowid=?", compiled on first use
};

class SqliteConnection final : public StoreConnection {
  public:
    explicit SqliteConnection(ConnectionPtr handle, bool storesUtf8)
        : handle_(std::move(handle)), storesUtf8_(storesUtf8) {}

    // A missing table is found by keys(), which the record set calls at once.
    std::unique_ptr<TableRows> openTable(std::u16string_view table) override {
        return std::make_unique<SqliteTableRows>(*this, quoteIdentifier(table));
    }

    /*
    ** A deferred BEGIN takes no lock yet: the first read takes the shared lock (waiting up to
    ** the busy time-out like any read) and keeps it until the snapshot ends. Inside a
    ** transaction that is already running (a delete batch) the reads simply join it.
    */
    bool beginRead() override {
        if (sqlite3_get_autocommit(handle_.get()) == 0)
            return false;
        reading_ = sqlite3_exec(handle_.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        return reading_;
    }

    /*
    ** The read transaction wrote nothing, so ending it cannot lose anything; a COMMIT the
    ** engine refuses is rolled back instead, which releases the lock just the same.
    */
    void endRead() override {
        reading_ = false;
        if (sqlite3_get_autocommit(handle_.get()) == 0 &&
            sqlite3_exec(handle_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    // Waits up to the busy time-out for the write lock, as a lone delete would.
    void beginWrite() override { executeSql(handle_.get(), "BEGIN IMMEDIATE"); }
    bool inTransaction() override { return sqlite3_get_autocommit(handle_.get()) == 0; }
    bool commit() override {
        return sqlite3_exec(handle_.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void rollback() override { sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr); }

    void close() override {
        if (sqlite3_close(handle_.get()) != SQLITE_OK)
            throwEngineError(handle_.get());
        (void)handle_.release();
    }

    sqlite3* sqliteHandle() const override { return handle_.get(); }
    bool storesUtf8Text() const override { return storesUtf8_; }
    bool reading() const { return reading_; }

  private:
    ConnectionPtr handle_;
    bool storesUtf8_;
    bool reading_ = false; // inside a read transaction of our own
};

sqlite3* SqliteTableRows::db() const {
    return connection_.sqliteHandle();
}

std::vector<std::int64_t> SqliteTableRows::keys() {
    StatementPtr select =
        prepareStatement(db(), u"SELECT rowid FROM " + quotedTable_ + u" ORDER BY rowid");
    std::vector<std::int64_t> keys;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(select.get(), 0));
    if (rc != SQLITE_DONE)
        throwEngineError(db());
    return keys;
}

std::optional<FieldValue> SqliteTableRows::read(std::int64_t key, std::u16string_view column) {
    if (connection_.reading())
        return cursor_.read(db(), quotedTable_, column, key, connection_.storesUtf8Text());
    sqlite3_stmt* read = readStatement(column);
    const StatementReset reset(read);
    sqlite3_bind_int64(read, 1, key);
    const int rc = sqlite3_step(read);
    if (rc == SQLITE_ROW)
        return columnValue(read, 0, connection_.storesUtf8Text());
    if (rc == SQLITE_DONE)
        return std::nullopt;
    throwEngineError(db());
}

bool SqliteTableRows::exists(std::int64_t key) {
    if (connection_.reading()) {
        if (const std::optional<bool> known = cursor_.exists(db(), key))
            return *known;
    }
    sqlite3_stmt* exists = cachedStatement(exists_, u"SELECT 1 FROM ", u" WHERE rowid=?");
    const StatementReset reset(exists);
    sqlite3_bind_int64(exists, 1, key);
    const int rc = sqlite3_step(exists);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwEngineError(db());
}

void SqliteTableRows::remove(std::int64_t key) {
    sqlite3_stmt* remove = cachedStatement(remove_, u"DELETE FROM ", u" WHERE rowid=?");
    const StatementReset reset(remove);
    sqlite3_bind_int64(remove, 1, key);
    if (sqlite3_step(remove) != SQLITE_DONE)
        throwEngineError(db());
}

std::int64_t SqliteTableRows::insert(const ColumnValues& values) {
    StatementPtr insert =
        prepareStatement(db(), insertRowSql(quotedTable_, values, quoteIdentifier));
    bindValues(insert.get(), values);
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        throwEngineError(db());
    return sqlite3_last_insert_rowid(db());
}

void SqliteTableRows::update(std::int64_t key, const ColumnValues& values) {
    if (values.empty())
        return;
    StatementPtr update =
        prepareStatement(db(), updateRowSql(quotedTable_, values, quoteIdentifier));
    bindValues(update.get(), values);
    sqlite3_bind_int64(update.get(), static_cast<int>(values.size()) + 1, key);
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        throwEngineError(db());
    if (sqlite3_changes(db()) == 0)
        throw DatabaseError(kRowDeleted, u"the current row no longer exists");
}

/*
** The compiled read of column, compiled on first use. A column the table lacks fails to
** compile: DatabaseError "no such column: <column>".
*/
sqlite3_stmt* SqliteTableRows::readStatement(std::u16string_view column) {
    auto found = reads_.find(column);
    if (found == reads_.end()) {
        StatementPtr read = prepareStatement(db(),
                                             u"SELECT " + quoteIdentifier(column) + u" FROM " +
                                                 quotedTable_ + u" WHERE rowid=?",
                                             true);
        found = reads_.emplace(std::u16string(column), std::move(read)).first;
    }
    return found->second.get();
}

sqlite3_stmt* SqliteTableRows::cachedStatement(StatementPtr& slot,
                                               std::u16string_view sqlBeforeTable,
                                               std::u16string_view sqlAfterTable) {
    if (slot == nullptr) {
        slot = prepareStatement(
            db(), std::u16string(sqlBeforeTable) + quotedTable_ + std::u16string(sqlAfterTable),
            true);
    }
    return slot.get();
}

void SqliteTableRows::bindValues(sqlite3_stmt* statement, const ColumnValues& values) {
    int index = 1;
    for (const auto& entry : values) {
        if (bindText(statement, index++, entry.second) != SQLITE_OK)
            throwEngineError(db());
    }
}

} // namespace

/*
** Opens path read-write (or read-only), never with the create flag, so a missing file is an
** open error and leaves no file behind. Every setting that a later step relies on is made
** before the connection is handed out: on any failure its owner closes it again.
*/
std::unique_ptr<StoreConnection> openSqliteStore(std::u16string_view path,
                                                 const StoreOptions& options) {
    const std::string fileName = engineFileName(path);
    sqlite3* raw = nullptr;
    const int flags =
        (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(fileName.c_str(), &raw, flags, nullptr);
    ConnectionPtr connection(raw);
    if (rc != SQLITE_OK)
        throwEngineError(raw);

    sqlite3_busy_timeout(raw, kStoreBusyTimeoutMs);
    // A double-quoted name that is not a column must be an error, not a text literal: the
    // record sets quote every column name, and a missing column has to raise.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (options.exclusive)
        takeExclusiveLock(raw, options.readOnly);
    readSchema(raw);
    const bool storesUtf8 = readStoresUtf8(raw);
    return std::make_unique<SqliteConnection>(std::move(connection), storesUtf8);
}

std::unique_ptr<StoreConnection> openEmbeddedStore(FileFormat format, std::u16string_view path,
                                                   const StoreOptions& options) {
    switch (format) {
    case FileFormat::Sqlite:
        return openSqliteStore(path, options);
    case FileFormat::Jet3:
    case FileFormat::Jet4:
    case FileFormat::Ace:
        throw DatabaseError(kFormatNotSupported, u"a Jet or ACE database file");
    case FileFormat::Unknown:
        break;
    }
    throwEngineCode(SQLITE_NOTADB);
}

} // namespace kestrel
