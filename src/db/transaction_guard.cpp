// A write transaction that rolls back unless committed, so a failure half-way leaves the file as it
// was before BEGIN (transaction_guard.h).
#include "db/transaction_guard.h"

#include "db/sqlite_handles.h"

#include <sqlite3.h>

namespace kestrel {

TransactionGuard::TransactionGuard(sqlite3* db) : db_(db) {
    executeSql(db_, "BEGIN IMMEDIATE");
}

TransactionGuard::~TransactionGuard() {
    if (!committed_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void TransactionGuard::commit() {
    executeSql(db_, "COMMIT");
    committed_ = true;
}

} // namespace kestrel
