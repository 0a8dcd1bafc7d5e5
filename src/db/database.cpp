#include "db/database.h"

#include "db/connect_text.h"
#include "db/database_error.h"
#include "db/recordset.h"

#include "db/utf8_text.h"

#include <algorithm>
#include <cstring>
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
    const bool absolute = path[0] == u'/' || path[0] == u'\\' ||
                          (path.size() >= 3 && path[1] == u':' &&
                           (path[2] == u'\\' || path[2] == u'/'));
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
** database (an empty file is such a "database") and fails with the engine's own text for a
** file that is not a database.
*/
void readSchema(sqlite3* db) {
    StatementPtr count = prepareStatement(db, u"SELECT count(*) FROM sqlite_master");
    if (sqlite3_step(count.get()) != SQLITE_ROW)
        throwEngineError(db);
    if (sqlite3_column_int64(count.get(), 0) == 0)
        throwEngineCode(SQLITE_NOTADB);
}

// Whether the file keeps text as UTF-8 rather than UTF-16. DatabaseError when it cannot be read.
bool readStoresUtf8(sqlite3* db) {
    StatementPtr encoding = prepareStatement(db, u"PRAGMA encoding");
    if (sqlite3_step(encoding.get()) != SQLITE_ROW)
        throwEngineError(db);
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(encoding.get(), 0));
    return name != nullptr && std::strcmp(name, "UTF-8") == 0;
}

} // namespace

Database::~Database() {
    try {
        Close();
    } catch (const DatabaseError&) {
        // Nothing can report it here; the connection's owner closes it regardless.
    }
}

/*
** Opens path read-write (or read-only), never with the create flag, so a missing file is an
** open error and leaves no file behind. Every setting that a later step relies on is made
** before the object counts as open: on any failure the connection is closed again by its
** owner and the object stays closed.
*/
void Database::Open(std::u16string_view path, bool exclusive, bool readOnly,
                    std::u16string_view connect) {
    if (handle_ != nullptr)
        throw DatabaseError(kStoreMisuse, u"database is already open");
    const ConnectText parsed = parseConnectText(connect);
    const std::string fileName = engineFileName(path);

    sqlite3* raw = nullptr;
    const int flags =
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(fileName.c_str(), &raw, flags, nullptr);
    ConnectionPtr connection(raw);
    if (rc != SQLITE_OK)
        throwEngineError(raw);

    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    // A double-quoted name that is not a column must be an error, not a text literal: the
    // record sets quote every column name, and a missing column has to raise.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    if (exclusive)
        takeExclusiveLock(raw, readOnly);
    readSchema(raw);
    const bool storesUtf8 = readStoresUtf8(raw);

    handle_ = std::move(connection);
    storesUtf8_ = storesUtf8;
    password_ = parsed.password;
}

/*
** Closes the record sets first (they finalize their statements, which the engine needs
** before it lets the connection go), then the connection. If the engine still refuses, the
** error is raised and the object stays open.
*/
void Database::Close() {
    if (handle_ == nullptr)
        return;
    const std::vector<Recordset*> sets = openSets_;
    for (Recordset* set : sets)
        set->Close();
    endReadSnapshot();
    if (sqlite3_close(handle_.get()) != SQLITE_OK)
        throwEngineError(handle_.get());
    (void)handle_.release();
    password_.clear();
}

void Database::attach(Recordset* set) {
    if (std::find(openSets_.begin(), openSets_.end(), set) == openSets_.end())
        openSets_.push_back(set);
}

void Database::detach(Recordset* set) {
    openSets_.erase(std::remove(openSets_.begin(), openSets_.end(), set), openSets_.end());
}

/*
** A deferred BEGIN takes no lock yet: the first read takes the shared lock (waiting up to the
** busy time-out like any read) and keeps it until the snapshot ends. Inside a transaction that
** is already running (a delete batch) the reads simply join it. A failed BEGIN leaves the
** reads as they were, one transaction each.
*/
void Database::beginReadSnapshot() {
    if (snapshotDepth_++ > 0 || handle_ == nullptr || sqlite3_get_autocommit(handle_.get()) == 0)
        return;
    snapshotOpen_ = sqlite3_exec(handle_.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Database::finishReadSnapshot() {
    if (snapshotDepth_ > 0 && --snapshotDepth_ == 0)
        endReadSnapshot();
}

/*
** Ends the read transaction now. It wrote nothing, so ending it cannot lose anything; a COMMIT
** the engine refuses is rolled back instead, which releases the lock just the same.
*/
void Database::endReadSnapshot() {
    if (!snapshotOpen_)
        return;
    snapshotOpen_ = false;
    for (Recordset* set : openSets_)
        set->releaseReads();
    if (sqlite3_get_autocommit(handle_.get()) == 0 &&
        sqlite3_exec(handle_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(handle_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace kestrel
