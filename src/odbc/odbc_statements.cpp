// Statements the cursors run beside their own (odbc_statements.h).
#include "odbc/odbc_statements.h"

#include "odbc/odbc_handles.h"

#include <algorithm>
#include <array>

namespace kestrel {

std::vector<std::u16string> describeColumns(SQLHDBC connection, const std::u16string& quotedTable) {
    OdbcStatement described = allocateOdbcHandle<SQL_HANDLE_STMT>(connection);
    SQLHSTMT statement = described.get();
    // Prepared only: SQLNumResultCols and SQLDescribeColW describe the result without fetching a
    // row.
    std::u16string select = u"SELECT * FROM " + quotedTable;
    checkOdbc(SQLPrepareW(statement, odbcText(select), SQL_NTS), SQL_HANDLE_STMT, statement);
    SQLSMALLINT count = 0;
    checkOdbc(SQLNumResultCols(statement, &count), SQL_HANDLE_STMT, statement);
    std::vector<std::u16string> columns;
    for (SQLSMALLINT column = 1; column <= count; ++column) {
        // 256 units, of which 255 are offered as capacity, so a long name is cut and still ends in
        // a zero.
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
        columns.push_back(zeroEndedOdbcText(name.data(), name.size() - 1, length));
    }
    return columns;
}

void runWithValues(SQLHDBC connection, std::u16string sql, const ColumnValues& values,
                   std::optional<std::int64_t> extra) {
    OdbcStatement run = allocateOdbcHandle<SQL_HANDLE_STMT>(connection);
    struct Bound {
        std::u16string text;
        SQLLEN length = 0;
    };
    // Sized once and never grown, so the text pointers and length addresses bound below stay valid
    // until the statement runs.
    std::vector<Bound> bound(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        bound[i].text = values[i].second;
        // The length indicator counts bytes without the ending zero: "abc" gives 6.
        bound[i].length = static_cast<SQLLEN>(bound[i].text.size() * sizeof(SQLWCHAR));
        bound[i].text.push_back(u'\0');
        // The column size counts units with the zero and the buffer length bytes with it: "abc"
        // gives 4 and 8.
        checkOdbc(SQLBindParameter(run.get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                                   SQL_C_WCHAR, SQL_WLONGVARCHAR,
                                   std::max<SQLULEN>(bound[i].text.size(), 1), 0,
                                   odbcText(bound[i].text),
                                   static_cast<SQLLEN>(bound[i].text.size() * sizeof(SQLWCHAR)),
                                   &bound[i].length),
                  SQL_HANDLE_STMT, run.get());
    }
    // number and numberLength stay alive until SQLExecDirectW returns, as the binding requires.
    std::int64_t number = extra.value_or(0);
    SQLLEN numberLength = 0;
    if (extra) {
        // The integer follows the texts: with two values it is parameter 3.
        checkOdbc(SQLBindParameter(run.get(), static_cast<SQLUSMALLINT>(values.size() + 1),
                                   SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &number, 0,
                                   &numberLength),
                  SQL_HANDLE_STMT, run.get());
    }
    // The statement handle is freed when run leaves scope, whether this succeeds or throws.
    checkOdbc(SQLExecDirectW(run.get(), odbcText(sql), SQL_NTS), SQL_HANDLE_STMT, run.get());
}

} // namespace kestrel
