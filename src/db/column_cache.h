#pragma once
// The values of a table's short columns as a record set's open read them with the keys, so
// that a list fill does not read the table a second time. The engine answers a read from here
// only while the file is known to be as it was then (sqlite_store.cpp says how it knows); the
// values are kept here, by key, and nothing else.
//
// Only short values are kept: a column stops being kept at its first value (text or bytes)
// longer than kMaxValueBytes, and every column goes once the values held would pass
// kMaxHeldBytes. A table of users keeps its names, never its 1024-character templates.
#include "db/field_value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class ColumnCache {
  public:
    static constexpr std::size_t kMaxValueBytes = 256;
    static constexpr std::size_t kMaxHeldBytes = std::size_t{64} << 20;

    // Starts over with these columns (names as the table declares them) and no rows.
    void start(std::vector<std::u16string> columns);
    // Drops every value; empty() from then on.
    void clear();
    // Whether no value is held.
    bool empty() const { return columns_.empty(); }

    // Whether column index (of those start() named) is still kept.
    bool keeps(std::size_t index) const { return index < columns_.size() && columns_[index].kept; }
    // Appends the next row's key (keys come in ascending order); nothing once empty().
    void addKey(std::int64_t key) {
        if (!empty())
            keys_.push_back(key);
    }
    // Whether the current row's value of column index, storedBytes long in the file, is to be
    // added; a value too long drops the column instead.
    bool takes(std::size_t index, std::size_t storedBytes);
    // Appends the current row's value of column index; too many values held drop all.
    void addValue(std::size_t index, FieldValue value);
    // After the last row: keeps the values only when every kept column has one per key.
    void finish();

    // Whether key was one of the rows read.
    bool holds(std::int64_t key) const;
    // The value of column in the row with key; nullptr when it is not held (a column not kept
    // or not of the table, a key not read). Column names compare as the engine compares
    // identifiers: ASCII letters without regard to case.
    const FieldValue* find(std::int64_t key, std::u16string_view column) const;

  private:
    struct Column {
        std::u16string name;
        std::vector<FieldValue> values;
        bool kept = true;
    };
    // The position of key in keys_, or keys_.size(); the last position found is tried first,
    // as a list fill asks for the keys in order.
    std::size_t positionOf(std::int64_t key) const;
    void drop(std::size_t index);

    std::vector<std::int64_t> keys_;
    std::vector<Column> columns_;
    std::size_t heldBytes_ = 0;
    mutable std::size_t lastPosition_ = 0;
};

} // namespace kestrel
