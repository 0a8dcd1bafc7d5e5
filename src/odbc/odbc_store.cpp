// The ODBC engine behind the record sets (odbc_store.h).
#include "odbc/odbc_store.h"

#include "db/database_error.h"
#include "db/sqlite_store.h"
#include "db/utf8_text.h"
#include "odbc/odbc_dialect.h"
#include "odbc/odbc_errors.h"
#include "odbc/odbc_handles.h"
#include "odbc/odbc_row_stepper.h"
#include "odbc/odbc_text_reads.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <map>
#include <sqlite3.h>
#include <vector>

namespace kestrel {

namespace {

using Bookmark = std::vector<std::uint8_t>;

// Large enough for any driver's bookmark (the Access driver's are 4 bytes, the stand-in's 8).
constexpr SQLLEN kBookmarkCapacity = 64;

DatabaseError rowChanged() {
    return DatabaseError(kRowChanged, u"the row was changed or deleted by another program");
}

DatabaseError rowGone() {
    return DatabaseError(kRowDeleted, u"the current row no longer exists");
}

bool sameName(std::u16string_view a, std::u16string_view b) {
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return lower(x) == lower(y); });
}

// The bookmark of the statement's current row.
Bookmark readBookmark(SQLHSTMT statement) {
    Bookmark bookmark(kBookmarkCapacity);
    SQLLEN length = 0;
    checkOdbc(
        SQLGetData(statement, 0, SQL_C_VARBOOKMARK, bookmark.data(), kBookmarkCapacity, &length),
        SQL_HANDLE_STMT, statement);
    bookmark.resize(static_cast<std::size_t>(std::clamp<SQLLEN>(length, 0, kBookmarkCapacity)));
    return bookmark;
}

// The stand-in's bookmarks are rowids, 8 bytes in the machine's order.
std::int64_t rowidOf(const Bookmark& bookmark) {
    std::int64_t rowid = 0;
    std::memcpy(&rowid, bookmark.data(), std::min(bookmark.size(), sizeof rowid));
    return rowid;
}

Bookmark bookmarkOfRowid(std::int64_t rowid) {
    Bookmark bookmark(sizeof rowid);
    std::memcpy(bookmark.data(), &rowid, sizeof rowid);
    return bookmark;
}

// A column value kept in memory the driver reads from while a bound call runs.
struct BoundValue {
    std::u16string text;
    SQLLEN indicator = 0;
};

class OdbcTableRows;

class OdbcConnection final : public StoreConnection {
  public:
    OdbcConnection(OdbcEnvironment environment, OdbcConnectionHandle handle, OdbcDialect dialect)
        : environment_(std::move(environment)), handle_(std::move(handle)), dialect_(dialect) {}
    ~OdbcConnection() override {
        if (handle_.get() != nullptr)
            SQLDisconnect(handle_.get());
    }

    std::unique_ptr<TableRows> openTable(std::u16string_view table) override;

    // The driver has no read transaction; a snapshot lets a set read a row once per move.
    bool beginRead() override {
        reading_ = true;
        return true;
    }
    void endRead() override { reading_ = false; }

    void beginWrite() override {
        setAutocommit(false);
        writing_ = true;
    }
    bool inTransaction() override { return writing_; }
    bool commit() override {
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, handle_.get(), SQL_COMMIT);
        if (!SQL_SUCCEEDED(rc))
            return false;
        endWrite();
        return true;
    }
    void rollback() override {
        SQLEndTran(SQL_HANDLE_DBC, handle_.get(), SQL_ROLLBACK);
        endWrite();
    }

    void close() override {
        checkOdbc(SQLDisconnect(handle_.get()), SQL_HANDLE_DBC, handle_.get());
        handle_.reset();
    }

    SQLHDBC handle() const { return handle_.get(); }
    OdbcDialect dialect() const { return dialect_; }
    bool reading() const { return reading_; }

  private:
    void setAutocommit(bool on) {
        const auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
        checkOdbc(SQLSetConnectAttr(handle_.get(), SQL_ATTR_AUTOCOMMIT,
                                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(value)), 0),
                  SQL_HANDLE_DBC, handle_.get());
    }
    void endWrite() {
        writing_ = false;
        try {
            setAutocommit(true);
        } catch (const DatabaseError&) {
            // The next write fails with the driver's text if the connection is really broken.
        }
    }

    OdbcEnvironment environment_;
    OdbcConnectionHandle handle_;
    OdbcDialect dialect_;
    bool reading_ = false;
    bool writing_ = false;
};

