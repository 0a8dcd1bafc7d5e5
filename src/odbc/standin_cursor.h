#pragma once
// The cursor over the SQLite ODBC driver, which stands in for the Access driver in the tests.
// Everything in which that driver differs from the Access driver is here:
//   - its bookmarks are rowids (8 bytes), so the keys come from a plain select of the rowids;
//   - asked for a keyset cursor it gives a static one, which never sees another program's
//     changes and copies every value when it runs: values are looked up afresh by rowid (inside
//     a read snapshot, stepped through by one statement), and the static cursor runs only to
//     stand on a row for a positioned delete;
//   - its positioned changes need the rowid in the select list ("SELECT rowid, *");
//   - a positioned update needs every column bound, refuses SQL_COLUMN_IGNORE and, through
//     unixODBC, receives bound wide text as empty text: the row the cursor proved to stand on is
//     updated by a parameterised UPDATE ... WHERE rowid=? instead;
//   - a bulk add returns no usable bookmark: a row is added by a parameterised INSERT, its
//     bookmark is the new rowid, and the static cursor runs again when next needed.
// (Its connection text and page cache differ too: odbc_dialect.cpp.)
#include "odbc/bookmark_cursor.h"
#include "odbc/keyset_cursor.h"
#include "odbc/odbc_handles.h"
#include "odbc/odbc_row_stepper.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

class StandInCursor final : public BookmarkCursor {
  public:
    StandInCursor(SQLHDBC connection, std::u16string quotedTable);

    const std::vector<std::u16string>& columns() const override { return columns_; }
    std::vector<Bookmark> bookmarks() override;
    bool exists(const Bookmark& bookmark, bool reading) override;
    std::optional<FieldValue> value(const Bookmark& bookmark, std::size_t column,
                                    bool reading) override;
    void release() override { stepper_.release(); }
    bool standOn(const Bookmark& bookmark) override;
    Bookmark positionedBookmark() override { return keyset().positionedBookmark(); }
    std::optional<FieldValue> positionedValue(std::size_t column) override;
    void deletePositioned() override { keyset().deletePositioned(); }
    void updatePositioned(const ColumnValues& values) override;
    Bookmark add(const ColumnValues& values) override;

  private:
    KeysetCursor& keyset();
    // A column's value (or, with column SIZE_MAX, the row's existence) looked up by rowid.
    std::optional<FieldValue> lookUp(std::int64_t rowid, std::size_t column);

    SQLHDBC connection_;
    std::u16string quotedTable_;
    std::vector<std::u16string> columns_;
    std::unique_ptr<KeysetCursor> keyset_; // run on first use
    std::optional<std::int64_t> positioned_;
    std::map<std::size_t, OdbcStatement> lookUps_; // compiled once per column
    OdbcRowStepper stepper_;
};

} // namespace kestrel
