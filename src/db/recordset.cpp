#include "db/recordset.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/row_cursor.h"
#include "db/row_keys.h"
#include "db/select_statement.h"
#include "db/sqlite_handles.h"
#include "db/sqlite_values.h"
#include "db/utf8_text.h"

#include <cassert>
#include <map>
#include <sqlite3.h>
#include <utility>

namespace kestrel {

namespace {

enum class Pending { None, Add, Edit };

DatabaseError noCurrentRow() {
    return DatabaseError(kNoCurrentRow, u"no current row");
}

DatabaseError rowGone() {
    return DatabaseError(kRowDeleted, u"the current row no longer exists");
}

DatabaseError misuse(std::u16string_view what) {
    return DatabaseError(kStoreMisuse, std::u16string(what));
}

// The engine's code and text of the connection's last failure.
DatabaseError lastEngineError(sqlite3* db) {
    return DatabaseError(sqlite3_extended_errcode(db), fromUtf8(sqlite3_errmsg(db)));
}

// Joins texts with commas.
std::u16string joined(const std::vector<std::u16string>& parts) {
    std::u16string text;
    for (const std::u16string& part : parts) {
        if (!text.empty())
            text += u',';
        text += part;
    }
    return text;
}

} // namespace

// A delete made inside a batch: where its key stands, so a delete that did not last can take
// its mark back.
struct Recordset::DeletedRow {
    std::int64_t position;
    std::int64_t key;
};

struct Recordset::State {
    bool open = false;
    std::u16string quotedTable;
    RowKeys keys;
    // One compiled "SELECT <column> FROM <table> WHERE rowid=?" per column read: a list fill
    // reads the same column of every row.
    std::map<std::u16string, StatementPtr, std::less<>> reads;
    RowCursor cursor;    // the reads inside a read snapshot
    StatementPtr remove; // "DELETE FROM <table> WHERE rowid=?", compiled on first use
    StatementPtr exists; // "SELECT 1 FROM <table> WHERE rowid=?", compiled on first use
    // The delete batch: requested, its transaction begun, the deletes it holds.
    bool batching = false;
    bool batchBegun = false;
    std::vector<DeletedRow> batched;
    Pending pending = Pending::None;
    std::int64_t editKey = 0;
    std::vector<std::pair<std::u16string, std::u16string>> values; // the row being added or edited
};

Recordset::Recordset(Database& database) : database_(database), state_(std::make_unique<State>()) {}

Recordset::~Recordset() {
    Close();
}

/*
** Reads the keys of every row of the statement's table in rowid order and stands on the
** first. Only a dynaset (type 2) with options 0 over "Select * from <table>" is supported;
** the set must be closed and its database open. A missing table raises the engine's text.
*/
void Recordset::Open(int type, std::u16string_view statement, int options) {
    if (state_->open)
        throw misuse(u"record set is already open");
    if (type != dbOpenDynaset || options != 0)
        throw misuse(u"only dynaset record sets without options are supported");
    if (!database_.IsOpen())
        throw misuse(u"database is not open");
    sqlite3* db = database_.handle();
    const std::u16string quotedTable = quoteIdentifier(tableOfSelectAll(statement));

    StatementPtr select =
        prepareStatement(db, u"SELECT rowid FROM " + quotedTable + u" ORDER BY rowid");
    std::vector<std::int64_t> keys;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(select.get(), 0));
    if (rc != SQLITE_DONE)
        throwEngineError(db);

    assert(!state_->batching && !state_->batchBegun && state_->batched.empty());
    state_->quotedTable = quotedTable;
    state_->keys.reset(std::move(keys));
    state_->pending = Pending::None;
    state_->open = true;
    database_.attach(this);
}

