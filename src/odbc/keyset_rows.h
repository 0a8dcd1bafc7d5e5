#pragma once
// The ODBC engine's rows of one table: the bookmarks fetched when the set opens are its keys (a
// key is the index of its bookmark), and every read and change goes to the row by bookmark.
// A positioned delete or update is made only after the row proves to be the one the set means:
// the bookmark read back from the positioned row is the one fetched by, and every value the
// set has read from that row since it opened is what the file holds now. Otherwise another
// program changed the row (or a driver lost its place): DatabaseError (kRowChanged), and
// nothing is changed.
#include "db/store_engine.h"
#include "odbc/bookmark_cursor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrel {

class KeysetRows final : public TableRows {
  public:
    // reading: whether the connection is inside a read snapshot right now.
    KeysetRows(std::unique_ptr<BookmarkCursor> cursor, const bool& reading)
        : cursor_(std::move(cursor)), reading_(reading) {}

    std::vector<std::int64_t> keys() override;
    std::optional<FieldValue> read(std::int64_t key, std::u16string_view column) override;
    bool exists(std::int64_t key) override;
    void requireColumn(std::u16string_view column) override { (void)columnIndex(column); }
    void remove(std::int64_t key) override;
    std::int64_t insert(const ColumnValues& values) override;
    void update(std::int64_t key, const ColumnValues& values) override;
    void releaseReads() override { cursor_->release(); }

  private:
    // The index of column among the cursor's columns; DatabaseError when the table lacks it.
    std::size_t columnIndex(std::u16string_view column) const;
    const Bookmark& bookmark(std::int64_t key) const;
    void checkPositioned(std::int64_t key);

    std::unique_ptr<BookmarkCursor> cursor_;
    const bool& reading_;
    std::vector<Bookmark> bookmarks_; // a key is an index here
    // What the set has read of each row since it opened: one slot per column of every row, the
    // row's slots together (a key's first slot is key * columns), empty until read. Flat, so a
    // read costs no allocation beyond the value's own.
    std::optional<FieldValue>& seen(std::int64_t key, std::size_t column);
    void forgetRow(std::int64_t key);
    std::vector<std::optional<FieldValue>> seen_;
};

} // namespace kestrel
