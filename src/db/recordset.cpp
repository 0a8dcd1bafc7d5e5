// A dynaset over one table, written once above the engines (recordset.h).
#include "db/recordset.h"

#include "db/database.h"
#include "db/database_error.h"
#include "db/row_keys.h"
#include "db/select_statement.h"
#include "db/store_engine.h"

#include <cassert>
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

} // namespace

// A delete made inside a batch: where its key stands, so a delete that did not last can take
// its mark back.
struct Recordset::DeletedRow {
    std::int64_t position;
    std::int64_t key;
};

struct Recordset::State {
    std::unique_ptr<TableRows> rows; // the engine's side of the set; null while closed
    RowKeys keys;
    // The delete batch: requested, its transaction begun, the deletes it holds.
    bool batching = false;
    bool batchBegun = false;
    std::vector<DeletedRow> batched;
    Pending pending = Pending::None;
    std::int64_t editKey = 0;
    ColumnValues values; // the row being added or edited
};

Recordset::Recordset(Database& database) : database_(database), state_(std::make_unique<State>()) {}

Recordset::~Recordset() {
    Close();
}

// Reads the keys of every row of the statement's table in the engine's order and stands on
// the first. Only a dynaset (type 2) with options 0 over "Select * from <table>" is
// supported; the set must be closed and its database open. A missing table raises the
// engine's text.
void Recordset::Open(int type, std::u16string_view statement, int options) {
    if (IsOpen())
        throw misuse(u"record set is already open");
    if (type != dbOpenDynaset || options != 0)
        throw misuse(u"only dynaset record sets without options are supported");
    if (!database_.IsOpen())
        throw misuse(u"database is not open");
    std::unique_ptr<TableRows> rows = database_.connection().openTable(tableOfSelectAll(statement));
    std::vector<std::int64_t> keys = rows->keys();

    assert(!state_->batching && !state_->batchBegun && state_->batched.empty());
    state_->rows = std::move(rows);
    state_->keys.reset(std::move(keys));
    state_->pending = Pending::None;
    database_.attach(this);
}

// Ends the set: compiled reads are finalized and a row being added or edited is dropped.
// Closing a closed set does nothing. Never fails.
void Recordset::Close() {
    if (!IsOpen())
        return;
    endDeleteBatch();
    state_->rows.reset();
    state_->values.clear();
    state_->pending = Pending::None;
    state_->keys.clear();
    database_.detach(this);
}

bool Recordset::IsOpen() const {
    return state_->rows != nullptr;
}
std::int64_t Recordset::liveRowCount() const {
    return IsOpen() ? state_->keys.liveCount() : 0;
}

bool Recordset::IsBOF() const {
    return state_->keys.isBOF();
}
bool Recordset::IsEOF() const {
    return state_->keys.isEOF();
}

// The moves end a row being added or edited without writing it. Moving where there is no
// row to move from raises DatabaseError.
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

// A row that another connection deleted since Open is skipped like a row deleted through this
// set: a move never lands on a row that is gone, so a scan by the scanner's software's side
// of the file reads only rows that are there. Landing past the last row is the end as usual.
void Recordset::skipRowsGoneElsewhere() {
    while (const std::optional<std::int64_t> key = state_->keys.currentKey()) {
        if (state_->rows->exists(*key))
            return;
        state_->keys.deleteCurrent();
        state_->keys.move(1);
    }
}

// Fetches the current row's column by its key, so a value another connection changed since
// Open is seen. DatabaseError without a current row, for a column the table lacks (engine
// text), or when another connection deleted the row. Inside a read snapshot the same value
// may come from a cursor the engine steps through the table.
FieldValue Recordset::GetFieldValue(std::u16string_view column) {
    requireOpen();
    const std::optional<std::int64_t> key = state_->keys.currentKey();
    if (!key)
        throw noCurrentRow();
    std::optional<FieldValue> value = state_->rows->read(*key, column);
    if (!value)
        throw rowGone();
    return std::move(*value);
}

// Records a column of the row being added or edited; nothing is written before Update. A
// column the table lacks raises the engine's text here already, as does a call without
// AddNew or Edit.
void Recordset::SetFieldValue(std::u16string_view column, std::u16string_view text) {
    requireOpen();
    if (state_->pending == Pending::None)
        throw misuse(u"no AddNew or Edit in progress");
    state_->rows->requireColumn(column);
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

// Writes the row begun by AddNew or Edit in one statement, so a failure leaves the table as
// it was (never a name without its template). An added row's key goes to the end of the set;
// the current row stays the one before AddNew. An edit whose row another connection deleted
// raises. On failure the row being added or edited is kept, so Update may be tried again.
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
        state_->keys.append(state_->rows->insert(state_->values));
    else
        state_->rows->update(state_->editKey, state_->values);
    state_->pending = Pending::None;
    state_->values.clear();
}

// Deletes the current row from the table and marks its key deleted; the position stays until
// the next move. A row another connection already deleted is simply marked: it is gone either
// way. DatabaseError without a current row or when the engine fails. Outside a batch the
// delete is its own transaction; inside one, the first delete begins the batch's transaction
// (waiting up to the busy time-out for the write lock, as a lone delete would), and a failing
// delete first makes the batch's earlier deletes permanent, then raises.
void Recordset::Delete() {
    requireOpen();
    const std::optional<std::int64_t> key = state_->keys.currentKey();
    if (!key)
        throw noCurrentRow();
    state_->pending = Pending::None;
    database_.endReadSnapshot();
    if (state_->batching && !state_->batchBegun) {
        database_.connection().beginWrite();
        state_->batchBegun = true;
    }
    std::optional<DatabaseError> failure;
    try {
        state_->rows->remove(*key);
        if (state_->batchBegun)
            state_->batched.push_back({state_->keys.position(), *key});
        state_->keys.deleteCurrent();
        return;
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
    if (IsOpen())
        state_->rows->releaseReads();
}

// Makes the batch's deletes permanent and ends its transaction; true when every one of them
// lasted (also when no transaction was begun). If the engine undid the transaction itself, or
// refuses the commit, each delete is done again on its own, in order, exactly as it would have
// been without a batch; at the first that fails, that row and every later one take their
// marks back, and its failure is the result.
std::optional<DatabaseError> Recordset::settleDeletes() {
    if (!state_->batchBegun)
        return std::nullopt;
    state_->batchBegun = false;
    const std::vector<DeletedRow> batched = std::move(state_->batched);
    state_->batched.clear();
    StoreConnection& connection = database_.connection();
    if (connection.inTransaction()) {
        if (connection.commit())
            return std::nullopt;
        connection.rollback();
    }
    for (size_t i = 0; i < batched.size(); ++i) {
        try {
            state_->rows->remove(batched[i].key);
        } catch (const DatabaseError& error) {
            for (size_t j = i; j < batched.size(); ++j)
                state_->keys.restore(batched[j].position);
            return error;
        }
    }
    return std::nullopt;
}

void Recordset::requireOpen() const {
    if (!IsOpen())
        throw misuse(u"record set is not open");
}

} // namespace kestrel
