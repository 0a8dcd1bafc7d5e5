#pragma once
// Moving values between Qt and SQLite statements without loss: text goes in and out as
// UTF-16, so every character (CJK, emoji, quotes) comes back exactly as it was stored.
#include "db/field_value.h"
#include <QString>

struct sqlite3_stmt;

namespace kestrel {

// Binds text to parameter index (1-based) of statement as a text value; an empty text stays
// an empty text (never null). Returns the engine's result code.
int bindText(sqlite3_stmt* statement, int index, const QString& text);

// The value of column index (0-based) of the statement's current row. storedAsUtf8: the
// database keeps its text as UTF-8 (Database::storesUtf8Text); well-formed text is then
// decoded here, faster than the engine's conversion and with the same result.
FieldValue columnValue(sqlite3_stmt* statement, int index, bool storedAsUtf8 = false);

// An identifier (table or column name) as SQL text: in double quotes, inner quotes doubled,
// so no name can end the identifier early.
QString quoteIdentifier(const QString& name);

} // namespace kestrel
