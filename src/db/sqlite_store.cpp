// The SQLite engine behind the record sets (sqlite_store.h).
#include "db/sqlite_store.h"

#include "db/column_cache.h"
#include "db/database_error.h"
#include "db/row_change_sql.h"
#include "db/row_cursor.h"
#include "db/sqlite_handles.h"
#include "db/sqlite_values.h"
#include "db/utf8_text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <string>
#include <unordered_set>

namespace kestrel {

namespace {

// The file name as the engine must see it. The engine gives a few names a meaning of their
// own ("" is a new temporary database, ":memory:" one in memory, "file:..." may be a URI);
// a relative name is given a leading "./" so that it always names a file, and an empty name
// fails as an open error, so that no database is ever created. The engine takes file names
// as UTF-8 on every platform.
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

// Makes db hold its lock until it is closed. Exclusive locking mode keeps every lock the
// connection once took; a read-write connection then takes the write lock at once, so no
// other connection can read or write; a read-only one keeps the read lock that the schema
// read takes, so no other connection can write.
void takeExclusiveLock(sqlite3* db, bool readOnly) {
    executeSql(db, "PRAGMA locking_mode=EXCLUSIVE");
    if (!readOnly)
        executeSql(db, "BEGIN EXCLUSIVE; COMMIT");
}

// Reads the schema so that a file that is not a database (or is locked past the busy
// time-out) fails at Open. A file without a single schema object cannot be the scanner's
// database and fails with the engine's own text for a file that is not a database.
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

// How much of a write transaction's changed pages the engine keeps in memory before it writes
// them to the file ahead of the commit.
constexpr std::int64_t kWriteCacheBytes = std::int64_t{64} << 20;

// The rows read to choose the columns a set's open keeps with the keys (ColumnCache).
constexpr int kSampledRows = 8;

// The size of column index of the statement's row as the file holds it: bytes of a blob or of
// text in the file's encoding (measured without converting it); 0 for a number or null.
std::size_t storedBytes(sqlite3_stmt* statement, int index, bool storedAsUtf8) {
    int bytes = 0;
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_TEXT:
        bytes = storedAsUtf8 ? sqlite3_column_bytes(statement, index)
                             : sqlite3_column_bytes16(statement, index);
        break;
    case SQLITE_BLOB:
        bytes = sqlite3_column_bytes(statement, index);
        break;
    default:
        break;
    }
    return static_cast<std::size_t>(bytes);
}

class SqliteConnection;

// The rows of one table keyed by rowid. Each read fetches the row by its key, so a change
// another connection made since the set opened is seen; inside a read snapshot the reads step
// one cursor through the table instead (RowCursor), a step per row rather than a lookup.
//
// The open reads the table's short columns with the keys (ColumnCache), in the same pass. A
// read inside a read snapshot answers from those values while the file is exactly as the open
// read it: no other connection committed since (the file's data_version, compared once per
// snapshot, as no other connection can commit while the snapshot lasts) and this connection
// changed no row (its total change count, compared at every read). Once either moved, the
// values are dropped for good and the reads go to the file as above. The program never changes
// the schema; another connection's change to it moves data_version like any commit.
//
// Inside a write transaction of a delete batch no other connection can commit either. While
// the file's data_version is the one the open read (compared once per transaction) and every
// change of this connection since the open is a delete through this set, a row the set did
// not delete is still there, and the check before each move needs no lookup. The keys asked
// about are those keys() and insert() handed out, and an insert counts as a change.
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
    void releaseReads() override {
        cursor_.release();
        checkedInSnapshot_ = false;
    }

