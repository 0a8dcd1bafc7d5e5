#pragma once
// The ODBC engine behind the record sets: a database file reached through an ODBC driver,
// its rows addressed by the driver's bookmarks on a keyset-driven cursor. On Windows it opens
// the scanner's Jet (.mdb) file through the system's own Access driver; elsewhere it is built
// for its tests, against a stand-in driver.
#include "db/store_engine.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// How the driver behind a connection differs from the Access driver the engine is written
// for. Everything the stand-in driver of the tests does differently is decided by this one
// value, in odbc_dialect.h/.cpp.
enum class OdbcDialect {
    Access,        // the Jet or ACE Access driver: keyset cursor, variable-length bookmarks
    SqliteStandIn, // the SQLite ODBC driver standing in for it in tests
};

struct OdbcDriver {
    std::u16string name; // as the driver manager lists it, e.g. "Microsoft Access Driver (*.mdb)"
    OdbcDialect dialect = OdbcDialect::Access;
};

// The installed Access driver that opens files of format (Jet3/Jet4: one whose attributes name
// *.mdb; Ace: one that names *.accdb), found with SQLDrivers; nullopt when none is installed.
std::optional<OdbcDriver> findAccessDriver(FileFormat format);

// Opens the existing file at path through driver: DBQ, PWD (options.password), Exclusive and
// ReadOnly, never prompting. DatabaseError with a Chinese description and the driver's
// diagnostics (SQLSTATE, native code, text) on failure.
std::unique_ptr<StoreConnection>
openOdbcStore(std::u16string_view path, const StoreOptions& options, const OdbcDriver& driver);

// The engines of a build that has ODBC: SQLite files as every build opens them; Jet files
// through the installed Access driver; ACE files only when an ACE driver is installed.
std::unique_ptr<StoreConnection> openStoreWithOdbc(FileFormat format, std::u16string_view path,
                                                   const StoreOptions& options);

} // namespace kestrel
