#pragma once
// Reads one column of a table's rows in rowid order through one stepping statement: reading
// the next key costs a step instead of a fresh lookup. The statement stays active between
// reads, which keeps a read lock, so a record set uses this only inside a read snapshot (the
// snapshot holds that lock anyway) and releases it when the snapshot ends.
#include "db/field_value.h"
#include "db/sqlite_handles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class RowCursor {
  public:
    // The value of column in the row with rowid key; nullopt when the table has no such row.
    // DatabaseError with the engine's text when the read cannot be compiled or run.
    // storedAsUtf8 as for columnValue.
    std::optional<FieldValue> read(sqlite3* db, std::u16string_view quotedTable,
                                   std::u16string_view column, std::int64_t key, bool storedAsUtf8);
    // Whether the row with rowid key exists, answered by the statement of the last read (so a
    // scan's check costs the step its read would take anyway); nullopt before any read.
    std::optional<bool> exists(sqlite3* db, std::int64_t key);
    // Ends the statement's run (its read lock); the compiled statement is kept for reuse.
    void release();
    // Finalizes the statement.
    void clear();

  private:
    bool locate(sqlite3* db, std::int64_t key);
    bool seek(sqlite3* db, std::int64_t key);
    bool step(sqlite3* db);

    std::u16string column_;
    StatementPtr statement_;
    bool onRow_ = false;
    std::int64_t rowid_ = 0;
};

} // namespace kestrel
