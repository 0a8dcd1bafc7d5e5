// The ODBC engine's bookkeeping of one table's rows by bookmark (keyset_rows.h).
#include "odbc/keyset_rows.h"

#include "db/database_error.h"
#include "odbc/ascii_case.h"
#include "odbc/odbc_errors.h"

#include <algorithm>
#include <cassert>

namespace kestrel {

namespace {

// The error for a row that is not the one its key names; it is thrown before any delete or update
// is sent, so nothing in the file has changed.
DatabaseError rowChanged() {
    return DatabaseError(kRowChanged, u"the row was changed or deleted by another program");
}

} // namespace

// Calling this again re-fetches every bookmark and empties every seen value. Keys are plain
// indexes: three bookmarks give keys 0, 1 and 2.
std::vector<std::int64_t> KeysetRows::keys() {
    bookmarks_ = cursor_->bookmarks();
    // One empty slot per column of every row, e.g. 3 rows of 4 columns give 12 slots.
    seen_.assign(bookmarks_.size() * cursor_->columns().size(), std::nullopt);
    std::vector<std::int64_t> keys(bookmarks_.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<std::int64_t>(i);
    return keys;
}

std::size_t KeysetRows::columnIndex(std::u16string_view column) const {
    const std::vector<std::u16string>& columns = cursor_->columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (equalIgnoringAsciiCase(columns[i], column))
            return i;
    }
    // Through odbcFailure, SQLSTATE 42S22 maps to kMissingSchema.
    throw odbcFailure(u"42S22", 0, u"no such column: " + std::u16string(column));
}

const Bookmark& KeysetRows::bookmark(std::int64_t key) const {
    assert(key >= 0 && static_cast<std::size_t>(key) < bookmarks_.size());
    return bookmarks_[static_cast<std::size_t>(key)];
}

std::optional<FieldValue>& KeysetRows::seen(std::int64_t key, std::size_t column) {
    const std::size_t width = cursor_->columns().size();
    assert(column < width && static_cast<std::size_t>(key) < bookmarks_.size());
    // A row's slots lie together: with 4 columns, key 2 and column 1 is slot 2*4+1 = 9.
    return seen_[static_cast<std::size_t>(key) * width + column];
}

void KeysetRows::forgetRow(std::int64_t key) {
    for (std::size_t column = 0; column < cursor_->columns().size(); ++column)
        seen(key, column).reset();
}

std::optional<FieldValue> KeysetRows::read(std::int64_t key, std::u16string_view column) {
    const std::size_t index = columnIndex(column);
    // reading_ is read at each call, so the same rows switch between snapshot and fresh look-ups
    // as the connection's flag changes.
    std::optional<FieldValue> value = cursor_->value(bookmark(key), index, reading_);
    // Only a value actually read is recorded, so checkPositioned compares nothing for a row whose
    // columns were never read.
    if (value)
        seen(key, index) = *value;
    return value;
}

bool KeysetRows::exists(std::int64_t key) {
    return cursor_->exists(bookmark(key), reading_);
}

void KeysetRows::checkPositioned(std::int64_t key) {
    // The cursor must both stand on the bookmark and report that same bookmark back; landing on
    // any other row counts as a change.
    if (!cursor_->standOn(bookmark(key)) || cursor_->positionedBookmark() != bookmark(key))
        throw rowChanged();
    for (std::size_t column = 0; column < cursor_->columns().size(); ++column) {
        const std::optional<FieldValue>& value = seen(key, column);
        // A column never read since the set opened is not compared, so another program may change
        // it freely.
        if (!value)
            continue;
        const std::optional<FieldValue> now = cursor_->positionedValue(column);
        if (!now || *now != *value)
            throw rowChanged();
    }
}

// A row already gone (deleted by another program) needs no delete: it is gone either way.
void KeysetRows::remove(std::int64_t key) {
    // false asks the cursor to look the row up afresh rather than through a read snapshot.
    if (!cursor_->exists(bookmark(key), false)) {
        forgetRow(key);
        return;
    }
    checkPositioned(key);
    cursor_->deletePositioned();
    // The slots are cleared after the delete, so a later check of this key compares nothing.
    forgetRow(key);
}

void KeysetRows::update(std::int64_t key, const ColumnValues& values) {
    if (values.empty())
        return;
    // Every name is checked before the row is touched, so an unknown column throws with nothing
    // written.
    for (const auto& entry : values)
        (void)columnIndex(entry.first);
    // A row gone gives kRowDeleted here; a row still present but changed gives kRowChanged from
    // checkPositioned.
    if (!cursor_->exists(bookmark(key), false))
        throw DatabaseError(kRowDeleted, u"the current row no longer exists");
    checkPositioned(key);
    cursor_->updatePositioned(values);
    // What the set wrote is what it has now read of the row.
    for (const auto& entry : values)
        seen(key, columnIndex(entry.first)) = FieldValue{entry.second};
}

std::int64_t KeysetRows::insert(const ColumnValues& values) {
    // Names are checked first so an unknown column adds no row.
    for (const auto& entry : values)
        (void)columnIndex(entry.first);
    bookmarks_.push_back(cursor_->add(values));
    // The new row gets its own empty slots, keeping seen_ at bookmarks times columns; its key is
    // the index of the bookmark just pushed.
    seen_.resize(seen_.size() + cursor_->columns().size());
    return static_cast<std::int64_t>(bookmarks_.size() - 1);
}

} // namespace kestrel
