// The cursor over the SQLite ODBC driver standing in for the Access driver (standin_cursor.h).
#include "odbc/standin_cursor.h"

#include "db/database_error.h"
#include "db/row_change_sql.h"
#include "odbc/odbc_dialect.h"
#include "odbc/odbc_statements.h"
#include "odbc/odbc_text_reads.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace kestrel {

namespace {

// Reads the rowid back out of a bookmark made by bookmarkOfRowid: an 8-byte bookmark gives all its
// bytes, a shorter one fills only its first bytes and leaves the rest zero, and a longer one is
// cut to 8.
std::int64_t rowidOf(const Bookmark& bookmark) {
    std::int64_t rowid = 0;
    std::memcpy(&rowid, bookmark.data(), std::min(bookmark.size(), sizeof rowid));
    return rowid;
}

// The bookmark is the rowid's own 8 bytes in memory order, so rowidOf gives back the same number.
Bookmark bookmarkOfRowid(std::int64_t rowid) {
    Bookmark bookmark(sizeof rowid);
    std::memcpy(bookmark.data(), &rowid, sizeof rowid);
    return bookmark;
}

} // namespace

// quotedTable_ is declared before columns_, so describeColumns sees the moved-in table name, not
// the moved-from parameter; the column list is fixed from here on and is what every column index
// below refers to.
StandInCursor::StandInCursor(SQLHDBC connection, std::u16string quotedTable)
    : connection_(connection), quotedTable_(std::move(quotedTable)),
      columns_(describeColumns(connection, quotedTable_)) {}

// The static cursor is run only when a positioned operation needs it, and again after add drops
// it, so plain reads never run it.
KeysetCursor& StandInCursor::keyset() {
    if (keyset_ == nullptr)
        keyset_ = std::make_unique<KeysetCursor>(
            connection_, u"SELECT rowid, * FROM " + quotedTable_, 1, columns_);
    return *keyset_;
}

std::vector<Bookmark> StandInCursor::bookmarks() {
    OdbcStatement select = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_);
    // Fetched a block of rows at a time: one call per row would cost more than the rowid.
    constexpr SQLULEN kBlock = 512;
    std::array<std::int64_t, kBlock> rowids{};
    // Each SQLFetch writes here how many rows it filled: with 1300 rows the fetches fill 512, 512
    // and 276, and the next one returns SQL_NO_DATA.
    SQLULEN fetched = 0;
    checkOdbc(SQLSetStmtAttr(select.get(), SQL_ATTR_ROW_ARRAY_SIZE,
                             reinterpret_cast<SQLPOINTER>(kBlock), 0),
              SQL_HANDLE_STMT, select.get());
    checkOdbc(SQLSetStmtAttr(select.get(), SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0), SQL_HANDLE_STMT,
              select.get());
    std::u16string sql = u"SELECT rowid FROM " + quotedTable_ + u" ORDER BY rowid";
    checkOdbc(SQLExecDirectW(select.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT, select.get());
    checkOdbc(SQLBindCol(select.get(), 1, SQL_C_SBIGINT, rowids.data(), 0, nullptr),
              SQL_HANDLE_STMT, select.get());
    std::vector<Bookmark> all;
    SQLRETURN rc = SQL_SUCCESS;
    while (SQL_SUCCEEDED(rc = SQLFetch(select.get()))) {
        // std::min keeps the loop inside rowids should the driver report more rows than the block
        // holds.
        for (SQLULEN row = 0; row < std::min(fetched, kBlock); ++row)
            all.push_back(bookmarkOfRowid(rowids[row]));
    }
    // Only the end of the rows leaves the loop quietly; any other failing fetch is thrown with the
    // statement's diagnostics.
    if (rc != SQL_NO_DATA)
        throwOdbcError(SQL_HANDLE_STMT, select.get(), rc);
    return all;
}

