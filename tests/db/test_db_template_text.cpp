// The stored text form of a fingerprint template, which the scanner's own software reads.
#include "db/template_text.h"
#include "qt_u16.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::u16;

namespace {

// A template whose first bytes are given and whose rest the module left at zero.
TemplateBytes templateStartingWith(std::initializer_list<int> bytes) {
    // Zero-initialized, so every byte after the given ones is 0 and encodes as "00".
    TemplateBytes templ{};
    size_t i = 0;
    for (int b : bytes)
        templ[i++] = static_cast<std::uint8_t>(b);
    return templ;
}

} // namespace

class TemplateTextTest : public QObject {
    Q_OBJECT

  private slots:
    void encoding_data();
    void encoding();
    void encoderWritesExactly1024Characters();
    void everyByteValueRoundTrips();
    void randomTemplatesRoundTrip();
    void decoderRejectsMalformedTexts_data();
    void decoderRejectsMalformedTexts();
};

// Each byte b becomes '0'+b/10 then '0'+b%10, so the worked example gives 0→00, 7→07, 10→10,
// 99→99, 100→:0, 127→<7, 128→<8, 200→D0, 255→I5.
void TemplateTextTest::encoding_data() {
    QTest::addColumn<TemplateBytes>("templ");
    QTest::addColumn<QString>("start"); // the text's first characters
    QTest::newRow("the worked example")
        << templateStartingWith({0, 7, 10, 99, 100, 127, 128, 200, 255})
        << QStringLiteral("00071099:0<7<8D0I5");
    QTest::newRow("100, 199, 250, 255")
        << templateStartingWith({100, 199, 250, 255}) << QStringLiteral(":0C9I0I5");
    QTest::newRow("every first character from ':' to 'I'")
        << templateStartingWith(
               {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210, 220, 230, 240, 250})
        << QStringLiteral(":0;0<0=0>0?0@0A0B0C0D0E0F0G0H0I0");
    // 1024 characters at two per byte means 512 zero bytes, each giving "00".
    QTest::newRow("all zero") << TemplateBytes{} << QString(1024, QLatin1Char('0'));
}

/*
** The text starts with the expected pairs, and the bytes the module left untouched give "00"
** pairs up to exactly 1024 characters.
*/
void TemplateTextTest::encoding() {
    QFETCH(TemplateBytes, templ);
    QFETCH(QString, start);
    const QString text = qs(templateColumnText(templ));
    QCOMPARE(text.size(), 1024);
    QCOMPARE(text.left(start.size()), start);
    QCOMPARE(text.mid(start.size()), QString(1024 - start.size(), QLatin1Char('0')));
}

// The 8-bit encoder writes its 1024 characters and not one more (no terminator).
void TemplateTextTest::encoderWritesExactly1024Characters() {
    TemplateBytes templ{};
    templ.fill(255);
    // Six spare bytes past the 1024 are pre-set to '#'; a terminator or any further write by the
    // encoder would show in the second comparison.
    char buffer[1030];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EncodeTemplateText(buffer, templ.data());
    // 255 encodes as 'I' ('0'+25) and '5', so an all-255 template is "I5" repeated 512 times.
    QCOMPARE(QByteArray(buffer, 1024), QByteArray("I5").repeated(512));
    QCOMPARE(QByteArray(buffer + 1024, 6), QByteArray("######"));
}

void TemplateTextTest::everyByteValueRoundTrips() {
    for (int b = 0; b <= 255; ++b) {
        TemplateBytes templ{};
        templ.fill(static_cast<std::uint8_t>(b));
        const QString text = qs(templateColumnText(templ));
        const QString pair = text.left(2);
        // Checks the pair formula for each byte value, e.g. 73 gives '7' and '3', and 160 gives
        // '@' ('0'+16) and '0'.
        QCOMPARE(pair.at(0).unicode(), char16_t(0x30 + b / 10));
        QCOMPARE(pair.at(1).unicode(), char16_t(0x30 + b % 10));
        const std::optional<TemplateBytes> decoded = decodeTemplateText(u16(text));
        QVERIFY(decoded);
        QVERIFY(*decoded == templ);
    }
}

void TemplateTextTest::randomTemplatesRoundTrip() {
    // A fixed seed makes every round repeatable when a check fails.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 200; ++round) {
        TemplateBytes templ{};
        for (std::uint8_t& b : templ)
            b = static_cast<std::uint8_t>(random.bounded(256));
        const QString text = qs(templateColumnText(templ));
        QCOMPARE(text.size(), 1024);
        for (QChar c : text)
            QVERIFY2(c.unicode() >= 0x30 && c.unicode() <= 0x49, qPrintable(text));
        const std::optional<TemplateBytes> decoded = decodeTemplateText(u16(text));
        QVERIFY(decoded);
        QVERIFY(*decoded == templ);
    }
}

void TemplateTextTest::decoderRejectsMalformedTexts_data() {
    QTest::addColumn<QString>("text");
    const QString good = QString(1024, QLatin1Char('0'));
    // Returns the all-'0' text, which decodes, with two characters replaced at offset at, so each
    // row breaks exactly one rule.
    const auto withPair = [&good](int at, const QString& pair) {
        QString text = good;
        text.replace(at, 2, pair);
        return text;
    };
    QTest::newRow("one character short") << good.left(1023);
    QTest::newRow("one character more") << good + QLatin1Char('0');
    QTest::newRow("a terminator stored with it") << good + QChar(0);
    QTest::newRow("empty") << QString();
    // A pair whose value passes 255 is refused even though both its characters are in range.
    QTest::newRow("I6 (266)") << withPair(10, QStringLiteral("I6"));
    QTest::newRow("I9 at the end") << withPair(1022, QStringLiteral("I9"));
    QTest::newRow("first character below '0'") << withPair(0, QStringLiteral("/5"));
    QTest::newRow("first character above 'I'") << withPair(0, QStringLiteral("J0"));
    QTest::newRow("second character ':'") << withPair(2, QStringLiteral("1:"));
    QTest::newRow("second character a letter") << withPair(2, QStringLiteral("1A"));
    // Same length as a good text but shifted by one character, so the last pair is "0I", whose
    // second character is no digit.
    QTest::newRow("pairs out of step")
        << QStringLiteral("0") + good.left(1022) + QStringLiteral("I");
    // Only ASCII characters count: a full-width digit and a blank are both refused.
    QTest::newRow("a full-width digit") << withPair(4, QStringLiteral("１0"));
    QTest::newRow("a blank") << withPair(6, QStringLiteral(" 0"));
}

void TemplateTextTest::decoderRejectsMalformedTexts() {
    QFETCH(QString, text);
    QVERIFY(!decodeTemplateText(u16(text)).has_value());
}

QTEST_GUILESS_MAIN(TemplateTextTest)
#include "test_db_template_text.moc"
