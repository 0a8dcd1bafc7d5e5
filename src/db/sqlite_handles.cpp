#include "db/sqlite_handles.h"

#include "db/database_error.h"

#include <sqlite3.h>

namespace kestrel {

void ConnectionCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

void StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

/*
** Raises DatabaseError with the text of the connection's last failure. A null connection
** (the engine could not even allocate one) reports the engine's out-of-memory text.
*/
void throwEngineError(sqlite3* db) {
    if (db == nullptr)
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
}

/*
** Compiles the first statement of sql on db and returns its owner. Text after the first
** statement is an error: every caller passes exactly one statement, and silently dropping
** the rest would hide a fault. DatabaseError with the engine text on failure.
*/
StatementPtr prepareStatement(sqlite3* db, const QString& sql, bool persistent) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0u;
    const int rc =
        sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()), flags, &raw, &tail);
    StatementPtr statement(raw);
    if (rc != SQLITE_OK)
        throwEngineError(db);
    if (statement == nullptr || (tail != nullptr && QByteArray(tail).trimmed().size() > 0))
        throw DatabaseError(QStringLiteral("expected exactly one SQL statement"));
    return statement;
}

/*
** Runs sql (one or more statements) on db and discards any rows. DatabaseError with the
** engine text on failure.
*/
void executeSql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw DatabaseError(text);
    }
}

StatementReset::~StatementReset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

} // namespace kestrel
