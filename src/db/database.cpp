// The database object: one connection, opened by the engine the file's format asks for.
#include "db/database.h"

#include "db/connect_text.h"
#include "db/database_error.h"
#include "db/file_format.h"
#include "db/recordset.h"
#include "db/sqlite_store.h"

#include <algorithm>

namespace kestrel {

Database::Database() : opener_(openEmbeddedStore) {}

Database::~Database() {
    try {
        Close();
    } catch (const DatabaseError&) {
        // Nothing can report it here; the connection's owner closes it regardless.
    }
}

// The connect text is checked first, then the file's format, then the engine opens it; on
// any failure the object stays closed.
void Database::Open(std::u16string_view path, bool exclusive, bool readOnly,
                    std::u16string_view connect) {
    if (connection_ != nullptr)
        throw DatabaseError(kStoreMisuse, u"database is already open");
    ConnectText parsed = parseConnectText(connect);
    const FileFormat format = readFileFormat(path);
    StoreOptions options{exclusive, readOnly, parsed.password};
    connection_ = opener_(format, path, options);
    password_ = std::move(parsed.password);
}

// Closes the record sets first (they let go of their statements, which the engine needs
// before it lets the connection go), then the connection. If the engine still refuses, the
// error is raised and the object stays open.
void Database::Close() {
    if (connection_ == nullptr)
        return;
    const std::vector<Recordset*> sets = openSets_;
    for (Recordset* set : sets)
        set->Close();
    endReadSnapshot();
    connection_->close();
    connection_.reset();
    password_.clear();
}

bool Database::storesUtf8Text() const {
    return connection_ != nullptr && connection_->storesUtf8Text();
}

sqlite3* Database::handle() const {
    return connection_ != nullptr ? connection_->sqliteHandle() : nullptr;
}

void Database::attach(Recordset* set) {
    if (std::find(openSets_.begin(), openSets_.end(), set) == openSets_.end())
        openSets_.push_back(set);
}

void Database::detach(Recordset* set) {
    openSets_.erase(std::remove(openSets_.begin(), openSets_.end(), set), openSets_.end());
}

// A failed begin leaves the reads as they were, one transaction each.
void Database::beginReadSnapshot() {
    if (snapshotDepth_++ > 0 || connection_ == nullptr)
        return;
    snapshotOpen_ = connection_->beginRead();
}

void Database::finishReadSnapshot() {
    if (snapshotDepth_ > 0 && --snapshotDepth_ == 0)
        endReadSnapshot();
}

void Database::endReadSnapshot() {
    if (!snapshotOpen_)
        return;
    snapshotOpen_ = false;
    for (Recordset* set : openSets_)
        set->releaseReads();
    connection_->endRead();
}

} // namespace kestrel
