#include "db/field_text.h"

#include "db/conversion_error.h"
#include "db/recordset.h"

#include <QLocale>
#include <type_traits>

namespace kestrel {

/*
** null -> "" (it never repeats an earlier value); text -> itself, unchanged; integer -> its
** decimal text; real -> the shortest text that reads back as the same number; raw bytes ->
** ConversionError(kTypeMismatchCode).
*/
QString fieldText(const FieldValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return QString();
            else if constexpr (std::is_same_v<T, qint64>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', QLocale::FloatingPointShortest);
            else if constexpr (std::is_same_v<T, QString>)
                return v;
            else
                throw ConversionError(kTypeMismatchCode);
        },
        value);
}

QString readFieldText(Recordset& set, const QString& column) {
    return fieldText(set.GetFieldValue(column));
}

} // namespace kestrel