  private:
    sqlite3* db() const;
    std::vector<std::u16string> shortColumns();
    const FieldValue* cachedValue(std::int64_t key, std::u16string_view column);
    bool cacheCurrent();
    bool knownInWrite(std::int64_t key);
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
    // The short columns the open read, and the file as it was then.
    ColumnCache cache_;
    bool openRead_ = false; // the open read a row and noted the two below
    std::int64_t openDataVersion_ = 0;
    std::int64_t openChanges_ = 0;
    bool checkedInSnapshot_ = false; // data_version compared in the current read snapshot
    // The rows this set deleted since the open and the changes those deletes made; whether
    // data_version was found unchanged in the write transaction numbered checkedWrite_.
    std::unordered_set<std::int64_t> removed_;
    std::int64_t removedChanges_ = 0;
    std::optional<std::uint64_t> checkedWrite_;
    bool unchangedInWrite_ = false;
};

class SqliteConnection final : public StoreConnection {
  public:
    explicit SqliteConnection(ConnectionPtr handle, bool storesUtf8)
        : handle_(std::move(handle)), storesUtf8_(storesUtf8) {}

    // A missing table is found by keys(), which the record set calls at once.
    std::unique_ptr<TableRows> openTable(std::u16string_view table) override {
        return std::make_unique<SqliteTableRows>(*this, quoteIdentifier(table));
    }