/*
** The rows of one table on a keyset-driven cursor: the bookmarks fetched at open are the
** set's keys (a key is the index of its bookmark). A read positions the cursor on the key's
** bookmark and takes the value from the row; a delete or update is positioned there too, and
** made only after the row proves to be the one the set means (checkPositioned).
*/
class OdbcTableRows final : public TableRows {
  public:
    OdbcTableRows(OdbcConnection& connection, std::u16string_view table);

    std::vector<std::int64_t> keys() override;
    std::optional<FieldValue> read(std::int64_t key, std::u16string_view column) override;
    bool exists(std::int64_t key) override;
    void requireColumn(std::u16string_view column) override { (void)columnIndex(column); }
    void remove(std::int64_t key) override;
    std::int64_t insert(const ColumnValues& values) override;
    void update(std::int64_t key, const ColumnValues& values) override;
    void releaseReads() override {
        positioned_.reset();
        stepper_.release();
    }

  private:
    SQLHSTMT cursor();
    void describeColumns();
    std::vector<std::int64_t> rowidKeys();
    OdbcDialect dialect() const { return connection_.dialect(); }
    // The index of column among the table's columns (0-based); DatabaseError when missing.
    std::size_t columnIndex(std::u16string_view column) const;
    // The cursor's 1-based number of a table column.
    SQLUSMALLINT cursorColumn(std::size_t index) const {
        return static_cast<SQLUSMALLINT>(index + 1 + static_cast<std::size_t>(hidden_));
    }
    const Bookmark& bookmark(std::int64_t key) const;
    // Stands the cursor on key's row; false when the row is gone.
    bool position(std::int64_t key);
    // Whether key's row exists and, where the cursor does not see changes, its current value.
    bool lookUpExists(std::int64_t key);
    std::optional<FieldValue> lookUpValue(std::int64_t key, std::size_t index);
    std::optional<FieldValue> currentValue(std::int64_t key, std::size_t index);
    void checkPositioned(std::int64_t key);
    std::int64_t addThroughCursor(const ColumnValues& values);
    std::int64_t addByInsert(const ColumnValues& values);
    void bindChanges(std::vector<BoundValue>& bound, const ColumnValues& values);
    void runWithValues(std::u16string sql, const ColumnValues& values,
                       std::optional<std::int64_t> extra);
    void bindBookmark();
    Bookmark boundBookmark() const;
    void unbindAll();
    void remember(std::int64_t key, std::size_t index, const FieldValue& value) {
        seen_[key][index] = value;
    }

    OdbcConnection& connection_;
    std::u16string quotedTable_;
    OdbcStatement cursor_;
    int hidden_ = 0;                      // the dialect's own leading columns
    std::vector<std::u16string> columns_; // the table's columns in cursor order
    std::vector<Bookmark> bookmarks_;     // a key is an index here
    // What the set has read of each row since it opened, by column index: a positioned change
    // is refused when any of it differs now.
    std::map<std::int64_t, std::map<std::size_t, FieldValue>> seen_;
    // The key the cursor stands on with values fetched in this read snapshot.
    std::optional<std::int64_t> positioned_;
    SQLUSMALLINT rowStatus_ = SQL_ROW_SUCCESS;
    // Where a fetch or an add that binds the bookmark column puts it; lives as long as the
    // cursor, so no driver can write into a buffer that is gone.
    Bookmark bookmarkBuffer_ = Bookmark(kBookmarkCapacity);
    SQLLEN bookmarkLength_ = 0;
    // The stand-in's look-ups by rowid, one compiled statement per column (and one for
    // existence under the key SIZE_MAX).
    std::map<std::size_t, OdbcStatement> lookUps_;
    OdbcRowStepper stepper_; // the stand-in's reads inside a read snapshot
};

OdbcTableRows::OdbcTableRows(OdbcConnection& connection, std::u16string_view table)
    : connection_(connection), quotedTable_(bracketIdentifier(table)),
      hidden_(odbcHiddenColumns(connection.dialect())) {
    describeColumns();
    if (!odbcBookmarksAreRowids(dialect()))
        (void)cursor();
}

