#pragma once
// Statements both cursors run beside their own: a table's columns, and a statement with text
// values bound as long wide text (never pasted in as literals, which Jet cuts at 255).
#include "db/store_engine.h"
#include "odbc/odbc_api.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

// The columns of quotedTable, from "SELECT * FROM <table>" prepared but not run. A missing
// table raises here or, with a driver that prepares lazily, when a cursor first runs.
std::vector<std::u16string> describeColumns(SQLHDBC connection, const std::u16string& quotedTable);

// Runs sql on a statement of its own with values' texts bound in order as SQL_WLONGVARCHAR,
// then extra (when given) as a 64-bit integer.
void runWithValues(SQLHDBC connection, std::u16string sql, const ColumnValues& values,
                   std::optional<std::int64_t> extra);

} // namespace kestrel
