// RAII owners for the SQLite C API (sqlite_handles.h).
#include "db/sqlite_handles.h"

#include "db/database_error.h"
#include "db/utf8_text.h"

#include <sqlite3.h>
#include <utility>

namespace kestrel {

void ConnectionCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

void StatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept {
    sqlite3_finalize(statement);
}

// Raises DatabaseError with the text of the connection's last failure. A null connection
// (the engine could not even allocate one) reports the engine's out-of-memory text.
void throwEngineError(sqlite3* db) {
    if (db == nullptr)
        throwEngineCode(SQLITE_NOMEM);
    throw DatabaseError(sqlite3_extended_errcode(db), fromUtf8(sqlite3_errmsg(db)));
}

void throwEngineCode(int code) {
    throw DatabaseError(code, fromUtf8(sqlite3_errstr(code)));
}

// Compiles the first statement of sql on db and returns its owner. Text after the first
// statement is an error: every caller passes exactly one statement, and silently dropping
// the rest would hide a fault. DatabaseError with the engine text on failure.
StatementPtr prepareStatement(sqlite3* db, std::u16string_view sql, bool persistent) {
    sqlite3_stmt* raw = nullptr;
    const void* tail = nullptr;
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0u;
    const int rc =
        sqlite3_prepare16_v3(db, sql.data(), static_cast<int>(sql.size() * 2), flags, &raw, &tail);
    StatementPtr statement(raw);
    if (rc != SQLITE_OK)
        throwEngineError(db);
    const auto* rest = static_cast<const char16_t*>(tail);
    const char16_t* end = sql.data() + sql.size();
    bool onlyBlanks = true;
    for (const char16_t* c = rest; c != nullptr && c < end; ++c)
        onlyBlanks = onlyBlanks && (*c == u' ' || (*c >= u'\t' && *c <= u'\r'));
    if (statement == nullptr || !onlyBlanks)
        throw DatabaseError(kStoreMisuse, u"expected exactly one SQL statement");
    return statement;
}

// Runs sql (one or more statements) on db and discards any rows. DatabaseError with the
// engine text on failure.
void executeSql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::u16string text = fromUtf8(message != nullptr ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw DatabaseError(sqlite3_extended_errcode(db), std::move(text));
    }
}

StatementReset::~StatementReset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

} // namespace kestrel
