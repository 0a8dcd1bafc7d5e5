// The engine a file opens with is chosen by its first bytes: what each start of a file reads
// as, and what the Linux product does with it (SQLite opens; a Jet or ACE file, like any file
// it cannot open, is a database that cannot be opened, and stays as it was).
#include "db/database.h"
#include "db/database_error.h"
#include "db/file_format.h"
#include "db/scanner_access.h"
#include "db/scanner_store.h"
#include "scanner_fixture.h"
#include "store_test_helpers.h"

#include <QtTest>
#include <filesystem>
#include <sqlite3.h>
#include <string>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::ScannerFixture;
using kestrel::test::u16;

namespace {

// What stands at the database's path: the bytes given, the sample database, or a folder.
enum class Content { Bytes, SampleDatabase, Folder };

constexpr int kOpens = 0;
// readFileFormat refuses before any format is known.
constexpr int kUnreadable = -1;

// A Jet or ACE page 0 as far as its format check reads (store_test_helpers.h).
QByteArray accessHeader(const char* engine, char version, char pad = '\0') {
    return QByteArray::fromStdString(kestrel_test::accessHeader(engine, version, pad));
}

// Bytes that start no known format, the same in every run.
QByteArray garbage(int size) {
    QByteArray bytes(size, '\0');
    unsigned value = 12345;
    for (char& byte : bytes) {
        value = value * 1103515245u + 12345u;
        byte = static_cast<char>(value >> 16);
    }
    return bytes;
}

// Every byte at path (store_test_helpers.h); empty for a folder.
std::string fileBytes(const QString& path) {
    return kestrel_test::fileBytes(std::filesystem::path(u16(path)));
}

} // namespace

class EngineChoiceTest : public QObject {
    Q_OBJECT

  private slots:
    void firstBytesChooseTheEngine_data();
    void firstBytesChooseTheEngine();
};

void EngineChoiceTest::firstBytesChooseTheEngine_data() {
    QTest::addColumn<Content>("content");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("format");   // a FileFormat, or kUnreadable
    QTest::addColumn<int>("openCode"); // kOpens, or the code Database::Open raises

    const QByteArray jetName("Standard Jet DB\0", 16);
    QTest::newRow("empty") << Content::Bytes << QByteArray() << int(FileFormat::Unknown)
                           << SQLITE_NOTADB;
    QTest::newRow("3 bytes") << Content::Bytes << QByteArray("SQL") << int(FileFormat::Unknown)
                             << SQLITE_NOTADB;
    QTest::newRow("19 bytes: a Jet header cut before its version")
        << Content::Bytes << accessHeader("Standard Jet DB\0", 1).left(19)
        << int(FileFormat::Unknown) << SQLITE_NOTADB;
    QTest::newRow("garbage") << Content::Bytes << garbage(4096) << int(FileFormat::Unknown)
                             << SQLITE_NOTADB;
    QTest::newRow("SQLite") << Content::SampleDatabase << QByteArray() << int(FileFormat::Sqlite)
                            << kOpens;
    QTest::newRow("the SQLite signature, garbage after it")
        << Content::Bytes << QByteArray("SQLite format 3\0", 16) + garbage(4080)
        << int(FileFormat::Sqlite) << SQLITE_NOTADB;
    QTest::newRow("Jet3") << Content::Bytes << accessHeader("Standard Jet DB\0", 0)
                          << int(FileFormat::Jet3) << int(kFormatNotSupported);
    QTest::newRow("Jet4") << Content::Bytes << accessHeader("Standard Jet DB\0", 1)
                          << int(FileFormat::Jet4) << int(kFormatNotSupported);
    QTest::newRow("Jet4, garbage after its header")
        << Content::Bytes << accessHeader("Standard Jet DB\0", 1, '\x5a') + garbage(8192)
        << int(FileFormat::Jet4) << int(kFormatNotSupported);
    QTest::newRow("Jet4, truncated after its header")
        << Content::Bytes << accessHeader("Standard Jet DB\0", 1).left(0x15)
        << int(FileFormat::Jet4) << int(kFormatNotSupported);
    QTest::newRow("a Jet name with an unknown version")
        << Content::Bytes << accessHeader("Standard Jet DB\0", 2) << int(FileFormat::Unknown)
        << SQLITE_NOTADB;
    QTest::newRow("ACE") << Content::Bytes << accessHeader("Standard ACE DB\0", 2)
                         << int(FileFormat::Ace) << int(kFormatNotSupported);
    QTest::newRow("an ACE name with a Jet version")
        << Content::Bytes << accessHeader("Standard ACE DB\0", 1) << int(FileFormat::Unknown)
        << SQLITE_NOTADB;
    QTest::newRow("the Jet name without the page marker")
        << Content::Bytes << QByteArray(4, '\x01') + jetName + QByteArray(12, '\x01')
        << int(FileFormat::Unknown) << SQLITE_NOTADB;
    QTest::newRow("a directory") << Content::Folder << QByteArray() << kUnreadable
                                 << SQLITE_CANTOPEN;
}

// The bytes read as the format given, from memory and from the file; the product's opener
// (the Linux build's: SQLite only) opens what is SQLite and refuses the rest with the code
// given, leaving the file as it was; the program's open bracket then says "数据库连接失败!".
void EngineChoiceTest::firstBytesChooseTheEngine() {
    QFETCH(Content, content);
    QFETCH(QByteArray, bytes);
    QFETCH(int, format);
    QFETCH(int, openCode);
    ScannerFixture fixture;
    const QString path = fixture.path();
    if (content == Content::Bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        QCOMPARE(int(fileFormatOf({data, static_cast<std::size_t>(bytes.size())})), format);
    } else if (content == Content::Folder) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
    }

    int readCode = 0;
    int read = kUnreadable;
    try {
        read = int(readFileFormat(u16(path)));
    } catch (const DatabaseError& error) {
        readCode = error.code();
    }
    QCOMPARE(read, format);
    QCOMPARE(readCode, format == kUnreadable ? SQLITE_CANTOPEN : 0);

    const std::string before = fileBytes(path);
    Database database;
    int raised = kOpens;
    try {
        database.Open(u16(path), false, false, kConnectText);
    } catch (const DatabaseError& error) {
        raised = error.code();
        QVERIFY2(!error.description().empty(), "a failure always has a description");
    }
    QCOMPARE(raised, openCode);
    QCOMPARE(database.IsOpen(), openCode == kOpens);
    database.Close();
    QVERIFY(fileBytes(path) == before);

    QStringList reports;
    ScannerAccess access(fixture.store(),
                         [&reports](std::u16string_view text) { reports << qs(text); });
    QCOMPARE(access.OpenDatabase(), openCode == kOpens ? 1 : 0);
    QCOMPARE(reports, openCode == kOpens ? QStringList() : QStringList{qs(kDatabaseFailureText)});
    QCOMPARE(access.CloseDatabase(), openCode == kOpens ? 1 : 0);
    QVERIFY(fileBytes(path) == before);
}

QTEST_GUILESS_MAIN(EngineChoiceTest)
#include "engine_choice_test.moc"
