#pragma once
// The small interface a store engine offers the record sets: a connection to one database file
// and, per record set, the rows of one table addressed by keys the engine hands out. The
// dynaset rules (order, moves, deleted marks, pending rows, delete batches) are written once
// above it, in Recordset; an engine only finds, reads and changes rows by key.
//
// Keys are opaque to the record set: the SQLite engine uses rowids, the ODBC engine the index
// of a driver bookmark it keeps. Every failure raises DatabaseError.
#include "db/field_value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;

namespace kestrel {

// The columns of a row being added or edited, in the order they were set.
using ColumnValues = std::vector<std::pair<std::u16string, std::u16string>>;

// The rows of one table, as one record set sees them.
class TableRows {
  public:
    virtual ~TableRows() = default;

    // The keys of every row, in the engine's order, read once when the set opens.
    virtual std::vector<std::int64_t> keys() = 0;
    // The value of column in the row with key; nullopt when the row is gone. DatabaseError for
    // a column the table lacks.
    virtual std::optional<FieldValue> read(std::int64_t key, std::u16string_view column) = 0;
    // Whether the row with key is still there.
    virtual bool exists(std::int64_t key) = 0;
    // DatabaseError when the table has no such column.
    virtual void requireColumn(std::u16string_view column) = 0;
    // Deletes the row with key; a row already gone is not an error (it is gone either way).
    virtual void remove(std::int64_t key) = 0;
    // Adds one row with these columns in one step and returns its key.
    virtual std::int64_t insert(const ColumnValues& values) = 0;
    // Changes these columns of the row with key in one step; DatabaseError (kRowDeleted) when
    // the row is gone.
    virtual void update(std::int64_t key, const ColumnValues& values) = 0;
    // The connection's read snapshot has ended: give back whatever keeps it alive.
    virtual void releaseReads() {}
};

// One open database file.
class StoreConnection {
  public:
    virtual ~StoreConnection() = default;

    // The rows of table. A missing table raises DatabaseError here or, at the latest, from the
    // first keys().
    virtual std::unique_ptr<TableRows> openTable(std::u16string_view table) = 0;

    // A run of reads that may share one read transaction; false when none was begun (the
    // reads then run as they would without it).
    virtual bool beginRead() = 0;
    virtual void endRead() = 0;

    // The write transaction of a delete batch. commit() is false when the engine refused it
    // (the caller then rolls back); inTransaction() is false when the engine gave the
    // transaction up by itself.
    virtual void beginWrite() = 0;
    virtual bool inTransaction() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;

    // Closes the file; DatabaseError (the connection stays usable) when the engine refuses.
    virtual void close() = 0;

    // The SQLite engine's own connection, for tests that make it fail on purpose; nullptr for
    // every other engine.
    virtual sqlite3* sqliteHandle() const { return nullptr; }
    // Whether the SQLite engine reads the file's text as UTF-8 (its encoding, read at open);
    // false for every other engine.
    virtual bool storesUtf8Text() const { return false; }
};

// What a file's first bytes say it is.
enum class FileFormat { Unknown, Sqlite, Jet3, Jet4, Ace };

// How long a statement waits for a lock another connection holds before it fails, in every
// engine: a short write by the scanner's software makes us wait, not fail.
inline constexpr int kStoreBusyTimeoutMs = 5000;

struct StoreOptions {
    bool exclusive = false;
    bool readOnly = false;
    std::u16string password; // the connect text's "pwd"; an engine without passwords ignores it
};

// Opens path, whose format the caller read, with the engine that serves it. DatabaseError when
// no engine of the build can open it.
using StoreOpener = std::function<std::unique_ptr<StoreConnection>(
    FileFormat format, std::u16string_view path, const StoreOptions& options)>;

} // namespace kestrel
