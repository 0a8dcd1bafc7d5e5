#pragma once
// Everything in which the SQLite ODBC driver, the tests' stand-in, behaves differently from the
// Access driver the engine is written for, in one place:
//   - it names the file with "Database=", not "DBQ=";
//   - asked for a keyset cursor it gives a static one, which never sees another program's
//     changes, so current values are looked up by rowid instead of read from the cursor;
//   - its positioned changes need the rowid in the select list (the first column here);
//   - its bookmarks are rowids (so the keys come from a plain select of the rowids, and its
//     slow static cursor, which copies every value when it runs, runs only for a positioned
//     delete), and a bulk add does not return a usable one, so a row is added
//     by a parameterised INSERT and its bookmark is the new rowid; the static cursor then runs
//     again, so that it holds the new row for a later positioned delete;
//   - a positioned update needs every column bound, refuses SQL_COLUMN_IGNORE, and under
//     unixODBC receives bound wide text as empty text, so the row (after the same check that
//     the cursor stands on it) is updated by a parameterised UPDATE ... WHERE rowid=?;
//   - it waits for another program's lock only when given a time-out, and copies a whole
//     result when a statement runs unless told to step (StepAPI).
#include "odbc/odbc_api.h"
#include "odbc/odbc_store.h"

#include <string>
#include <string_view>

namespace kestrel {

// The connection text for path through driver, the password, exclusive and read-only.
std::u16string odbcConnectionText(const OdbcDriver& driver, std::u16string_view path,
                                  const StoreOptions& options);

// The statement the set's cursor runs over quotedTable, and how many leading columns of it are
// the dialect's own (not the table's).
std::u16string odbcSelectAll(OdbcDialect dialect, std::u16string_view quotedTable);
int odbcHiddenColumns(OdbcDialect dialect);

// Whether the driver's bookmarks are the rows' rowids: the keys are then read by a plain
// select of the rowids, and the cursor runs only for a positioned change.
bool odbcBookmarksAreRowids(OdbcDialect dialect);

// Whether the cursor sees current values (a keyset cursor does), or each value must be looked
// up afresh by its rowid bookmark.
bool odbcCursorSeesChanges(OdbcDialect dialect);
// Whether rows are added through the cursor (returning their bookmark), or by an INSERT whose
// new rowid is the bookmark.
bool odbcAddsThroughCursor(OdbcDialect dialect);

// Whether a row is updated through the cursor (SQLSetPos on the positioned row, only the
// changed columns bound), or by an UPDATE of its rowid.
bool odbcUpdatesThroughCursor(OdbcDialect dialect);

// An identifier in brackets, the form both drivers accept: [USER], [用户名]. A closing bracket
// inside the name is doubled.
std::u16string bracketIdentifier(std::u16string_view name);

} // namespace kestrel