/*
** Ends the set: compiled reads are finalized and a row being added or edited is dropped.
** Closing a closed set does nothing. Never fails.
*/
void Recordset::Close() {
    if (!state_->open)
        return;
    endDeleteBatch();
    state_->reads.clear();
    state_->cursor.clear();
    state_->remove.reset();
    state_->exists.reset();
    state_->values.clear();
    state_->pending = Pending::None;
    state_->keys.clear();
    state_->open = false;
    database_.detach(this);
}

bool Recordset::IsOpen() const {
    return state_->open;
}
std::int64_t Recordset::liveRowCount() const {
    return state_->open ? state_->keys.liveCount() : 0;
}

bool Recordset::IsBOF() const {
    return state_->keys.isBOF();
}
bool Recordset::IsEOF() const {
    return state_->keys.isEOF();
}

/*
** The moves end a row being added or edited without writing it. Moving where there is no
** row to move from raises DatabaseError.
*/
void Recordset::MoveFirst() {
    requireOpen();
    state_->pending = Pending::None;
    if (!state_->keys.first())
        throw noCurrentRow();
    skipRowsGoneElsewhere();
}

void Recordset::MoveNext() {
    Move(1);
}

void Recordset::Move(std::int32_t rows) {
    requireOpen();
    state_->pending = Pending::None;
    if (!state_->keys.move(rows))
        throw noCurrentRow();
    skipRowsGoneElsewhere();
}

/*
** A row that another connection deleted since Open is skipped like a row deleted through this
** set: a move never lands on a row that is gone, so a scan by the scanner's software's side
** of the file reads only rows that are there. Landing past the last row is the end as usual.
*/
void Recordset::skipRowsGoneElsewhere() {
    while (const std::optional<std::int64_t> key = state_->keys.currentKey()) {
        if (rowExists(*key))
            return;
        state_->keys.deleteCurrent();
        state_->keys.move(1);
    }
}

// Whether the table still holds the row with that key. DatabaseError with the engine's text.
bool Recordset::rowExists(std::int64_t key) {
    if (database_.inReadSnapshot()) {
        if (const std::optional<bool> known = state_->cursor.exists(database_.handle(), key))
            return *known;
    }
    if (!state_->exists)
        state_->exists = prepareStatement(
            database_.handle(), u"SELECT 1 FROM " + state_->quotedTable + u" WHERE rowid=?", true);
    sqlite3_stmt* exists = state_->exists.get();
    const StatementReset reset(exists);
    sqlite3_bind_int64(exists, 1, key);
    const int rc = sqlite3_step(exists);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throwEngineError(database_.handle());
}

/*
** Fetches the current row's column by its key, so a value another connection changed since
** Open is seen. DatabaseError without a current row, for a column the table lacks (engine
** text), or when another connection deleted the row. Inside a read snapshot the same value
** comes from the set's stepping cursor.
*/
FieldValue Recordset::GetFieldValue(std::u16string_view column) {
    requireOpen();
    const std::optional<std::int64_t> key = state_->keys.currentKey();
    if (!key)
        throw noCurrentRow();
    if (database_.inReadSnapshot()) {
        std::optional<FieldValue> value = state_->cursor.read(
            database_.handle(), state_->quotedTable, column, *key, database_.storesUtf8Text());
        if (!value)
            throw rowGone();
        return std::move(*value);
    }
    sqlite3_stmt* read = readStatement(column);
    const StatementReset reset(read);
    sqlite3_bind_int64(read, 1, *key);
    const int rc = sqlite3_step(read);
    if (rc == SQLITE_ROW)
        return columnValue(read, 0, database_.storesUtf8Text());
    if (rc == SQLITE_DONE)
        throw rowGone();
    throwEngineError(database_.handle());
}

/*
** Records a column of the row being added or edited; nothing is written before Update. A
** column the table lacks raises the engine's text here already, as does a call without
** AddNew or Edit.
*/
void Recordset::SetFieldValue(std::u16string_view column, std::u16string_view text) {
    requireOpen();
    if (state_->pending == Pending::None)
        throw misuse(u"no AddNew or Edit in progress");
    (void)readStatement(column);
    for (auto& [name, value] : state_->values) {
        if (name == column) {
            value = text;
            return;
        }
    }
    state_->values.emplace_back(std::u16string(column), std::u16string(text));
}