// One prepared statement per column is kept in lookUps_ and reused for every rowid; the key
// SIZE_MAX holds the existence query, which selects the constant 1.
std::optional<FieldValue> StandInCursor::lookUp(std::int64_t rowid, std::size_t column) {
    auto found = lookUps_.find(column);
    if (found == lookUps_.end()) {
        OdbcStatement statement = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_);
        std::u16string sql =
            u"SELECT " +
            (column == SIZE_MAX ? std::u16string(u"1") : bracketIdentifier(columns_[column])) +
            u" FROM " + quotedTable_ + u" WHERE rowid=?";
        checkOdbc(SQLPrepareW(statement.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT,
                  statement.get());
        found = lookUps_.emplace(column, std::move(statement)).first;
    }
    SQLHSTMT statement = found->second.get();
    // The parameter is bound again on every call because it points at this call's own rowid
    // argument.
    SQLLEN rowidLength = 0;
    checkOdbc(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                               &rowid, 0, &rowidLength),
              SQL_HANDLE_STMT, statement);
    checkOdbc(SQLExecute(statement), SQL_HANDLE_STMT, statement);
    // Stays nullopt when no row has that rowid; a found row gives a value, for the existence query
    // the empty FieldValue, so callers can tell a missing row from a null column.
    std::optional<FieldValue> value;
    const SQLRETURN rc = SQLFetch(statement);
    if (SQL_SUCCEEDED(rc))
        value = column == SIZE_MAX ? FieldValue{} : readText(statement, 1);
    // Closed before any throw, so that the cached statement can be executed again on the next
    // call.
    SQLCloseCursor(statement);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throwOdbcError(SQL_HANDLE_STMT, statement, rc);
    return value;
}

bool StandInCursor::exists(const Bookmark& bookmark, bool reading) {
    // While reading, the stepper's snapshot answers first; when it has no answer, the row is
    // looked up on its own statement.
    if (reading) {
        if (const std::optional<bool> known = stepper_.exists(rowidOf(bookmark)))
            return *known;
    }
    return lookUp(rowidOf(bookmark), SIZE_MAX).has_value();
}

std::optional<FieldValue> StandInCursor::value(const Bookmark& bookmark, std::size_t column,
                                               bool reading) {
    if (reading)
        return stepper_.read(connection_, quotedTable_, bracketIdentifier(columns_[column]),
                             rowidOf(bookmark));
    return lookUp(rowidOf(bookmark), column);
}

bool StandInCursor::standOn(const Bookmark& bookmark) {
    // Cleared first so that a failed stand leaves no row for updatePositioned or positionedValue.
    positioned_.reset();
    if (!keyset().standOn(bookmark))
        return false;
    // The rowid is kept because positioned updates and reads go by rowid, not through the static
    // cursor.
    positioned_ = rowidOf(bookmark);
    return true;
}

// The static cursor holds the values it copied when it ran: the file's own are looked up.
std::optional<FieldValue> StandInCursor::positionedValue(std::size_t column) {
    if (!positioned_)
        return std::nullopt;
    return lookUp(*positioned_, column);
}

void StandInCursor::updatePositioned(const ColumnValues& values) {
    if (!positioned_)
        throw DatabaseError(kNoCurrentRow, u"the cursor stands on no row");
    runWithValues(connection_, updateRowSql(quotedTable_, values, bracketIdentifier), values,
                  *positioned_);
    // After an update the cursor stands on no row; another update needs standOn again.
    positioned_.reset();
}

Bookmark StandInCursor::add(const ColumnValues& values) {
    runWithValues(connection_, insertRowSql(quotedTable_, values, bracketIdentifier), values,
                  std::nullopt);
    OdbcStatement last = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_);
    // On the same connection this gives the rowid the INSERT just made.
    std::u16string sql = u"SELECT last_insert_rowid()";
    checkOdbc(SQLExecDirectW(last.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT, last.get());
    checkOdbc(SQLFetch(last.get()), SQL_HANDLE_STMT, last.get());
    std::int64_t rowid = 0;
    checkOdbc(SQLGetData(last.get(), 1, SQL_C_SBIGINT, &rowid, 0, nullptr), SQL_HANDLE_STMT,
              last.get());
    keyset_.reset(); // runs again when next needed, holding the new row
    // The static cursor the row was stood on is dropped, so no row stays positioned.
    positioned_.reset();
    return bookmarkOfRowid(rowid);
}

} // namespace kestrel