// The table's columns, from "SELECT * FROM <table>" prepared but not run. A missing table
// raises here or, with a driver that prepares lazily, when the cursor runs.
void OdbcTableRows::describeColumns() {
    OdbcStatement described = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_.handle());
    SQLHSTMT statement = described.get();
    std::u16string select = u"SELECT * FROM " + quotedTable_;
    checkOdbc(SQLPrepareW(statement, odbcText(select), SQL_NTS), SQL_HANDLE_STMT, statement);
    SQLSMALLINT count = 0;
    checkOdbc(SQLNumResultCols(statement, &count), SQL_HANDLE_STMT, statement);
    for (SQLSMALLINT column = 1; column <= count; ++column) {
        std::array<SQLWCHAR, 256> name{};
        SQLSMALLINT length = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        checkOdbc(SQLDescribeColW(statement, static_cast<SQLUSMALLINT>(column), name.data(),
                                  static_cast<SQLSMALLINT>(name.size()), &length, &type, &size,
                                  &digits, &nullable),
                  SQL_HANDLE_STMT, statement);
        columns_.push_back(zeroEndedOdbcText(name.data(), name.size() - 1, length));
    }
}

/*
** The keyset-driven cursor with bookmarks, run on first use: where bookmarks are rowids (the
** stand-in), only a positioned change needs it.
*/
SQLHSTMT OdbcTableRows::cursor() {
    if (cursor_.get() != nullptr)
        return cursor_.get();
    OdbcStatement opened = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_.handle());
    SQLHSTMT statement = opened.get();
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
    std::u16string select = odbcSelectAll(dialect(), quotedTable_);
    checkOdbc(SQLExecDirectW(statement, odbcText(select), SQL_NTS), SQL_HANDLE_STMT, statement);
    cursor_ = std::move(opened);
    return cursor_.get();
}

/*
** Where bookmarks are rowids (the stand-in), the keys are read by a plain forward select of
** the rowids, in rowid order, and the cursor is left for a positioned change.
*/
std::vector<std::int64_t> OdbcTableRows::rowidKeys() {
    OdbcStatement select = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_.handle());
    std::u16string sql = u"SELECT rowid FROM " + quotedTable_ + u" ORDER BY rowid";
    checkOdbc(SQLExecDirectW(select.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT, select.get());
    std::int64_t rowid = 0;
    SQLLEN length = 0;
    checkOdbc(SQLBindCol(select.get(), 1, SQL_C_SBIGINT, &rowid, 0, &length), SQL_HANDLE_STMT,
              select.get());
    SQLRETURN rc = SQL_SUCCESS;
    while (SQL_SUCCEEDED(rc = SQLFetch(select.get())))
        bookmarks_.push_back(bookmarkOfRowid(rowid));
    if (rc != SQL_NO_DATA)
        throwOdbcError(SQL_HANDLE_STMT, select.get(), rc);
    std::vector<std::int64_t> keys(bookmarks_.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<std::int64_t>(i);
    return keys;
}

/*
** Fetches every row once, keeping its bookmark: the keyset the set holds from now on. One
** pass, the bookmark column bound and nothing else read.
*/
std::vector<std::int64_t> OdbcTableRows::keys() {
    if (odbcBookmarksAreRowids(dialect()))
        return rowidKeys();
    SQLHSTMT statement = cursor();
    bindBookmark();
    SQLRETURN rc = SQL_SUCCESS;
    while (SQL_SUCCEEDED(rc = SQLFetchScroll(statement, SQL_FETCH_NEXT, 0)))
        bookmarks_.push_back(boundBookmark());
    unbindAll();
    if (rc != SQL_NO_DATA)
        throwOdbcError(SQL_HANDLE_STMT, statement, rc);
    std::vector<std::int64_t> keys(bookmarks_.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = static_cast<std::int64_t>(i);
    return keys;
}

void OdbcTableRows::bindBookmark() {
    bookmarkLength_ = 0;
    checkOdbc(SQLBindCol(cursor(), 0, SQL_C_VARBOOKMARK, bookmarkBuffer_.data(),
                         static_cast<SQLLEN>(bookmarkBuffer_.size()), &bookmarkLength_),
              SQL_HANDLE_STMT, cursor());
}

Bookmark OdbcTableRows::boundBookmark() const {
    const auto size = static_cast<std::size_t>(
        std::clamp<SQLLEN>(bookmarkLength_, 0, static_cast<SQLLEN>(bookmarkBuffer_.size())));
    return Bookmark(bookmarkBuffer_.begin(),
                    bookmarkBuffer_.begin() + static_cast<std::ptrdiff_t>(size));
}

/*
** Unbinds every column. The bookmark column is unbound by name first: not every driver lets go
** of column 0 on SQL_UNBIND, and a fetch must never write into a buffer that is gone.
*/
void OdbcTableRows::unbindAll() {
    SQLBindCol(cursor(), 0, SQL_C_VARBOOKMARK, nullptr, 0, nullptr);
    SQLFreeStmt(cursor(), SQL_UNBIND);
}

std::size_t OdbcTableRows::columnIndex(std::u16string_view column) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (sameName(columns_[i], column))
            return i;
    }
    throw odbcFailure(u"42S22", 0, u"no such column: " + std::u16string(column));
}