    // A deferred BEGIN takes no lock yet: the first read takes the shared lock (waiting up to
    // the busy time-out like any read) and keeps it until the snapshot ends. Inside a
    // transaction that is already running (a delete batch) the reads simply join it.
    bool beginRead() override {
        ++transactions_;
        if (sqlite3_get_autocommit(handle_.get()) == 0)
            return false;
        reading_ = sqlite3_exec(handle_.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        return reading_;
    }

    // The read transaction wrote nothing, so ending it cannot lose anything; a COMMIT the
    // engine refuses is rolled back instead, which releases the lock just the same.
    void endRead() override {
        ++transactions_;
        reading_ = false;
        if (sqlite3_get_autocommit(handle_.get()) == 0 &&
            sqlite3_exec(handle_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    // Waits up to the busy time-out for the write lock, as a lone delete would. The batch's
    // changed pages stay in memory up to kWriteCacheBytes: with the engine's default cache
    // (2 MB) a delete of every user spilled its pages to the file many times over, and every
    // spill synced the journal once more. A batch whose pages fit syncs it once, at commit.
    void beginWrite() override {
        ++transactions_;
        if (!spillSet_)
            spillSet_ = raiseSpillThreshold();
        executeSql(handle_.get(), "BEGIN IMMEDIATE");
    }
    bool inTransaction() override { return sqlite3_get_autocommit(handle_.get()) == 0; }
    bool commit() override {
        ++transactions_;
        return sqlite3_exec(handle_.get(), "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void rollback() override {
        ++transactions_;
        sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }

    void close() override {
        dataVersion_.reset(); // the engine closes no connection with a statement left
        if (sqlite3_close(handle_.get()) != SQLITE_OK)
            throwEngineError(handle_.get());
        (void)handle_.release();
    }

    sqlite3* sqliteHandle() const override { return handle_.get(); }
    bool storesUtf8Text() const override { return storesUtf8_; }
    bool reading() const { return reading_; }
    // Moves at every transaction this connection begins or ends through this interface.
    std::uint64_t transactions() const { return transactions_; }

    // The file's data_version: it moves whenever another connection commits to the file. Read
    // inside a transaction (or beside an active statement) it is that of the file the
    // transaction reads. DatabaseError when the engine fails.
    std::int64_t dataVersion() {
        if (dataVersion_ == nullptr)
            dataVersion_ = prepareStatement(handle_.get(), u"PRAGMA data_version", true);
        const StatementReset reset(dataVersion_.get());
        if (sqlite3_step(dataVersion_.get()) != SQLITE_ROW)
            throwEngineError(handle_.get());
        return sqlite3_column_int64(dataVersion_.get(), 0);
    }

  private:
    // Sets the spill threshold of beginWrite in pages of the file; false (the engine's default
    // stays) when the page size cannot be read now, and the BEGIN that follows says why.
    bool raiseSpillThreshold() {
        sqlite3* db = handle_.get();
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &raw, nullptr) != SQLITE_OK)
            return false;
        const StatementPtr pageSize(raw);
        if (sqlite3_step(raw) != SQLITE_ROW)
            return false;
        const std::int64_t bytes = std::max<std::int64_t>(sqlite3_column_int64(raw, 0), 512);
        const std::string spill = "PRAGMA cache_spill=" + std::to_string(kWriteCacheBytes / bytes);
        return sqlite3_exec(db, spill.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    ConnectionPtr handle_;
    StatementPtr dataVersion_; // finalized before the connection closes (declared after it)
    bool storesUtf8_;
    bool reading_ = false;  // inside a read transaction of our own
    bool spillSet_ = false; // the spill threshold of beginWrite is set
    std::uint64_t transactions_ = 0;
};

sqlite3* SqliteTableRows::db() const {
    return connection_.sqliteHandle();
}

// One pass over the table reads the keys and, beside them, the short columns (shortColumns),
// noting the file's data_version and the connection's change count as the pass reads them.
// Inside a write transaction nothing is kept: what it wrote could still be rolled back.
std::vector<std::int64_t> SqliteTableRows::keys() {
    cache_.clear();
    openRead_ = false;
    removed_.clear();
    removedChanges_ = 0;
    checkedWrite_.reset();
    unchangedInWrite_ = false;
    std::vector<std::u16string> columns;
    if (sqlite3_txn_state(db(), nullptr) != SQLITE_TXN_WRITE)
        columns = shortColumns();
    std::u16string sql = u"SELECT rowid";
    for (const std::u16string& column : columns)
        sql += u", " + quoteIdentifier(column);
    sql += u" FROM " + quotedTable_ + u" ORDER BY rowid";
    const std::size_t count = columns.size();
    StatementPtr select = prepareStatement(db(), sql);
    sqlite3_stmt* statement = select.get();
    const bool utf8 = connection_.storesUtf8Text();
    std::vector<std::int64_t> keys;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (keys.empty()) {
            // The statement holds the read lock now: this is the file the pass reads.
            openDataVersion_ = connection_.dataVersion();
            openChanges_ = sqlite3_total_changes64(db());
            openRead_ = true;
            if (count > 0)
                cache_.start(std::move(columns));
        }
        const std::int64_t key = sqlite3_column_int64(statement, 0);
        keys.push_back(key);
        cache_.addKey(key);
        for (std::size_t index = 0; index < count; ++index) {
            const int at = static_cast<int>(index) + 1;
            if (cache_.keeps(index) && cache_.takes(index, storedBytes(statement, at, utf8)))
                cache_.addValue(index, columnValue(statement, at, utf8));
        }
    }
    if (rc != SQLITE_DONE) {
        cache_.clear();
        openRead_ = false;
        throwEngineError(db());
    }
    // Inside a write transaction the open may read what could still be rolled back.
    if (sqlite3_txn_state(db(), nullptr) == SQLITE_TXN_WRITE)
        openRead_ = false;
    cache_.finish();
    checkedInSnapshot_ = false;
    return keys;
}

// The columns whose values in the table's first rows are all short enough to keep; none when
// the table has no rows or cannot be read (the key read then reports why).
std::vector<std::u16string> SqliteTableRows::shortColumns() {
    std::vector<std::u16string> columns;
    StatementPtr sample;
    try {
        sample = prepareStatement(db(), u"SELECT * FROM " + quotedTable_ + u" LIMIT " +
                                            fromAscii(std::to_string(kSampledRows)));
    } catch (const DatabaseError&) {
        return columns;
    }
    const int count = sqlite3_column_count(sample.get());
    std::vector<bool> fits(static_cast<std::size_t>(count), true);
    bool anyRow = false;
    const bool utf8 = connection_.storesUtf8Text();
    while (sqlite3_step(sample.get()) == SQLITE_ROW) {
        anyRow = true;
        for (int index = 0; index < count; ++index) {
            if (storedBytes(sample.get(), index, utf8) > ColumnCache::kMaxValueBytes)
                fits[static_cast<std::size_t>(index)] = false;
        }
    }
    if (!anyRow)
        return columns;
    for (int index = 0; index < count; ++index) {
        const auto* name = static_cast<const char16_t*>(sqlite3_column_name16(sample.get(), index));
        if (fits[static_cast<std::size_t>(index)] && name != nullptr)
            columns.emplace_back(name);
    }
    return columns;
}

// Whether the values the open kept still stand for the file; drops them for good when not.
// Asked inside a read snapshot only, which no other connection's commit can enter.
bool SqliteTableRows::cacheCurrent() {
    if (cache_.empty())
        return false;
    if (sqlite3_total_changes64(db()) != openChanges_) {
        cache_.clear();
        return false;
    }
    if (!checkedInSnapshot_) {
        if (connection_.dataVersion() != openDataVersion_) {
            cache_.clear();
            return false;
        }
        checkedInSnapshot_ = true;
    }
    return true;
}

const FieldValue* SqliteTableRows::cachedValue(std::int64_t key, std::u16string_view column) {
    return cacheCurrent() ? cache_.find(key, column) : nullptr;
}

std::optional<FieldValue> SqliteTableRows::read(std::int64_t key, std::u16string_view column) {
    if (connection_.reading()) {
        if (const FieldValue* value = cachedValue(key, column))
            return *value;
        return cursor_.read(db(), quotedTable_, column, key, connection_.storesUtf8Text());
    }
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

// Whether the row with key, one of the set's, is known to be there without a lookup: inside a
// write transaction, the file as the open read it but for this set's own deletes, and key not
// one of them (a delete undone by a rollback is looked up).
bool SqliteTableRows::knownInWrite(std::int64_t key) {
    if (!openRead_ || sqlite3_txn_state(db(), nullptr) != SQLITE_TXN_WRITE ||
        sqlite3_total_changes64(db()) != openChanges_ + removedChanges_ || removed_.count(key) > 0)
        return false;
    if (checkedWrite_ != connection_.transactions()) {
        unchangedInWrite_ = connection_.dataVersion() == openDataVersion_;
        checkedWrite_ = connection_.transactions();
    }
    return unchangedInWrite_;
}

bool SqliteTableRows::exists(std::int64_t key) {
    if (knownInWrite(key))
        return true;
    if (connection_.reading()) {
        if (cacheCurrent() && cache_.holds(key))
            return true;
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
    cache_.clear();
    sqlite3_stmt* remove = cachedStatement(remove_, u"DELETE FROM ", u" WHERE rowid=?");
    const StatementReset reset(remove);
    sqlite3_bind_int64(remove, 1, key);
    if (sqlite3_step(remove) != SQLITE_DONE)
        throwEngineError(db());
    if (const int changes = sqlite3_changes(db()); changes > 0 && openRead_) {
        removed_.insert(key);
        removedChanges_ += changes;
    }
}

std::int64_t SqliteTableRows::insert(const ColumnValues& values) {
    cache_.clear();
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
    cache_.clear();
    StatementPtr update =
        prepareStatement(db(), updateRowSql(quotedTable_, values, quoteIdentifier));
    bindValues(update.get(), values);
    sqlite3_bind_int64(update.get(), static_cast<int>(values.size()) + 1, key);
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        throwEngineError(db());
    if (sqlite3_changes(db()) == 0)
        throw DatabaseError(kRowDeleted, u"the current row no longer exists");
}

// The compiled read of column, compiled on first use. A column the table lacks fails to
// compile: DatabaseError "no such column: <column>".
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

// Opens path read-write (or read-only), never with the create flag, so a missing file is an
// open error and leaves no file behind. Every setting that a later step relies on is made
// before the connection is handed out: on any failure its owner closes it again.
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
