// The contract suite against the ODBC engine: SQLite files reached through the driver manager
// (unixODBC natively, Wine's odbc32 forwarding to it in the Windows build) and the SQLite ODBC
// driver standing in for the Access driver; plain sqlite3 is the second connection.
#include "contract_engine.h"
#include "sqlite_file.h"
#include "standin_opener.h"

#include "db/scanner_store.h"
#include "db/utf8_text.h"

namespace kestrel::contract {

const ContractEngine& contractEngine() {
    static const ContractEngine engine{.name = "odbc",
                                       .opener =
                                           odbcStandInOpener(fromUtf8(KESTREL_ODBC_STANDIN_DRIVER)),
                                       .makeFixture = makeSqliteFixture,
                                       .connect = connectSqliteFile,
                                       .folder = fromUtf8(KESTREL_CONTRACT_FOLDER),
                                       .rechecksRows = true,
                                       .refuseDeleteOf = refuseSqliteDeleteOf};
    return engine;
}

} // namespace kestrel::contract