const Bookmark& OdbcTableRows::bookmark(std::int64_t key) const {
    assert(key >= 0 && static_cast<std::size_t>(key) < bookmarks_.size());
    return bookmarks_[static_cast<std::size_t>(key)];
}

bool OdbcTableRows::position(std::int64_t key) {
    if (connection_.reading() && positioned_ == key)
        return true;
    positioned_.reset();
    SQLHSTMT statement = cursor();
    Bookmark wanted = bookmark(key);
    checkOdbc(SQLSetStmtAttr(statement, SQL_ATTR_FETCH_BOOKMARK_PTR, wanted.data(), 0),
              SQL_HANDLE_STMT, statement);
    const SQLRETURN rc = SQLFetchScroll(statement, SQL_FETCH_BOOKMARK, 0);
    if (rc == SQL_NO_DATA)
        return false;
    checkOdbc(rc, SQL_HANDLE_STMT, statement);
    if (rowStatus_ == SQL_ROW_DELETED || rowStatus_ == SQL_ROW_NOROW)
        return false;
    positioned_ = key;
    return true;
}

/*
** The stand-in's look-up of one column (or, with index SIZE_MAX, of the row's existence) by
** rowid, compiled once per column.
*/
bool OdbcTableRows::lookUpExists(std::int64_t key) {
    return lookUpValue(key, SIZE_MAX).has_value();
}

std::optional<FieldValue> OdbcTableRows::lookUpValue(std::int64_t key, std::size_t index) {
    auto found = lookUps_.find(index);
    if (found == lookUps_.end()) {
        OdbcStatement statement = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_.handle());
        std::u16string sql =
            u"SELECT " +
            (index == SIZE_MAX ? std::u16string(u"1") : bracketIdentifier(columns_[index])) +
            u" FROM " + quotedTable_ + u" WHERE rowid=?";
        checkOdbc(SQLPrepareW(statement.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT,
                  statement.get());
        found = lookUps_.emplace(index, std::move(statement)).first;
    }
    SQLHSTMT statement = found->second.get();
    std::int64_t rowid = rowidOf(bookmark(key));
    SQLLEN rowidLength = 0;
    checkOdbc(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                               &rowid, 0, &rowidLength),
              SQL_HANDLE_STMT, statement);
    checkOdbc(SQLExecute(statement), SQL_HANDLE_STMT, statement);
    std::optional<FieldValue> value;
    const SQLRETURN rc = SQLFetch(statement);
    if (SQL_SUCCEEDED(rc))
        value = index == SIZE_MAX ? FieldValue{} : readText(statement, 1);
    SQLCloseCursor(statement);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throwOdbcError(SQL_HANDLE_STMT, statement, rc);
    return value;
}

// The value the file holds now in column index of key's row; nullopt when the row is gone.
std::optional<FieldValue> OdbcTableRows::currentValue(std::int64_t key, std::size_t index) {
    if (!odbcCursorSeesChanges(dialect()))
        return lookUpValue(key, index);
    if (!position(key))
        return std::nullopt;
    return readText(cursor(), cursorColumn(index));
}

std::optional<FieldValue> OdbcTableRows::read(std::int64_t key, std::u16string_view column) {
    const std::size_t index = columnIndex(column);
    std::optional<FieldValue> value =
        connection_.reading() && !odbcCursorSeesChanges(dialect())
            ? stepper_.read(connection_.handle(), quotedTable_, bracketIdentifier(columns_[index]),
                            rowidOf(bookmark(key)))
            : currentValue(key, index);
    if (value)
        remember(key, index, *value);
    return value;
}

