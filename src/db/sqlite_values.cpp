#include "db/sqlite_values.h"

#include "db/utf8_text.h"

#include <sqlite3.h>

namespace kestrel {

/*
** Binds text as UTF-16 text; the engine copies it (SQLITE_TRANSIENT), so the QString may go
** away at once. QString::utf16() is never null, so an empty text binds as '' and not NULL.
*/
int bindText(sqlite3_stmt* statement, int index, const QString& text) {
    return sqlite3_bind_text16(statement, index, text.utf16(),
                               static_cast<int>(text.size() * qsizetype(sizeof(char16_t))),
                               SQLITE_TRANSIENT);
}

/*
** Reads column index of the current row by its stored type. Text is read as UTF-16 with its
** byte length, so embedded zero characters survive too. Text stored as UTF-8 that is well
** formed is decoded from the stored bytes as they are; any other text is left to the engine's
** conversion, whose answer for malformed bytes is the one every read has always given.
*/
FieldValue columnValue(sqlite3_stmt* statement, int index, bool storedAsUtf8) {
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return FieldValue(static_cast<qint64>(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return FieldValue(sqlite3_column_double(statement, index));
    case SQLITE_TEXT: {
        if (storedAsUtf8) {
            const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement, index));
            std::optional<QString> decoded =
                decodeWellFormedUtf8(utf8, sqlite3_column_bytes(statement, index));
            if (decoded)
                return FieldValue(std::move(*decoded));
        }
        const void* text = sqlite3_column_text16(statement, index);
        const int bytes = sqlite3_column_bytes16(statement, index);
        return FieldValue(
            QString(static_cast<const QChar*>(text), bytes / qsizetype(sizeof(char16_t))));
    }
    case SQLITE_BLOB: {
        const void* blob = sqlite3_column_blob(statement, index);
        const int bytes = sqlite3_column_bytes(statement, index);
        return FieldValue(QByteArray(static_cast<const char*>(blob), bytes));
    }
    default:
        return FieldValue();
    }
}

QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace kestrel
