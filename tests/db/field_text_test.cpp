// How column values become text, and the messages shown for values that cannot.
#include "db/conversion_error.h"
#include "db/field_text.h"

#include "qt_u16.h"

#include <QtTest>

using namespace kestrel;
using kestrel::test::qs;

// The declaration lets FieldValue be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(kestrel::FieldValue)

class FieldTextTest : public QObject {
    Q_OBJECT

  private slots:
    void valueToText_data();
    void valueToText();
    void rawBytesHaveNoText_data();
    void rawBytesHaveNoText();
    void conversionMessage_data();
    void conversionMessage();
};

void FieldTextTest::valueToText_data() {
    QTest::addColumn<FieldValue>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null: empty text") << FieldValue() << QString();
    QTest::newRow("text unchanged")
        << FieldValue(std::u16string(u"张三 ü 😀")) << QStringLiteral("张三 ü 😀");
    // -9007199254740993 is -(2^53+1), which no double can hold. The exact text shows that integers
    // are printed from the int64 itself, not through a double.
    QTest::newRow("integer") << FieldValue(std::int64_t(-9007199254740993))
                             << QStringLiteral("-9007199254740993");
    // Reals print in the shortest form that reads back to the same double: 0.1 rather than its
    // long exact expansion.
    QTest::newRow("real, shortest form") << FieldValue(0.1) << QStringLiteral("0.1");
    QTest::newRow("real with a fraction") << FieldValue(2.5) << QStringLiteral("2.5");
    QTest::newRow("whole real") << FieldValue(3.0) << QStringLiteral("3");
    // A large real uses the exponent form, giving 1e+20 rather than 21 digits.
    QTest::newRow("large real") << FieldValue(1e20) << QStringLiteral("1e+20");
    // 0.30000000000000004 needs all 17 digits, because fewer would read back as 0.3.
    QTest::newRow("real needing 17 digits")
        << FieldValue(0.30000000000000004) << QStringLiteral("0.30000000000000004");
}

void FieldTextTest::valueToText() {
    QFETCH(FieldValue, value);
    QFETCH(QString, text);
    QCOMPARE(qs(fieldText(value)), text);
    // For reals, the text must also parse back to the same value, so the shortest form loses
    // nothing.
    if (std::holds_alternative<double>(value))
        QCOMPARE(qs(fieldText(value)).toDouble(), std::get<double>(value));
}

void FieldTextTest::rawBytesHaveNoText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("bytes") << QByteArray("\x00\xff", 2);
    QTest::newRow("empty blob") << QByteArray();
}

// A blob has no text form, even when empty: fieldText throws a ConversionError with the
// type-mismatch code and message.
void FieldTextTest::rawBytesHaveNoText() {
    QFETCH(QByteArray, bytes);
    try {
        (void)fieldText(FieldValue(FieldBytes(bytes.begin(), bytes.end())));
        // This line is reached only if fieldText returned instead of throwing.
        QFAIL("no ConversionError");
    } catch (const ConversionError& error) {
        QCOMPARE(error.code(), kTypeMismatchCode);
        QCOMPARE(qs(error.message()), QStringLiteral("类型不匹配。"));
    }
}

void FieldTextTest::conversionMessage_data() {
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("type mismatch") << 0x80020005u << QStringLiteral("类型不匹配。");
    QTest::newRow("out of memory") << 0x8007000Eu << QStringLiteral("内存不足。");
    // The numbered range 0x80040201 to 0x8004FFFF prints n = code − 0x80040200. So 0x80040305
    // gives 0x105 = 261, and 0x8004FFFF gives 0xFDFF = 65023.
    QTest::newRow("first numbered code") << 0x80040201u << QStringLiteral("IDispatch error #1");
    QTest::newRow("a numbered code") << 0x80040305u << QStringLiteral("IDispatch error #261");
    QTest::newRow("last numbered code") << 0x8004FFFFu << QStringLiteral("IDispatch error #65023");
    QTest::newRow("just below the numbered range")
        << 0x80040200u << QStringLiteral("Unknown error 0x80040200");
    QTest::newRow("just above the numbered range")
        << 0x80050000u << QStringLiteral("Unknown error 0x80050000");
    // Codes with no message of their own print as "Unknown error" with upper-case hex and no zero
    // padding.
    QTest::newRow("unspecified failure")
        << 0x80004005u << QStringLiteral("Unknown error 0x80004005");
    QTest::newRow("upper-case hexadecimal")
        << 0x8000FFFAu << QStringLiteral("Unknown error 0x8000FFFA");
    QTest::newRow("no padding") << 0x5u << QStringLiteral("Unknown error 0x5");
}

void FieldTextTest::conversionMessage() {
    QFETCH(uint, code);
    QFETCH(QString, message);
    QCOMPARE(qs(kestrel::conversionMessage(code)), message);
}

QTEST_GUILESS_MAIN(FieldTextTest)
#include "field_text_test.moc"
