#pragma once
// The SQLite engine behind the record sets: a connection to one SQLite file and the rows of its
// tables keyed by rowid, in rowid order (rows added later come after older ones).
//
// The connection is used by one thread at a time (the program's windows all run on one), so it
// is opened without a mutex of its own: every engine call saves a lock and an unlock.
//
// SQLite has no file password: the connect text's password is accepted and not used.
#include "db/store_engine.h"

#include <memory>
#include <string_view>

namespace kestrel {

// Opens the existing SQLite file at path, never creating one. The schema is read at once, so a
// file that is not a database (or has not a single table) fails here and not at the first
// record set. exclusive holds the file's lock until close: read-write, no other connection can
// read or write; read-only, none can write. DatabaseError with the engine's text on failure.
std::unique_ptr<StoreConnection> openSqliteStore(std::u16string_view path,
                                                 const StoreOptions& options);

// The engines every build has: SQLite files open, any other format is refused (DatabaseError).
std::unique_ptr<StoreConnection> openEmbeddedStore(FileFormat format, std::u16string_view path,
                                                   const StoreOptions& options);

} // namespace kestrel
