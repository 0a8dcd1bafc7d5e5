// The ODBC stand-in opener of the tests (standin_opener.h).
#include "standin_opener.h"

#include "db/database_error.h"
#include "odbc/odbc_store.h"

namespace kestrel::contract {

StoreOpener odbcStandInOpener(std::u16string driverName,
                              std::function<std::u16string(std::u16string_view)> toDriverPath) {
    // The driver name and the path mapping are moved into the opener and used again on every open.
    return [driverName = std::move(driverName), toDriverPath = std::move(toDriverPath)](
               FileFormat format, std::u16string_view path, const StoreOptions& options) {
        // Anything but SQLite is refused before any ODBC call is made.
        if (format != FileFormat::Sqlite)
            throw DatabaseError(kFormatNotSupported, u"not a file the stand-in driver opens");
        // An empty toDriverPath passes the path through unchanged.
        const std::u16string driverPath = toDriverPath ? toDriverPath(path) : std::u16string(path);
        return openOdbcStore(driverPath, options,
                             OdbcDriver{driverName, OdbcDialect::SqliteStandIn});
    };
}

} // namespace kestrel::contract
