#pragma once
// The Jet suite's own ODBC calls, apart from the engine under test: making a fresh Jet4 file
// with the three tables and a database password, and the second connection that changes it
// behind a record set's back. Windows only (odbc32, odbccp32).
#include "contract_engine.h"

#include <memory>
#include <string>
#include <string_view>

namespace kestrel::contract {

// A fresh Jet4 file at path through driver (CREATE_DB), the three tables without a key (the
// template column as MEMO), and password set as its database password. std::runtime_error
// with the driver's diagnostics on failure.
void createJetFile(const std::u16string& driver, const std::u16string& path,
                   std::u16string_view password);

// A connection through driver with the given connection-string attributes after the driver
// ("DBQ=...;PWD=..."). std::runtime_error with the driver's diagnostics on failure.
std::unique_ptr<FileConnection> connectOdbcFile(const std::u16string& driver,
                                                std::u16string_view attributes);

} // namespace kestrel::contract