void Recordset::AddNew() {
    requireOpen();
    state_->pending = Pending::Add;
    state_->values.clear();
}

void Recordset::Edit() {
    requireOpen();
    const std::optional<std::int64_t> key = state_->keys.currentKey();
    if (!key)
        throw noCurrentRow();
    state_->pending = Pending::Edit;
    state_->editKey = *key;
    state_->values.clear();
}

/*
** Writes the row begun by AddNew or Edit in one statement, so a failure leaves the table as
** it was (never a name without its template). An added row's key goes to the end of the set;
** the current row stays the one before AddNew. An edit whose row another connection deleted
** raises. On failure the row being added or edited is kept, so Update may be tried again.
*/
void Recordset::Update() {
    requireOpen();
    if (state_->pending == Pending::None)
        throw misuse(u"Update without AddNew or Edit");
    // A row written by itself, never inside a batch of deletes or behind our own read lock.
    if (std::optional<DatabaseError> failure = settleDeletes())
        throw *failure;
    database_.endReadSnapshot();
    assert(state_->pending == Pending::Add || state_->pending == Pending::Edit);
    if (state_->pending == Pending::Add)
        insertPending();
    else
        updatePending();
    state_->pending = Pending::None;
    state_->values.clear();
}

/*
** Deletes the current row from the table and marks its key deleted; the position stays until
** the next move. A row another connection already deleted is simply marked: it is gone either
** way. DatabaseError without a current row or when the engine fails. Outside a batch the
** delete is its own transaction; inside one, the first delete begins the batch's transaction
** (waiting up to the busy time-out for the write lock, as a lone delete would), and a failing
** delete first makes the batch's earlier deletes permanent, then raises.
*/
void Recordset::Delete() {
    requireOpen();
    const std::optional<std::int64_t> key = state_->keys.currentKey();
    if (!key)
        throw noCurrentRow();
    state_->pending = Pending::None;
    sqlite3* db = database_.handle();
    database_.endReadSnapshot();
    if (state_->batching && !state_->batchBegun) {
        executeSql(db, "BEGIN IMMEDIATE");
        state_->batchBegun = true;
    }
    std::optional<DatabaseError> failure;
    try {
        if (deleteRow(*key)) {
            if (state_->batchBegun)
                state_->batched.push_back({state_->keys.position(), *key});
            state_->keys.deleteCurrent();
            return;
        }
        failure = lastEngineError(db);
    } catch (const DatabaseError& error) {
        failure = error;
    }
    if (std::optional<DatabaseError> redo = settleDeletes())
        failure = std::move(redo); // on a failed redo, its error replaces the first
    throw *failure;
}

void Recordset::beginDeleteBatch() {
    requireOpen();
    state_->batching = true;
}

void Recordset::commitDeleteBatch() {
    state_->batching = false;
    if (std::optional<DatabaseError> failure = settleDeletes())
        throw *failure;
}

void Recordset::endDeleteBatch() noexcept {
    state_->batching = false;
    try {
        (void)settleDeletes();
    } catch (...) {
        // Nothing can report it here; the exception on its way out already says what failed.
    }
}

void Recordset::releaseReads() {
    state_->cursor.release();
}