bool OdbcTableRows::exists(std::int64_t key) {
    if (odbcCursorSeesChanges(dialect()))
        return position(key);
    if (connection_.reading()) {
        if (const std::optional<bool> known = stepper_.exists(rowidOf(bookmark(key))))
            return *known;
    }
    return lookUpExists(key);
}

/*
** Before a positioned change: the cursor must stand on the row the set means. The bookmark
** read back from the positioned row must be the one fetched by, and every value the set has
** read from the row since it opened must be what the file holds now. Otherwise another
** program changed the row (or a driver lost its place) and nothing may be changed.
*/
void OdbcTableRows::checkPositioned(std::int64_t key) {
    positioned_.reset();
    if (!position(key))
        throw rowChanged();
    if (readBookmark(cursor()) != bookmark(key))
        throw rowChanged();
    const auto seen = seen_.find(key);
    if (seen == seen_.end())
        return;
    for (const auto& [index, value] : seen->second) {
        const std::optional<FieldValue> now = currentValue(key, index);
        if (!now || *now != value)
            throw rowChanged();
    }
}

/*
** A row already gone (deleted by another program) needs no delete: it is gone either way, as
** with the SQLite engine.
*/
void OdbcTableRows::remove(std::int64_t key) {
    if (!exists(key)) {
        seen_.erase(key);
        return;
    }
    checkPositioned(key);
    SQLHSTMT statement = cursor();
    checkOdbc(SQLSetPos(statement, 1, SQL_DELETE, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT, statement);
    positioned_.reset();
    seen_.erase(key);
}

/*
** Binds the cursor's columns for a positioned update or an add: the changed columns to their
** new text, the others marked ignored, so that a column the program does not know (a counter
** the scanner's software keeps) is never written. bound must outlive the call that uses the
** bindings.
*/
void OdbcTableRows::bindChanges(std::vector<BoundValue>& bound, const ColumnValues& values) {
    SQLHSTMT statement = cursor();
    bound.assign(columns_.size(), BoundValue{});
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        BoundValue& slot = bound[i];
        const auto changed = std::find_if(values.begin(), values.end(), [&](const auto& entry) {
            return sameName(entry.first, columns_[i]);
        });
        if (changed != values.end()) {
            slot.text = changed->second;
            slot.indicator = SQL_NTS;
        } else {
            slot.indicator = SQL_COLUMN_IGNORE;
        }
        slot.text.push_back(u'\0');
        checkOdbc(SQLBindCol(statement, cursorColumn(i), SQL_C_WCHAR, odbcText(slot.text),
                             static_cast<SQLLEN>(slot.text.size() * sizeof(SQLWCHAR)),
                             &slot.indicator),
                  SQL_HANDLE_STMT, statement);
    }
}

// Runs sql on a statement of its own with values' texts bound as long wide text, in order,
// then extra (when given) as a 64-bit integer.
void OdbcTableRows::runWithValues(std::u16string sql, const ColumnValues& values,
                                  std::optional<std::int64_t> extra) {
    OdbcStatement run = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_.handle());
    std::vector<BoundValue> bound(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        bound[i].text = values[i].second;
        bound[i].indicator = static_cast<SQLLEN>(bound[i].text.size() * sizeof(SQLWCHAR));
        bound[i].text.push_back(u'\0');
        checkOdbc(SQLBindParameter(run.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                   SQL_C_WCHAR, SQL_WLONGVARCHAR,
                                   std::max<SQLULEN>(bound[i].text.size(), 1), 0,
                                   odbcText(bound[i].text),
                                   static_cast<SQLLEN>(bound[i].text.size() * sizeof(SQLWCHAR)),
                                   &bound[i].indicator),
                  SQL_HANDLE_STMT, run.get());
    }
    std::int64_t number = extra.value_or(0);
    SQLLEN numberLength = 0;
    if (extra) {
        checkOdbc(SQLBindParameter(run.get(), static_cast<SQLUSMALLINT>(values.size() + 1),
                                   SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &number, 0,
                                   &numberLength),
                  SQL_HANDLE_STMT, run.get());
    }
    checkOdbc(SQLExecDirectW(run.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT, run.get());
}

