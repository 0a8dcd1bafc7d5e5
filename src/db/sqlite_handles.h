#pragma once
// RAII owners for the SQLite C API: a connection is closed and a statement finalized when its
// owner goes, on every way out of a function, a thrown DatabaseError included.
#include <memory>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kestrel {

struct ConnectionCloser {
    // Closes the connection. Uses the variant of close that cannot fail: a connection that still
    // has statements is closed once they are finalized.
    void operator()(sqlite3* db) const noexcept;
};

struct StatementFinalizer {
    // Finalizes the statement; never fails.
    void operator()(sqlite3_stmt* statement) const noexcept;
};

using ConnectionPtr = std::unique_ptr<sqlite3, ConnectionCloser>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Raises DatabaseError carrying the connection's last extended result code and error text.
[[noreturn]] void throwEngineError(sqlite3* db);
// Raises DatabaseError carrying code and the engine's text for it (sqlite3_errstr).
[[noreturn]] void throwEngineCode(int code);

// Compiles one statement of SQL text. persistent asks the engine to keep it for many runs (the
// record sets' cached reads). DatabaseError with the engine text when it does not compile.
StatementPtr prepareStatement(sqlite3* db, std::u16string_view sql, bool persistent = false);

// Runs SQL text that returns no rows of interest (pragmas, BEGIN, COMMIT, CREATE ...).
// DatabaseError with the engine text on failure.
void executeSql(sqlite3* db, const char* sql);

// Resets a statement when it leaves scope, so that a statement read to its first row does
// not keep a read lock on the file between calls (another connection could not write).
class StatementReset {
  public:
    explicit StatementReset(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementReset();
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

  private:
    sqlite3_stmt* statement_;
};

} // namespace kestrel
