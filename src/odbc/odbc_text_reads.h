#pragma once
// Reading a column of a statement's current row as the program's text.
#include "db/field_value.h"
#include "odbc/odbc_api.h"

namespace kestrel {

// The value of column (1-based) of the statement's current row as text, read with SQLGetData
// in pieces (long text included), or null. DatabaseError with the driver's diagnostics.
FieldValue readText(SQLHSTMT statement, SQLUSMALLINT column);

} // namespace kestrel
