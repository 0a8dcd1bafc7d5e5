// Text read from a UTF-8 file: well-formed bytes read as exactly their characters (what the
// engine's own UTF-16 conversion gives, except that U+FFFE and U+FFFF stay themselves), and
// malformed bytes are still left to the engine.
#include "db/database.h"
#include "db/sqlite_handles.h"
#include "db/sqlite_values.h"
#include "db/utf8_text.h"
#include "qt_u16.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::u16;

namespace {

// Makes an SQLite file at path with one table, in the given text encoding.
bool makeFile(const QString& path, const char* encoding) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &raw) != SQLITE_OK)
        return false;
    const ConnectionPtr owner(raw);
    const QByteArray sql = QByteArray("PRAGMA encoding='") + encoding + "'; CREATE TABLE t(x)";
    return sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

class Utf8TextTest : public QObject {
    Q_OBJECT

  private slots:
    void sameAsTheEngine_data() {
        // quick says whether decodeWellFormedUtf8 takes the bytes itself; the rows marked false
        // are malformed UTF-8 and are left to the engine.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("quick"); // decoded without the engine

        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("ASCII") << QByteArray("admin") << true;
        QTest::newRow("CJK") << QByteArray("用户名") << true;
        QTest::newRow("embedded zero") << QByteArray("a\0b", 3) << true;
        QTest::newRow("outside the BMP") << QByteArray("\xF0\x9F\x98\x80") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "a")
                                         << true;
        QTest::newRow("U+FFFD itself") << QByteArray("\xEF\xBF\xBD") << true;
        QTest::newRow("last before the surrogates") << QByteArray("\xED\x9F\xBF") << true;
        QTest::newRow("U+10FFFF") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        // U+FFFE and U+FFFF are well-formed and decoded quickly, yet sameAsTheEngine expects them
        // to differ from the engine's conversion.
        QTest::newRow("U+FFFE") << QByteArray("\xEF\xBF\xBE") << true;
        QTest::newRow("U+FFFF") << QByteArray("\xEF\xBF\xBF") << true;
        QTest::newRow("stray continuation") << QByteArray("a\x80"
                                                          "b")
                                            << false;
        QTest::newRow("cut sequence") << QByteArray("\xE7\x94") << false;
        QTest::newRow("overlong zero") << QByteArray("\xC0\x80") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("five-byte lead") << QByteArray("\xF8\x88\x80\x80\x80") << false;
        QTest::newRow("bare FF") << QByteArray("\xFF") << false;
    }

    void sameAsTheEngine() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, quick);
        // Checks the quick decoder's own verdict before comparing the two ways of reading.
        QCOMPARE(decodeWellFormedUtf8(bytes.constData(), int(bytes.size())).has_value(), quick);

        sqlite3* raw = nullptr;
        // An in-memory database is enough: SELECT ? returns the bound bytes as text without any
        // table.
        QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
        const ConnectionPtr db(raw);
        const StatementPtr select = prepareStatement(raw, u"SELECT ?");
        const auto read = [&](bool storedAsUtf8) {
            // Reset before each rebind so the same statement can be stepped once per way of
            // reading.
            sqlite3_reset(select.get());
            // SQLITE_TRANSIENT makes SQLite copy the bytes, and the explicit length keeps an
            // embedded zero inside the text.
            sqlite3_bind_text(select.get(), 1, bytes.constData(), int(bytes.size()),
                              SQLITE_TRANSIENT);
            sqlite3_step(select.get());
            return qs(std::get<std::u16string>(columnValue(select.get(), 0, storedAsUtf8)));
        };
        if (bytes == "\xEF\xBF\xBE" || bytes == "\xEF\xBF\xBF") {
            // The engine would turn the two noncharacters into U+FFFD; they read as stored.
            QCOMPARE(read(true), QString(QChar(bytes == "\xEF\xBF\xBE" ? 0xFFFE : 0xFFFF)));
            QCOMPARE(read(false), QString(QChar(0xFFFD)));
        } else {
            // For every other row, including the malformed ones the quick path declines, both ways
            // of reading give the same QString.
            QCOMPARE(read(true), read(false));
        }
    }

    // The quick way is only taken for files that keep their text as UTF-8.
    void encodingOfTheFile() {
        QTemporaryDir dir;
        const QString utf8 = dir.filePath(QStringLiteral("utf8.db"));
        const QString utf16 = dir.filePath(QStringLiteral("utf16.db"));
        // One file per encoding, so storesUtf8Text is seen both true and false on otherwise alike
        // files.
        QVERIFY(makeFile(utf8, "UTF-8"));
        QVERIFY(makeFile(utf16, "UTF-16le"));
        Database first;
        // An empty connect text, which Open accepts.
        first.Open(u16(utf8), false, false, u"");
        QVERIFY(first.storesUtf8Text());
        Database second;
        second.Open(u16(utf16), false, false, u"");
        QVERIFY(!second.storesUtf8Text());
    }
};

QTEST_GUILESS_MAIN(Utf8TextTest)
#include "utf8_text_test.moc"
