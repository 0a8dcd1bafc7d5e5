#pragma once
// The database object: one connection to the scanner's database file. Opened read-write and
// shared, never created; closing it first closes every record set still open on it.
//
// The connection is used by one thread at a time (the program's windows all run on one), so it
// is opened without a mutex of its own: every engine call saves a lock and an unlock.
//
// SQLite has no file password. The connect text (";pwd=...") is parsed and its password is
// accepted and kept, so that callers pass the connect text the file is opened with, but the
// engine does not use it.
#include "db/sqlite_handles.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace kestrel {

class Recordset;

class Database {
  public:
    // How long a statement waits for a lock another connection holds before it fails: a short
    // write by the scanner's software makes us wait, not fail.
    static constexpr int kBusyTimeoutMs = 5000;

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the existing file at path. A missing file, a file that is not a database, a file
    // held by another writer past the busy time-out: DatabaseError. Never creates a file.
    // Exclusive and read-only are honoured; the connect text must be empty or ";key=value..."
    //
    // The schema is read at once, so a file that is not a database fails here and not at the
    // first record set; a database without a single table is not the scanner's either and is
    // refused the same way. exclusive=true holds the file's lock until Close: read-write, no
    // other connection can read or write; read-only, none can write. Open on an open object
    // raises DatabaseError and leaves the open connection as it was.
    void Open(std::u16string_view path, bool exclusive, bool readOnly,
              std::u16string_view connect);
    // Closes every open record set on this database, then the file. Closing a closed object
    // does nothing. DatabaseError (the object stays open) if the engine refuses to close.
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // The password of the last successful Open's connect text (see the note above).
    const std::u16string& password() const { return password_; }
    // Whether the file keeps its text as UTF-8 (its encoding is fixed when it is created).
    bool storesUtf8Text() const { return storesUtf8_; }

    // For the record sets of this database.
    sqlite3* handle() const { return handle_.get(); }
    void attach(Recordset* set);
    void detach(Recordset* set);

    // The read snapshot (see ReadSnapshot): nested calls count; only the outermost pair opens
    // and ends the read transaction. A write through a record set ends it early
    // (endReadSnapshot), so that no write ever waits behind our own read lock.
    void beginReadSnapshot();
    void finishReadSnapshot();
    void endReadSnapshot();
    // Whether this object holds a read transaction of its own for a snapshot right now.
    bool inReadSnapshot() const { return snapshotOpen_; }

  private:
    ConnectionPtr handle_;
    std::u16string password_;
    std::vector<Recordset*> openSets_;
    bool storesUtf8_ = false;
    int snapshotDepth_ = 0;
    bool snapshotOpen_ = false; // this object began the transaction and has not ended it
};

} // namespace kestrel
