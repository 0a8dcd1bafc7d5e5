#pragma once
// The statements that add a row, or change columns of the row with a rowid, with one "?" per
// value in the order of values (the rowid's "?" last). Both SQLite engines use them: the
// embedded one quoting names as "...", the SQLite ODBC driver as [...].
#include "db/store_engine.h"

#include <string>
#include <string_view>

namespace kestrel {

using QuoteIdentifier = std::u16string (*)(std::u16string_view name);

// "INSERT INTO <table> (<a>,<b>) VALUES (?,?)", or "... DEFAULT VALUES" without values.
std::u16string insertRowSql(std::u16string_view quotedTable, const ColumnValues& values,
                            QuoteIdentifier quote);

// "UPDATE <table> SET <a>=?,<b>=? WHERE rowid=?"; values must not be empty.
std::u16string updateRowSql(std::u16string_view quotedTable, const ColumnValues& values,
                            QuoteIdentifier quote);

} // namespace kestrel