/*
** Makes the batch's deletes permanent and ends its transaction; true when every one of them
** lasted (also when no transaction was begun). If the engine undid the transaction itself, or
** refuses the COMMIT, each delete is done again on its own, in order, exactly as it would have
** been without a batch; at the first that fails, *failure gets the engine's text, that row and
** every later one take their marks back, and that failure is the result.
*/
std::optional<DatabaseError> Recordset::settleDeletes() {
    if (!state_->batchBegun)
        return std::nullopt;
    state_->batchBegun = false;
    const std::vector<DeletedRow> batched = std::move(state_->batched);
    state_->batched.clear();
    sqlite3* db = database_.handle();
    if (sqlite3_get_autocommit(db) == 0) {
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
            return std::nullopt;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    for (size_t i = 0; i < batched.size(); ++i) {
        std::optional<DatabaseError> failure;
        try {
            if (!deleteRow(batched[i].key))
                failure = lastEngineError(db);
        } catch (const DatabaseError& error) {
            failure = error;
        }
        if (failure) {
            for (size_t j = i; j < batched.size(); ++j)
                state_->keys.restore(batched[j].position);
            return failure;
        }
    }
    return std::nullopt;
}

// Runs the compiled delete for key; false (the engine's text in sqlite3_errmsg) on failure.
bool Recordset::deleteRow(std::int64_t key) {
    sqlite3_stmt* remove = deleteStatement();
    const StatementReset reset(remove);
    sqlite3_bind_int64(remove, 1, key);
    return sqlite3_step(remove) == SQLITE_DONE;
}

sqlite3_stmt* Recordset::deleteStatement() {
    if (state_->remove == nullptr) {
        state_->remove = prepareStatement(
            database_.handle(), u"DELETE FROM " + state_->quotedTable + u" WHERE rowid=?", true);
    }
    return state_->remove.get();
}

void Recordset::requireOpen() const {
    if (!state_->open)
        throw misuse(u"record set is not open");
}

/*
** The compiled read of column, compiled on first use. A column the table lacks fails to
** compile: DatabaseError "no such column: <column>".
*/
sqlite3_stmt* Recordset::readStatement(std::u16string_view column) {
    auto found = state_->reads.find(column);
    if (found == state_->reads.end()) {
        StatementPtr read = prepareStatement(database_.handle(),
                                             u"SELECT " + quoteIdentifier(column) + u" FROM " +
                                                 state_->quotedTable + u" WHERE rowid=?",
                                             true);
        found = state_->reads.emplace(std::u16string(column), std::move(read)).first;
    }
    return found->second.get();
}

void Recordset::insertPending() {
    sqlite3* db = database_.handle();
    std::u16string sql;
    if (state_->values.empty()) {
        sql = u"INSERT INTO " + state_->quotedTable + u" DEFAULT VALUES";
    } else {
        std::vector<std::u16string> columns;
        std::vector<std::u16string> marks;
        for (const auto& entry : state_->values) {
            columns.push_back(quoteIdentifier(entry.first));
            marks.emplace_back(u"?");
        }
        sql = u"INSERT INTO " + state_->quotedTable + u" (" + joined(columns) + u") VALUES (" +
              joined(marks) + u")";
    }
    StatementPtr insert = prepareStatement(db, sql);
    bindPending(insert.get());
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
        throwEngineError(db);
    state_->keys.append(sqlite3_last_insert_rowid(db));
}

void Recordset::updatePending() {
    if (state_->values.empty())
        return;
    sqlite3* db = database_.handle();
    std::vector<std::u16string> assignments;
    for (const auto& entry : state_->values)
        assignments.push_back(quoteIdentifier(entry.first) + u"=?");
    StatementPtr update = prepareStatement(db, u"UPDATE " + state_->quotedTable + u" SET " +
                                                   joined(assignments) + u" WHERE rowid=?");
    bindPending(update.get());
    sqlite3_bind_int64(update.get(), static_cast<int>(state_->values.size()) + 1, state_->editKey);
    if (sqlite3_step(update.get()) != SQLITE_DONE)
        throwEngineError(db);
    if (sqlite3_changes(db) == 0)
        throw rowGone();
}

void Recordset::bindPending(sqlite3_stmt* statement) {
    int index = 1;
    for (const auto& entry : state_->values) {
        if (bindText(statement, index++, entry.second) != SQLITE_OK)
            throwEngineError(database_.handle());
    }
}

} // namespace kestrel
