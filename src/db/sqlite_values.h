#pragma once
// Moving values between the program's UTF-16 text and SQLite statements without loss: text
// goes in as UTF-16, so every character (CJK, emoji, quotes) comes back exactly as stored.
#include "db/field_value.h"

#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace kestrel {

// Binds text to parameter index (1-based) of statement as a text value; an empty text stays
// an empty text (never null). Returns the engine's result code.
int bindText(sqlite3_stmt* statement, int index, std::u16string_view text);

// The value of column index (0-based) of the statement's current row. storedAsUtf8: the
// database keeps its text as UTF-8 (Database::storesUtf8Text); well-formed text is then
// decoded here, faster than the engine's conversion and with the same result.
FieldValue columnValue(sqlite3_stmt* statement, int index, bool storedAsUtf8 = false);

// An identifier (table or column name) as SQL text: in double quotes, inner quotes doubled,
// so no name can end the identifier early.
std::u16string quoteIdentifier(std::u16string_view name);

} // namespace kestrel
