#pragma once
// What the ODBC engine asks of a driver's cursor over one table, in terms of bookmarks: the
// bookmarks of every row, values read by bookmark, and changes made on the row the cursor was
// positioned on. The bookkeeping above it (KeysetRows) sees nothing else, so it can be tested
// against a cursor kept in memory. Every failure raises DatabaseError.
#include "db/field_value.h"
#include "db/store_engine.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

using Bookmark = std::vector<std::uint8_t>;

class BookmarkCursor {
  public:
    virtual ~BookmarkCursor() = default;

    // The table's columns, in the cursor's order.
    virtual const std::vector<std::u16string>& columns() const = 0;
    // The bookmark of every row, in the driver's order: the keyset the set holds.
    virtual std::vector<Bookmark> bookmarks() = 0;

    // Reads, which inside a read snapshot (reading) may share one fetch per row.
    virtual bool exists(const Bookmark& bookmark, bool reading) = 0;
    // The value of column (an index into columns()); nullopt when the row is gone.
    virtual std::optional<FieldValue> value(const Bookmark& bookmark, std::size_t column,
                                            bool reading) = 0;
    // The read snapshot has ended: give back whatever keeps it alive.
    virtual void release() = 0;

    // Positions the cursor on the row for a change, fetching it afresh; false when it is gone.
    virtual bool standOn(const Bookmark& bookmark) = 0;
    // The bookmark read back from the positioned row, and its values as the file holds them.
    virtual Bookmark positionedBookmark() = 0;
    virtual std::optional<FieldValue> positionedValue(std::size_t column) = 0;
    virtual void deletePositioned() = 0;
    // Changes these columns of the positioned row.
    virtual void updatePositioned(const ColumnValues& values) = 0;

    // Adds a row with these columns and returns its bookmark.
    virtual Bookmark add(const ColumnValues& values) = 0;
};

} // namespace kestrel
