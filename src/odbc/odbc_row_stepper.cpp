// The stand-in driver's reads inside a read snapshot (odbc_row_stepper.h).
#include "odbc/odbc_row_stepper.h"

#include "odbc/odbc_dialect.h"
#include "odbc/odbc_text_reads.h"

namespace kestrel {

namespace {
// Rows stepped over before a fresh run is cheaper.
constexpr int kMaxSkippedRows = 8;
} // namespace

std::optional<FieldValue> OdbcRowStepper::read(SQLHDBC connection,
                                               const std::u16string& quotedTable,
                                               const std::u16string& quotedColumn,
                                               std::int64_t rowid) {
    // A missing statement or a different column both build a fresh one; assigning statement_ frees
    // the old handle.
    if (statement_.get() == nullptr || column_ != quotedColumn) {
        statement_ = allocateOdbcHandle<SQL_HANDLE_STMT>(connection);
        running_ = onRow_ = false;
        column_ = quotedColumn;
        // Ordered by rowid from a starting rowid, so one run can serve a string of ascending
        // reads.
        std::u16string sql = u"SELECT rowid, " + quotedColumn + u" FROM " + quotedTable +
                             u" WHERE rowid>=? ORDER BY rowid";
        checkOdbc(SQLPrepareW(statement_.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT,
                  statement_.get());
        // The parameter is bound to the member from_, so whatever from_ holds when SQLExecute runs
        // is the run's start.
        checkOdbc(SQLBindParameter(statement_.get(), 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT,
                                   0, 0, &from_, 0, &fromLength_),
                  SQL_HANDLE_STMT, statement_.get());
        // Bound, the rowid arrives with each fetch instead of costing a call of its own.
        checkOdbc(SQLBindCol(statement_.get(), 1, SQL_C_SBIGINT, &rowid_, 0, &rowidLength_),
                  SQL_HANDLE_STMT, statement_.get());
    }
    // False means no row with that rowid: the run ended or skipped past it.
    if (!locate(rowid))
        return std::nullopt;
    // value_ caches column 2 of the current row until the next fetch, so reading the same row
    // twice costs one call.
    if (!value_)
        value_ = readText(statement_.get(), 2);
    return value_;
}

std::optional<bool> OdbcRowStepper::exists(std::int64_t rowid) {
    if (statement_.get() == nullptr)
        return std::nullopt;
    return locate(rowid);
}

void OdbcRowStepper::release() {
    if (running_)
        SQLCloseCursor(statement_.get());
    running_ = onRow_ = false;
}

bool OdbcRowStepper::locate(std::int64_t rowid) {
    if (running_ && onRow_ && rowid_ == rowid)
        return true;
    // Standing on rowid 10 and wanting 13, fetches give 11, 12, 13 and the read is answered with
    // no new run; if 12 is followed by 14, 13 is absent.
    if (running_ && onRow_ && rowid_ < rowid) {
        // skipped runs 0 through 8, so at most nine fetches before falling back to a fresh run.
        for (int skipped = 0; onRow_ && rowid_ < rowid && skipped <= kMaxSkippedRows; ++skipped)
            fetch();
        if (onRow_ && rowid_ == rowid)
            return true;
        if (!onRow_ || rowid_ > rowid)
            return false;
    }
    // A wanted rowid behind the current row, or too far ahead, closes the run and starts another
    // at exactly that rowid.
    release();
    from_ = rowid;
    checkOdbc(SQLExecute(statement_.get()), SQL_HANDLE_STMT, statement_.get());
    running_ = true;
    fetch();
    return onRow_ && rowid_ == rowid;
}

// One fetch; past the last row onRow_ is false. DatabaseError (run ended) when the driver fails.
void OdbcRowStepper::fetch() {
    value_.reset();
    const SQLRETURN rc = SQLFetch(statement_.get());
    // SQL_SUCCESS_WITH_INFO counts as being on a row; SQL_NO_DATA leaves running_ set so release
    // still closes the cursor.
    onRow_ = SQL_SUCCEEDED(rc);
    if (rc == SQL_NO_DATA)
        return;
    if (!onRow_) {
        // After a failed fetch, running_ is false so release does not close the cursor again.
        running_ = false;
        throwOdbcError(SQL_HANDLE_STMT, statement_.get(), rc);
    }
}

} // namespace kestrel
