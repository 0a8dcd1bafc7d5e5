#pragma once
// For tests written with Qt Test against the portable core: the program's UTF-16 text and
// Qt's QString are the same code units, so these conversions change nothing; and QCOMPARE
// prints a std::u16string it finds different.
#include <QString>
#include <QtTest>
#include <string>
#include <string_view>

namespace kestrel::test {

inline std::u16string u16(const QString& text) {
    return text.toStdU16String();
}

inline QString qs(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

} // namespace kestrel::test

namespace QTest {
template <> inline char* toString(const std::u16string& text) {
    return QTest::toString(kestrel::test::qs(text));
}
} // namespace QTest
