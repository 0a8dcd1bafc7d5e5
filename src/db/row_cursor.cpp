#include "db/row_cursor.h"

#include "db/database_error.h"
#include "db/sqlite_values.h"
#include "db/utf8_text.h"

#include <sqlite3.h>

namespace kestrel {

namespace {
// Rows stepped over before a fresh lookup is cheaper: a few rows added by another connection
// since the set was opened lie between its keys.
constexpr int kMaxSkippedRows = 8;
} // namespace

std::optional<FieldValue> RowCursor::read(sqlite3* db, std::u16string_view quotedTable,
                                          std::u16string_view column, std::int64_t key,
                                          bool storedAsUtf8) {
    if (statement_ == nullptr || column != column_) {
        clear();
        statement_ =
            prepareStatement(db,
                             u"SELECT rowid, " + quoteIdentifier(column) + u" FROM " +
                                 std::u16string(quotedTable) + u" WHERE rowid>=? ORDER BY rowid",
                             true);
        column_ = column;
    }
    if (!locate(db, key))
        return std::nullopt;
    return columnValue(statement_.get(), 1, storedAsUtf8);
}

std::optional<bool> RowCursor::exists(sqlite3* db, std::int64_t key) {
    if (statement_ == nullptr)
        return std::nullopt;
    return locate(db, key);
}

// Keys come in rowid order during a list fill, so the statement usually stands just before the
// wanted row: step to it. A key behind the statement, or far ahead, is looked up afresh.
bool RowCursor::locate(sqlite3* db, std::int64_t key) {
    if (onRow_ && rowid_ == key)
        return true;
    if (onRow_ && rowid_ < key) {
        for (int skipped = 0; onRow_ && rowid_ < key && skipped <= kMaxSkippedRows; ++skipped)
            step(db);
        if (onRow_ && rowid_ == key)
            return true;
        if (!onRow_ || rowid_ > key)
            return false;
    }
    return seek(db, key);
}

void RowCursor::release() {
    if (statement_ != nullptr)
        sqlite3_reset(statement_.get());
    onRow_ = false;
}

void RowCursor::clear() {
    statement_.reset();
    column_.clear();
    onRow_ = false;
}

// Runs the statement from key; true when it stands on the row with that key.
bool RowCursor::seek(sqlite3* db, std::int64_t key) {
    sqlite3_reset(statement_.get());
    sqlite3_bind_int64(statement_.get(), 1, key);
    return step(db) && rowid_ == key;
}

// One step; false past the last row. DatabaseError (statement reset) when the engine fails.
bool RowCursor::step(sqlite3* db) {
    const int rc = sqlite3_step(statement_.get());
    onRow_ = rc == SQLITE_ROW;
    if (onRow_) {
        rowid_ = sqlite3_column_int64(statement_.get(), 0);
        return true;
    }
    if (rc != SQLITE_DONE) {
        DatabaseError error(sqlite3_extended_errcode(db), fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(statement_.get());
        throw error;
    }
    return false;
}

} // namespace kestrel