void OdbcTableRows::update(std::int64_t key, const ColumnValues& values) {
    if (values.empty())
        return;
    for (const auto& entry : values)
        (void)columnIndex(entry.first);
    if (!exists(key))
        throw rowGone();
    checkPositioned(key);
    if (odbcUpdatesThroughCursor(dialect())) {
        SQLHSTMT statement = cursor();
        std::vector<BoundValue> bound;
        SQLRETURN rc = SQL_ERROR;
        try {
            bindChanges(bound, values);
            rc = SQLSetPos(statement, 1, SQL_UPDATE, SQL_LOCK_NO_CHANGE);
        } catch (const DatabaseError&) {
            unbindAll();
            throw;
        }
        unbindAll();
        checkOdbc(rc, SQL_HANDLE_STMT, statement);
    } else {
        std::u16string assignments;
        // Built by appending: GCC 12 warns (-Wrestrict, falsely) about text put before a string.
        for (const auto& entry : values) {
            if (!assignments.empty())
                assignments += u',';
            assignments += bracketIdentifier(entry.first);
            assignments += u"=?";
        }
        runWithValues(u"UPDATE " + quotedTable_ + u" SET " + assignments + u" WHERE rowid=?",
                      values, rowidOf(bookmark(key)));
    }
    positioned_.reset();
    for (const auto& entry : values)
        remember(key, columnIndex(entry.first), FieldValue{entry.second});
}

std::int64_t OdbcTableRows::insert(const ColumnValues& values) {
    for (const auto& entry : values)
        (void)columnIndex(entry.first);
    positioned_.reset();
    return odbcAddsThroughCursor(dialect()) ? addThroughCursor(values) : addByInsert(values);
}

// Adds the row through the keyset cursor, which hands back the new row's bookmark.
std::int64_t OdbcTableRows::addThroughCursor(const ColumnValues& values) {
    SQLHSTMT statement = cursor();
    std::vector<BoundValue> bound;
    bindChanges(bound, values);
    SQLRETURN rc = SQL_SUCCESS;
    try {
        bindBookmark();
    } catch (const DatabaseError&) {
        unbindAll();
        throw;
    }
    rc = SQLBulkOperations(statement, SQL_ADD);
    const Bookmark added = boundBookmark();
    unbindAll();
    checkOdbc(rc, SQL_HANDLE_STMT, statement);
    if (added.empty())
        throw odbcFailure(u"HY000", 0, u"the driver returned no bookmark for the added row");
    bookmarks_.push_back(added);
    return static_cast<std::int64_t>(bookmarks_.size() - 1);
}

/*
** The stand-in adds by a parameterised INSERT (long text bound as SQL_WLONGVARCHAR, never a
** literal); its bookmark is the new rowid, and the cursor runs again so that it holds the row.
*/
std::int64_t OdbcTableRows::addByInsert(const ColumnValues& values) {
    std::u16string names;
    std::u16string marks;
    for (const auto& entry : values) {
        if (!names.empty())
            names += u',';
        names += bracketIdentifier(entry.first);
        marks += marks.empty() ? u"?" : u",?";
    }
    runWithValues(values.empty() ? u"INSERT INTO " + quotedTable_ + u" DEFAULT VALUES"
                                 : u"INSERT INTO " + quotedTable_ + u" (" + names + u") VALUES (" +
                                       marks + u")",
                  values, std::nullopt);
    OdbcStatement last = allocateOdbcHandle<SQL_HANDLE_STMT>(connection_.handle());
    std::u16string sql = u"SELECT last_insert_rowid()";
    checkOdbc(SQLExecDirectW(last.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT, last.get());
    checkOdbc(SQLFetch(last.get()), SQL_HANDLE_STMT, last.get());
    std::int64_t rowid = 0;
    checkOdbc(SQLGetData(last.get(), 1, SQL_C_SBIGINT, &rowid, 0, nullptr), SQL_HANDLE_STMT,
              last.get());
    bookmarks_.push_back(bookmarkOfRowid(rowid));
    cursor_.reset(); // run again when next needed, holding the new row
    return static_cast<std::int64_t>(bookmarks_.size() - 1);
}

std::unique_ptr<TableRows> OdbcConnection::openTable(std::u16string_view table) {
    return std::make_unique<OdbcTableRows>(*this, table);
}

OdbcEnvironment newEnvironment() {
    OdbcEnvironment environment = allocateOdbcHandle<SQL_HANDLE_ENV>(SQL_NULL_HANDLE);
    checkOdbc(SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0),
              SQL_HANDLE_ENV, environment.get());
    return environment;
}

