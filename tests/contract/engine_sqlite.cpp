// The contract suite against the SQLite engine: the product's own opener on a SQLite file.
#include "contract_engine.h"
#include "sqlite_file.h"

#include "db/scanner_store.h"
#include "db/sqlite_store.h"
#include "db/utf8_text.h"

namespace kestrel::contract {

const ContractEngine& contractEngine() {
    static const ContractEngine engine{.name = "sqlite",
                                       .opener = openEmbeddedStore,
                                       .makeFixture = makeSqliteFixture,
                                       .connect = connectSqliteFile,
                                       .folder = fromUtf8(KESTREL_CONTRACT_FOLDER),
                                       .rechecksRows = false,
                                       .refuseDeleteOf = refuseSqliteDeleteOf};
    return engine;
}

} // namespace kestrel::contract
