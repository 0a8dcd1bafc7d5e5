#pragma once
// A keyset-driven cursor with variable-length bookmarks, as the Access driver offers it: rows
// fetched by bookmark with their current values (another program's changes seen, its deletes
// flagged), deleted and updated where it stands (SQLSetPos), added through it (the driver
// hands back the new row's bookmark).
#include "odbc/bookmark_cursor.h"
#include "odbc/odbc_handles.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class KeysetCursor final : public BookmarkCursor {
  public:
    // Runs select (whose first hiddenColumns columns are not the table's) on connection.
    KeysetCursor(SQLHDBC connection, const std::u16string& select, int hiddenColumns,
                 std::vector<std::u16string> columns);

    const std::vector<std::u16string>& columns() const override { return columns_; }
    std::vector<Bookmark> bookmarks() override;
    bool exists(const Bookmark& bookmark, bool reading) override;
    std::optional<FieldValue> value(const Bookmark& bookmark, std::size_t column,
                                    bool reading) override;
    void release() override { positioned_.reset(); }
    bool standOn(const Bookmark& bookmark) override { return fetch(bookmark); }
    Bookmark positionedBookmark() override;
    std::optional<FieldValue> positionedValue(std::size_t column) override;
    void deletePositioned() override;
    void updatePositioned(const ColumnValues& values) override;
    Bookmark add(const ColumnValues& values) override;

  private:
    struct BoundText {
        std::u16string text;
        SQLLEN indicator = 0;
    };
    bool fetch(const Bookmark& bookmark);
    FieldValue fetchedValue(std::size_t column);
    void bindChanges(std::vector<BoundText>& bound, const ColumnValues& values);
    void bindBookmark();
    Bookmark boundBookmark() const;
    void unbindAll();
    SQLRETURN withBindings(const std::function<SQLRETURN()>& call);
    SQLUSMALLINT cursorColumn(std::size_t column) const {
        return static_cast<SQLUSMALLINT>(column + 1 + static_cast<std::size_t>(hidden_));
    }

    OdbcStatement statement_;
    int hidden_;
    std::vector<std::u16string> columns_;
    SQLUSMALLINT rowStatus_ = SQL_ROW_SUCCESS;
    // Where a fetch or an add that binds the bookmark column puts it; lives as long as the
    // statement, so no driver can write into a buffer that is gone.
    Bookmark bookmarkBuffer_;
    SQLLEN bookmarkLength_ = 0;
    // The row the cursor stands on, and what has been read of it since that fetch (a column
    // gives its data once per fetch).
    std::optional<Bookmark> positioned_;
    std::map<std::size_t, FieldValue> fetched_;
};

} // namespace kestrel
