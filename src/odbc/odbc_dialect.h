#pragma once
// The connection text for each driver the engine knows, and the identifier quoting both
// accept. (Everything else in which the tests' stand-in driver differs from the Access driver
// is in standin_cursor.h.)
#include "odbc/odbc_api.h"
#include "odbc/odbc_store.h"

#include <string>
#include <string_view>

namespace kestrel {

// The connection text for path through driver, the password, exclusive and read-only.
std::u16string odbcConnectionText(const OdbcDriver& driver, std::u16string_view path,
                                  const StoreOptions& options);

// An identifier in brackets, the form both drivers accept: [USER], [用户名]. A closing bracket
// inside the name is doubled.
std::u16string bracketIdentifier(std::u16string_view name);

} // namespace kestrel