/*
** A file that is not a database of the driver's, or one without a single table, fails at open
** as with the SQLite engine, not at the first record set.
*/
void requireTables(SQLHDBC connection) {
    OdbcStatement tables = allocateOdbcHandle<SQL_HANDLE_STMT>(connection);
    std::u16string type = u"TABLE";
    checkOdbc(SQLTablesW(tables.get(), nullptr, 0, nullptr, 0, nullptr, 0, odbcText(type), SQL_NTS),
              SQL_HANDLE_STMT, tables.get());
    const SQLRETURN rc = SQLFetch(tables.get());
    if (rc == SQL_NO_DATA)
        throw DatabaseError(SQLITE_NOTADB, u"file is not a database");
    checkOdbc(rc, SQL_HANDLE_STMT, tables.get());
}

// Lower-case ASCII, for matching file patterns in a driver's name and attributes.
std::u16string lowered(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

} // namespace

/*
** Lists the installed drivers. A Jet file wants a driver that names *.mdb, the system's Jet
** driver (which does not name *.accdb) before an ACE one; an ACE file wants one that names
** *.accdb. The name alone is never trusted: localised systems may name drivers otherwise.
*/
std::optional<OdbcDriver> findAccessDriver(FileFormat format) {
    if (format != FileFormat::Jet3 && format != FileFormat::Jet4 && format != FileFormat::Ace)
        return std::nullopt;
    OdbcEnvironment environment = newEnvironment();
    std::optional<OdbcDriver> jet;
    std::optional<OdbcDriver> ace;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    std::array<SQLWCHAR, 512> name{};
    std::array<SQLWCHAR, 4096> attributes{};
    for (;;) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        attributes.fill(0); // the reported length may overstate; what lies past the text is 0
        const SQLRETURN rc =
            SQLDriversW(environment.get(), direction, name.data(),
                        static_cast<SQLSMALLINT>(name.size()), &nameLength, attributes.data(),
                        static_cast<SQLSMALLINT>(attributes.size()), &attributesLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        direction = SQL_FETCH_NEXT;
        const std::u16string driverName =
            zeroEndedOdbcText(name.data(), name.size() - 1, nameLength);
        // The attributes are "key=value" texts, each ended by a zero.
        const std::u16string described =
            lowered(driverName + u";" +
                    fromOdbcText(attributes.data(),
                                 std::min<std::size_t>(static_cast<std::size_t>(attributesLength),
                                                       attributes.size() - 1)));
        const bool mdb = described.find(u"*.mdb") != std::u16string::npos;
        const bool accdb = described.find(u"*.accdb") != std::u16string::npos;
        if (accdb && !ace)
            ace = OdbcDriver{driverName, OdbcDialect::Access};
        else if (mdb && !accdb && !jet)
            jet = OdbcDriver{driverName, OdbcDialect::Access};
    }
    if (format == FileFormat::Ace)
        return ace;
    return jet ? jet : ace;
}

std::unique_ptr<StoreConnection>
openOdbcStore(std::u16string_view path, const StoreOptions& options, const OdbcDriver& driver) {
    OdbcEnvironment environment = newEnvironment();
    OdbcConnectionHandle connection = allocateOdbcHandle<SQL_HANDLE_DBC>(environment.get());
    std::u16string text = odbcConnectionText(driver, path, options);
    SQLSMALLINT outLength = 0;
    checkOdbc(SQLDriverConnectW(connection.get(), nullptr, odbcText(text), SQL_NTS, nullptr, 0,
                                &outLength, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection.get());
    auto store = std::make_unique<OdbcConnection>(std::move(environment), std::move(connection),
                                                  driver.dialect);
    requireTables(store->handle());
    return store;
}

std::unique_ptr<StoreConnection> openStoreWithOdbc(FileFormat format, std::u16string_view path,
                                                   const StoreOptions& options) {
    switch (format) {
    case FileFormat::Jet3:
    case FileFormat::Jet4:
    case FileFormat::Ace: {
        const std::optional<OdbcDriver> driver = findAccessDriver(format);
        if (!driver)
            throw DatabaseError(kDriverMissing, u"no installed ODBC driver opens this file");
        return openOdbcStore(path, options, *driver);
    }
    case FileFormat::Sqlite:
    case FileFormat::Unknown:
        break;
    }
    return openEmbeddedStore(format, path, options);
}

} // namespace kestrel
