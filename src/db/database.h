#pragma once
// The database object: one connection to the scanner's database file. Opened read-write and
// shared, never created; closing it first closes every record set still open on it.
//
// The file's first bytes choose the engine that opens it (see file_format.h), never its name:
// a SQLite file opens with the SQLite engine; a Jet file only in a build that has an engine
// for it (the Windows build's ODBC engine). Every build can open SQLite files.
#include "db/store_engine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace kestrel {

class Recordset;

class Database {
  public:
    // How long a statement waits for a lock another connection holds before it fails.
    static constexpr int kBusyTimeoutMs = kStoreBusyTimeoutMs;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The engines this object opens files with (the build's own by default: SQLite only).
    // A build with more engines sets its opener once at start-up, before the first Open.
    void setStoreOpener(StoreOpener opener) { opener_ = std::move(opener); }

    // Opens the existing file at path. A missing file, a file that is not a database (of a
    // format this build opens), a file held by another writer past the busy time-out:
    // DatabaseError. Never creates a file. Exclusive and read-only are honoured; the connect
    // text must be empty or ";key=value..." and its "pwd" is the file's password.
    //
    // The schema is read at once, so a file that is not a database fails here and not at the
    // first record set. exclusive=true holds the file's lock until Close. Open on an open
    // object raises DatabaseError and leaves the open connection as it was.
    void Open(std::u16string_view path, bool exclusive, bool readOnly, std::u16string_view connect);
    // Closes every open record set on this database, then the file. Closing a closed object
    // does nothing. DatabaseError (the object stays open) if the engine refuses to close.
    void Close();
    bool IsOpen() const { return connection_ != nullptr; }

    // The password of the last successful Open's connect text.
    const std::u16string& password() const { return password_; }
    // Whether the SQLite engine reads the open file's text as UTF-8 (the file's encoding).
    bool storesUtf8Text() const;

    // For the record sets of this database.
    StoreConnection& connection() const { return *connection_; }
    void attach(Recordset* set);
    void detach(Recordset* set);
    // The SQLite engine's connection, for tests that make it fail on purpose; nullptr when
    // closed or on another engine.
    sqlite3* handle() const;

    // The read snapshot (see ReadSnapshot): nested calls count; only the outermost pair opens
    // and ends the read transaction. A write through a record set ends it early
    // (endReadSnapshot), so that no write ever waits behind our own read lock.
    void beginReadSnapshot();
    void finishReadSnapshot();
    void endReadSnapshot();
    // Whether this object holds a read transaction of its own for a snapshot right now.
    bool inReadSnapshot() const { return snapshotOpen_; }

  private:
    StoreOpener opener_;
    std::unique_ptr<StoreConnection> connection_;
    std::u16string password_;
    std::vector<Recordset*> openSets_;
    int snapshotDepth_ = 0;
    bool snapshotOpen_ = false; // this object began the transaction and has not ended it
};

} // namespace kestrel
