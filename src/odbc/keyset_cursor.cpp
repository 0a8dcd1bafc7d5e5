// A keyset-driven cursor with bookmarks, as the Access driver offers it (keyset_cursor.h).
#include "odbc/keyset_cursor.h"

#include "odbc/ascii_case.h"
#include "odbc/odbc_errors.h"
#include "odbc/odbc_text_reads.h"

#include <algorithm>
#include <functional>

namespace kestrel {

namespace {
// Large enough for any driver's bookmark (the Access driver's are 4 bytes, the stand-in's 8).
constexpr std::size_t kBookmarkCapacity = 64;

} // namespace

KeysetCursor::KeysetCursor(SQLHDBC connection, const std::u16string& select, int hiddenColumns,
                           std::vector<std::u16string> columns)
    : statement_(allocateOdbcHandle<SQL_HANDLE_STMT>(connection)), hidden_(hiddenColumns),
      columns_(std::move(columns)), bookmarkBuffer_(kBookmarkCapacity) {
    SQLHSTMT statement = statement_.get();
    auto set = [&](SQLINTEGER attribute, SQLULEN value) {
        const SQLRETURN rc =
            SQLSetStmtAttr(statement, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
        checkOdbc(rc, SQL_HANDLE_STMT, statement); // "option value changed" is a success
    };
    set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN);
    set(SQL_ATTR_CONCURRENCY, SQL_CONCUR_VALUES);
    set(SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE);
    checkOdbc(SQLSetStmtAttr(statement, SQL_ATTR_ROW_STATUS_PTR, &rowStatus_, 0), SQL_HANDLE_STMT,
              statement);
    std::u16string text = select;
    checkOdbc(SQLExecDirectW(statement, odbcText(text), SQL_NTS), SQL_HANDLE_STMT, statement);
}

// Fetches every row once, keeping its bookmark: one pass, the bookmark column bound and
// nothing else read.
std::vector<Bookmark> KeysetCursor::bookmarks() {
    SQLHSTMT statement = statement_.get();
    std::vector<Bookmark> all;
    bindBookmark();
    SQLRETURN rc = SQL_SUCCESS;
    while (SQL_SUCCEEDED(rc = SQLFetchScroll(statement, SQL_FETCH_NEXT, 0)))
        all.push_back(boundBookmark());
    unbindAll();
    positioned_.reset();
    if (rc != SQL_NO_DATA)
        throwOdbcError(SQL_HANDLE_STMT, statement, rc);
    return all;
}

// Stands on the row of bookmark with its current values; false when it is gone.
bool KeysetCursor::fetch(const Bookmark& bookmark) {
    positioned_.reset();
    fetched_.clear();
    SQLHSTMT statement = statement_.get();
    Bookmark wanted = bookmark;
    checkOdbc(SQLSetStmtAttr(statement, SQL_ATTR_FETCH_BOOKMARK_PTR, wanted.data(), 0),
              SQL_HANDLE_STMT, statement);
    const SQLRETURN rc = SQLFetchScroll(statement, SQL_FETCH_BOOKMARK, 0);
    if (rc == SQL_NO_DATA)
        return false;
    checkOdbc(rc, SQL_HANDLE_STMT, statement);
    if (rowStatus_ == SQL_ROW_DELETED || rowStatus_ == SQL_ROW_NOROW)
        return false;
    positioned_ = bookmark;
    return true;
}

FieldValue KeysetCursor::fetchedValue(std::size_t column) {
    const auto found = fetched_.find(column);
    if (found != fetched_.end())
        return found->second;
    FieldValue value = readText(statement_.get(), cursorColumn(column));
    fetched_.emplace(column, value);
    return value;
}

// Inside a read snapshot a row is fetched once for its check and all its reads.
bool KeysetCursor::exists(const Bookmark& bookmark, bool reading) {
    if (reading && positioned_ == bookmark)
        return true;
    return fetch(bookmark);
}

std::optional<FieldValue> KeysetCursor::value(const Bookmark& bookmark, std::size_t column,
                                              bool reading) {
    if (!(reading && positioned_ == bookmark) && !fetch(bookmark))
        return std::nullopt;
    return fetchedValue(column);
}

Bookmark KeysetCursor::positionedBookmark() {
    Bookmark bookmark(kBookmarkCapacity);
    SQLLEN length = 0;
    checkOdbc(SQLGetData(statement_.get(), 0, SQL_C_VARBOOKMARK, bookmark.data(),
                         static_cast<SQLLEN>(bookmark.size()), &length),
              SQL_HANDLE_STMT, statement_.get());
    bookmark.resize(static_cast<std::size_t>(
        std::clamp<SQLLEN>(length, 0, static_cast<SQLLEN>(kBookmarkCapacity))));
    return bookmark;
}

std::optional<FieldValue> KeysetCursor::positionedValue(std::size_t column) {
    if (!positioned_)
        return std::nullopt;
    return fetchedValue(column);
}

void KeysetCursor::deletePositioned() {
    positioned_.reset();
    checkOdbc(SQLSetPos(statement_.get(), 1, SQL_DELETE, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT,
              statement_.get());
}

// Binds the changed columns to their new text and marks the others ignored, so that a column
// the program does not know (a counter the scanner's software keeps) is never written. bound
// must outlive the call that uses the bindings.
void KeysetCursor::bindChanges(std::vector<BoundText>& bound, const ColumnValues& values) {
    bound.assign(columns_.size(), BoundText{});
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        BoundText& slot = bound[i];
        const auto changed = std::find_if(values.begin(), values.end(), [&](const auto& entry) {
            return equalIgnoringAsciiCase(entry.first, columns_[i]);
        });
        if (changed != values.end()) {
            slot.text = changed->second;
            slot.indicator = SQL_NTS;
        } else {
            slot.indicator = SQL_COLUMN_IGNORE;
        }
        slot.text.push_back(u'\0');
        checkOdbc(SQLBindCol(statement_.get(), cursorColumn(i), SQL_C_WCHAR, odbcText(slot.text),
                             static_cast<SQLLEN>(slot.text.size() * sizeof(SQLWCHAR)),
                             &slot.indicator),
                  SQL_HANDLE_STMT, statement_.get());
    }
}

void KeysetCursor::updatePositioned(const ColumnValues& values) {
    positioned_.reset();
    std::vector<BoundText> bound;
    const SQLRETURN rc = withBindings([&] {
        bindChanges(bound, values);
        return SQLSetPos(statement_.get(), 1, SQL_UPDATE, SQL_LOCK_NO_CHANGE);
    });
    checkOdbc(rc, SQL_HANDLE_STMT, statement_.get());
}

// Adds the row through the cursor, which hands back its bookmark in the bound column 0.
Bookmark KeysetCursor::add(const ColumnValues& values) {
    positioned_.reset();
    std::vector<BoundText> bound;
    Bookmark added;
    const SQLRETURN rc = withBindings([&] {
        bindChanges(bound, values);
        bindBookmark();
        const SQLRETURN result = SQLBulkOperations(statement_.get(), SQL_ADD);
        added = boundBookmark();
        return result;
    });
    checkOdbc(rc, SQL_HANDLE_STMT, statement_.get());
    if (added.empty())
        throw odbcFailure(u"HY000", 0, u"the driver returned no bookmark for the added row");
    return added;
}

// Runs call, which binds columns, and unbinds them afterwards, whether it returned or raised.
SQLRETURN KeysetCursor::withBindings(const std::function<SQLRETURN()>& call) {
    SQLRETURN rc = SQL_ERROR;
    try {
        rc = call();
    } catch (const DatabaseError&) {
        unbindAll();
        throw;
    }
    unbindAll();
    return rc;
}

void KeysetCursor::bindBookmark() {
    bookmarkLength_ = 0;
    checkOdbc(SQLBindCol(statement_.get(), 0, SQL_C_VARBOOKMARK, bookmarkBuffer_.data(),
                         static_cast<SQLLEN>(bookmarkBuffer_.size()), &bookmarkLength_),
              SQL_HANDLE_STMT, statement_.get());
}

Bookmark KeysetCursor::boundBookmark() const {
    const auto size = static_cast<std::size_t>(
        std::clamp<SQLLEN>(bookmarkLength_, 0, static_cast<SQLLEN>(bookmarkBuffer_.size())));
    return Bookmark(bookmarkBuffer_.begin(),
                    bookmarkBuffer_.begin() + static_cast<std::ptrdiff_t>(size));
}

// Unbinds every column. The bookmark column is unbound by name first: not every driver lets go
// of column 0 on SQL_UNBIND, and a fetch must never write into a buffer that is gone.
void KeysetCursor::unbindAll() {
    SQLBindCol(statement_.get(), 0, SQL_C_VARBOOKMARK, nullptr, 0, nullptr);
    SQLFreeStmt(statement_.get(), SQL_UNBIND);
}

} // namespace kestrel
