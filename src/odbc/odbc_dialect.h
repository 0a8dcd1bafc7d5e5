#pragma once
// The connection text for each driver the engine knows, what a connection is set to once
// connected, and the identifier quoting both accept. (Everything else in which the tests' stand-in
// driver differs from the Access driver is in standin_cursor.h.)
#include "odbc/odbc_api.h"
#include "odbc/odbc_store.h"

#include <string>
#include <string_view>

namespace kestrel {

// The connection text for path through driver, the password, exclusive and read-only.
std::u16string odbcConnectionText(const OdbcDriver& driver, std::u16string_view path,
                                  const StoreOptions& options);

// What a connection through a driver of dialect is set to once connected. The Access driver
// needs nothing. The stand-in's page cache is made big enough to hold a table of many users, as
// the Access driver's buffer (sized from the machine's memory) does: with SQLite's default of
// 2 MB, the rows are read from the file twice when a set opens and fills a list, once for the
// keys and once for the values.
void prepareOdbcConnection(SQLHDBC connection, OdbcDialect dialect);

// An identifier in brackets, the form both drivers accept: [USER], [用户名]. A closing bracket
// inside the name is doubled.
std::u16string bracketIdentifier(std::u16string_view name);

} // namespace kestrel
