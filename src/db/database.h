#pragma once
// The database object: one connection to the scanner's database file. Opened read-write and
// shared, never created; closing it first closes every record set still open on it.
//
// SQLite has no file password. The connect text (";pwd=...") is parsed and its password is
// accepted and kept, so that callers pass it as the scanner's software does, but the engine
// does not use it.
#include <QString>
#include <vector>

struct sqlite3;

namespace kestrel {

class Recordset;

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the existing file at path. A missing file, a file that is not a database, a file
    // held by another writer past the busy time-out: DatabaseError. Never creates a file.
    // Exclusive and read-only are honoured; the connect text must be empty or ";key=value..."
    void Open(const QString& path, bool exclusive, bool readOnly, const QString& connect);
    // Closes every open record set on this database, then the file.
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // For the record sets of this database.
    sqlite3* handle() const { return handle_; }
    void attach(Recordset* set);
    void detach(Recordset* set);

private:
    sqlite3* handle_ = nullptr;
    std::vector<Recordset*> openSets_;
};

} // namespace kestrel
