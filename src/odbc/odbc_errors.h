#pragma once
// What an ODBC driver's diagnostic means to the administrator: the store's code whose Chinese
// sentence fits it (a locked file, a missing table, a wrong password...), and a description
// that names the SQLSTATE and the driver's native code before the driver's own text.
#include "db/database_error.h"

#include <string>
#include <string_view>

namespace kestrel {

// The store code for a diagnostic: chosen by SQLSTATE, then by the Access driver's native
// code, then by the words of the text where a driver puts its meaning only there.
int storeCodeOfOdbcDiagnostic(std::u16string_view sqlState, long nativeCode,
                              std::u16string_view text);

// The DatabaseError for one diagnostic: "<sentence>(SQLSTATE <state>, <native>: <text>)".
DatabaseError odbcFailure(std::u16string_view sqlState, long nativeCode, std::u16string_view text);

} // namespace kestrel
