// Reading a column of a statement's current row as text (odbc_text_reads.h).
#include "odbc/odbc_text_reads.h"

#include "odbc/odbc_handles.h"

#include <array>

namespace kestrel {

namespace {
// Long text is read in pieces of this many units (the template column holds 1024).
constexpr std::size_t kReadChunk = 512;
} // namespace

// Every value comes back as text: the program reads text only, and the driver converts other
// types. A piece that ends the value comes back with its length; one that does not, full.
FieldValue readText(SQLHSTMT statement, SQLUSMALLINT column) {
    std::u16string text;
    std::array<SQLWCHAR, kReadChunk + 1> piece; // written by the driver before it is read
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(statement, column, SQL_C_WCHAR, piece.data(),
                                        static_cast<SQLLEN>(sizeof piece), &indicator);
        if (rc == SQL_NO_DATA)
            return text;
        checkOdbc(rc, SQL_HANDLE_STMT, statement);
        if (indicator == SQL_NULL_DATA)
            return FieldValue{};
        // A piece that did not hold the rest comes back full, less its terminator.
        const bool more = rc == SQL_SUCCESS_WITH_INFO &&
                          (indicator == SQL_NO_TOTAL ||
                           indicator >= static_cast<SQLLEN>(sizeof piece - sizeof(SQLWCHAR)));
        const std::size_t units =
            more ? kReadChunk : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
        text.append(reinterpret_cast<const char16_t*>(piece.data()), std::min(units, kReadChunk));
        if (!more)
            return text;
    }
}

} // namespace kestrel
