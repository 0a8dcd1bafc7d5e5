#pragma once
// One column value as the store hands it out: null, or a value of one of SQLite's four types.
#include <QByteArray>
#include <QString>
#include <variant>

namespace kestrel {

using FieldValue = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNull(const FieldValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

} // namespace kestrel
