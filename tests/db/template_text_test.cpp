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
    TemplateBytes templ{};
    size_t i = 0;
    for (int b : bytes)
        templ[i++] = static_cast<std::uint8_t>(b);
    return templ;
}

// The pairs of every byte value from 0 to 255 in order, written out: one line per tens digit,
// whose character runs from "0" to "I" (the characters after "9" are ":;<=>?@" and then "A").
// The encoder's output is checked against this text, never against a second computation of
// its own rule.
constexpr std::u16string_view kEveryPair = u"00010203040506070809"
                                           u"10111213141516171819"
                                           u"20212223242526272829"
                                           u"30313233343536373839"
                                           u"40414243444546474849"
                                           u"50515253545556575859"
                                           u"60616263646566676869"
                                           u"70717273747576777879"
                                           u"80818283848586878889"
                                           u"90919293949596979899"
                                           u":0:1:2:3:4:5:6:7:8:9"
                                           u";0;1;2;3;4;5;6;7;8;9"
                                           u"<0<1<2<3<4<5<6<7<8<9"
                                           u"=0=1=2=3=4=5=6=7=8=9"
                                           u">0>1>2>3>4>5>6>7>8>9"
                                           u"?0?1?2?3?4?5?6?7?8?9"
                                           u"@0@1@2@3@4@5@6@7@8@9"
                                           u"A0A1A2A3A4A5A6A7A8A9"
                                           u"B0B1B2B3B4B5B6B7B8B9"
                                           u"C0C1C2C3C4C5C6C7C8C9"
                                           u"D0D1D2D3D4D5D6D7D8D9"
                                           u"E0E1E2E3E4E5E6E7E8E9"
                                           u"F0F1F2F3F4F5F6F7F8F9"
                                           u"G0G1G2G3G4G5G6G7G8G9"
                                           u"H0H1H2H3H4H5H6H7H8H9"
                                           u"I0I1I2I3I4I5";

// The expected pair for byte b, looked up in kEveryPair.
QString pairOf(int b) {
    return qs(kEveryPair.substr(static_cast<std::size_t>(2 * b), 2));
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
    QTest::newRow("all zero") << TemplateBytes{} << QString(1024, QLatin1Char('0'));
}

// The text starts with the expected pairs, and the bytes the module left untouched give "00"
// pairs up to exactly 1024 characters.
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
    char buffer[1030];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EncodeTemplateText(buffer, templ.data());
    QCOMPARE(QByteArray(buffer, 1024), QByteArray("I5").repeated(512));
    QCOMPARE(QByteArray(buffer + 1024, 6), QByteArray("######"));
}

// A template holding every byte value, 0 to 255 and then 255 down to 0, gives exactly the
// written-out pairs, and the text decodes back to it.
void TemplateTextTest::everyByteValueRoundTrips() {
    QCOMPARE(kEveryPair.size(), std::size_t(512));
    TemplateBytes templ{};
    QString expected;
    for (int i = 0; i < 256; ++i)
        templ[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 256; ++i)
        templ[static_cast<std::size_t>(256 + i)] = static_cast<std::uint8_t>(255 - i);
    for (const std::uint8_t b : templ)
        expected += pairOf(b);
    const QString text = qs(templateColumnText(templ));
    QCOMPARE(text.left(512), qs(kEveryPair));
    QCOMPARE(text, expected);
    const std::optional<TemplateBytes> decoded = decodeTemplateText(u16(text));
    QVERIFY(decoded);
    QVERIFY(*decoded == templ);
}

// Random templates give the written-out pair of each byte, in byte order, and decode back.
void TemplateTextTest::randomTemplatesRoundTrip() {
    QRandomGenerator random(20240611);
    for (int round = 0; round < 200; ++round) {
        TemplateBytes templ{};
        QString expected;
        for (std::uint8_t& b : templ) {
            b = static_cast<std::uint8_t>(random.bounded(256));
            expected += pairOf(b);
        }
        const QString text = qs(templateColumnText(templ));
        QCOMPARE(text, expected);
        const std::optional<TemplateBytes> decoded = decodeTemplateText(u16(text));
        QVERIFY(decoded);
        QVERIFY(*decoded == templ);
    }
}

void TemplateTextTest::decoderRejectsMalformedTexts_data() {
    QTest::addColumn<QString>("text");
    const QString good = QString(1024, QLatin1Char('0'));
    const auto withPair = [&good](int at, const QString& pair) {
        QString text = good;
        text.replace(at, 2, pair);
        return text;
    };
    QTest::newRow("one character short") << good.left(1023);
    QTest::newRow("one character more") << good + QLatin1Char('0');
    QTest::newRow("a terminator stored with it") << good + QChar(0);
    QTest::newRow("empty") << QString();
    QTest::newRow("I6 (266)") << withPair(10, QStringLiteral("I6"));
    QTest::newRow("I9 at the end") << withPair(1022, QStringLiteral("I9"));
    QTest::newRow("first character below '0'") << withPair(0, QStringLiteral("/5"));
    QTest::newRow("first character above 'I'") << withPair(0, QStringLiteral("J0"));
    QTest::newRow("second character ':'") << withPair(2, QStringLiteral("1:"));
    QTest::newRow("second character a letter") << withPair(2, QStringLiteral("1A"));
    QTest::newRow("pairs out of step")
        << QStringLiteral("0") + good.left(1022) + QStringLiteral("I");
    QTest::newRow("a full-width digit") << withPair(4, QStringLiteral("１0"));
    QTest::newRow("a blank") << withPair(6, QStringLiteral(" 0"));
}

void TemplateTextTest::decoderRejectsMalformedTexts() {
    QFETCH(QString, text);
    QVERIFY(!decodeTemplateText(u16(text)).has_value());
}

QTEST_GUILESS_MAIN(TemplateTextTest)
#include "template_text_test.moc"
