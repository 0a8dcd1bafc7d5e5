#pragma once
// A record set over "Select * from <table>", kept as a dynaset: the keys of the table's rows
// are read once at Open in the engine's order (rowid order for SQLite); every read fetches
// the current row by its key, so changes made meanwhile by another connection are seen. Rows
// added through the set go to its end; rows deleted through it are skipped by every move.
// The engine only finds, reads and changes rows by key (store_engine.h); these rules are
// written here once for every engine. Every failure raises DatabaseError.
#include "db/database_error.h"
#include "db/field_value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class Database;

class Recordset {
  public:
    // Binding only records the database; nothing is touched until Open.
    explicit Recordset(Database& database);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    static constexpr int dbOpenDynaset = 2;

    // Runs the statement; afterwards the first row is current when there is one.
    void Open(int type, std::u16string_view statement, int options);
    void Close();
    bool IsOpen() const;

    bool IsBOF() const; // true when the set holds no rows (or is before its first row)
    // The rows of the set not deleted through it nor found gone by a move; 0 when closed.
    std::int64_t liveRowCount() const;
    bool IsEOF() const; // true when the set holds no rows, or a move went past the last row
    // Moves skip rows deleted through this set and end a row being added or edited without
    // writing it. Moving on from past the last row (or back from before the first) raises.
    void MoveFirst();             // DatabaseError on a set without rows
    void MoveNext();              // past the last row IsEOF becomes true
    void Move(std::int32_t rows); // rows on (back when negative); beyond the end: IsEOF

    // The current row's value; DatabaseError without a current row or for an unknown column.
    FieldValue GetFieldValue(std::u16string_view column);
    // Sets a column of the row being added or edited; stored as text by Update.
    void SetFieldValue(std::u16string_view column, std::u16string_view text);
    void AddNew();
    void Edit();
    void Update();
    void Delete();

    // For DeleteBatch: between begin and commit the set's deletes share one write transaction.
    // commitDeleteBatch raises DatabaseError when a delete could not be made permanent (the
    // deletes before it are); endDeleteBatch does the same without raising.
    void beginDeleteBatch();
    void commitDeleteBatch();
    void endDeleteBatch() noexcept;
    // For Database: the snapshot its reads shared has ended.
    void releaseReads();

  private:
    struct State;
    struct DeletedRow;
    void requireOpen() const;
    // nullopt when every delete of the batch lasted, else the first failure.
    [[nodiscard]] std::optional<DatabaseError> settleDeletes();
    void skipRowsGoneElsewhere();

    Database& database_;
    std::unique_ptr<State> state_;
};

} // namespace kestrel
