#pragma once
// Between the program's UTF-16 text and Qt's: both are UTF-16, so nothing is converted.
#include <QString>
#include <string>
#include <string_view>

namespace kestrel {

inline QString toQString(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

inline std::u16string toU16(const QString& text) {
    return text.toStdU16String();
}

} // namespace kestrel
