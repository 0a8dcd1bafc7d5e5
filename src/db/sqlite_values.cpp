// Moving values between the program's UTF-16 text and SQLite statements without loss
// (sqlite_values.h).
#include "db/sqlite_values.h"

#include "db/enclosed_text.h"

#include "db/utf8_text.h"

#include <sqlite3.h>

namespace kestrel {

// Binds text as UTF-16 text; the engine copies it (SQLITE_TRANSIENT), so the caller's text
// may go away at once. An empty view may have a null data pointer, which the engine would
// bind as NULL: an empty text binds as '' instead.
int bindText(sqlite3_stmt* statement, int index, std::u16string_view text) {
    static const char16_t empty[] = u"";
    const char16_t* data = text.empty() ? empty : text.data();
    return sqlite3_bind_text16(statement, index, data, static_cast<int>(text.size() * 2),
                               SQLITE_TRANSIENT);
}

// Reads column index of the current row by its stored type. Text is read with its byte
// length, so embedded zero characters survive too. Text stored as UTF-8 that is well formed
// is decoded from the stored bytes as they are (measured faster than the engine's UTF-16
// conversion, bench/text_api); any other text is left to the engine's conversion, whose
// answer for malformed bytes is the one every read has always given.
FieldValue columnValue(sqlite3_stmt* statement, int index, bool storedAsUtf8) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return FieldValue(static_cast<std::int64_t>(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return FieldValue(sqlite3_column_double(statement, index));
    case SQLITE_TEXT: {
        if (storedAsUtf8) {
            const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            std::optional<std::u16string> decoded =
                decodeWellFormedUtf8(utf8, sqlite3_column_bytes(statement, index));
            if (decoded)
                return FieldValue(std::move(*decoded));
        }
        const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, index));
        const int bytes = sqlite3_column_bytes16(statement, index);
        if (text == nullptr)
            return FieldValue(std::u16string());
        return FieldValue(std::u16string(text, static_cast<std::size_t>(bytes) / 2));
    }
    case SQLITE_BLOB: {
        const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, index));
        const int bytes = sqlite3_column_bytes(statement, index);
        return FieldValue(FieldBytes(blob, blob + bytes));
    }
    default:
        return FieldValue();
    }
}

std::u16string quoteIdentifier(std::u16string_view name) {
    return enclosedText(name, u'"', u'"');
}

} // namespace kestrel
