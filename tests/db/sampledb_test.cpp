// The sample-database maker, as a library (the fixtures' source) and as the command.
#include "db/database.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "scanner_fixture.h"
#include "tools/sample_database.h"

#include <QProcess>
#include <QtTest>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::ScannerFixture;
using kestrel::test::u16;

namespace {

// The rows of a table as "v1|v2" texts, read through the program's own record set.
QStringList tableRows(Database& database, const QString& table, const QStringList& columns) {
    // Each call opens its own record set on the given database, with the program's statement form.
    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, u16(QStringLiteral("Select * from ") + table), 0);
    QStringList rows;
    // An empty table returns no rows before MoveFirst, which raises on a set without rows.
    if (set.IsBOF())
        return rows;
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) {
        QStringList values;
        for (const QString& column : columns)
            values << qs(readFieldText(set, u16(column)));
        // Values of one row are joined with "|" in the order of columns, e.g. "admin|123456".
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

class SampleDatabaseTest : public QObject {
    Q_OBJECT

  private slots:
    void writesTheThreeTables();
    void refusesToOverwrite_data();
    void refusesToOverwrite();
    void commandWritesAndPrintsTheCredentials();
    void commandRefusesAnExistingFile();
};

void SampleDatabaseTest::writesTheThreeTables() {
    QTemporaryDir dir;
    // The parent folders do not exist yet, so the writer must create them.
    const QString path = dir.filePath(QStringLiteral("new/folders/Halden.MDB"));
    std::u16string error;
    QVERIFY2(writeSampleDatabase(u16(path), &error), qPrintable(qs(error)));
    QCOMPARE(error, std::u16string());

    Database database;
    // The file is opened with a password connect string and its tables read through the program's
    // record set.
    database.Open(u16(path), false, true, u";pwd=40731852");
    QCOMPARE(tableRows(database, QStringLiteral("Login"),
                       {QStringLiteral("用户名"), QStringLiteral("密码")}),
             QStringList{QStringLiteral("admin|123456")});
    // The exported credential constants must match the row that was written to Login.
    QCOMPARE(qs(kSampleUserName) + QLatin1Char('|') + qs(kSamplePassword),
             QStringLiteral("admin|123456"));
    // USER is written empty, so tableRows returns no rows.
    QCOMPARE(tableRows(database, QStringLiteral("USER"),
                       {QStringLiteral("用户名"), QStringLiteral("指纹信息")}),
             QStringList());
    QCOMPARE(tableRows(database, QStringLiteral("Switch"), {QStringLiteral("指纹开关")}),
             QStringList{QStringLiteral("open")});
    database.Close();

    ScannerFixture fixture; // its own file, made by the same code: the declared columns
    QCOMPARE(fixture.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('USER')")),
             (QList<QVariantList>{{QStringLiteral("用户名"), QStringLiteral("TEXT")},
                                  {QStringLiteral("指纹信息"), QStringLiteral("TEXT")}}));
    QCOMPARE(fixture.rows(
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")),
             (QList<QVariantList>{
                 {QStringLiteral("Login")}, {QStringLiteral("Switch")}, {QStringLiteral("USER")}}));
}

void SampleDatabaseTest::refusesToOverwrite_data() {
    QTest::addColumn<QString>("existing");
    QTest::newRow("a file") << "file";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a dangling link") << "link";
}

// Whatever exists at the path stays exactly as it was.
void SampleDatabaseTest::refusesToOverwrite() {
    QFETCH(QString, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Halden.MDB"));
    if (existing == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    } else if (existing == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        // The link points at a name that never exists, so only the link itself is at the path.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), path));
    }
    std::u16string error;
    QVERIFY(!writeSampleDatabase(u16(path), &error));
    QVERIFY2(qs(error).contains(QStringLiteral("already exists")), qPrintable(qs(error)));
    if (existing == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }
    // The writer did not follow the dangling link and create its target.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("nowhere"))));
    // System is included so the broken link is listed; the folder must still hold only that one
    // entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Halden.MDB")});
}

void SampleDatabaseTest::commandWritesAndPrintsTheCredentials() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/Halden.MDB"));
    QProcess command;
    // The command's path comes from the KESTREL_SAMPLEDB_COMMAND macro; its one argument is the
    // target file, here under a folder not yet made.
    command.start(QStringLiteral(KESTREL_SAMPLEDB_COMMAND), {path});
    QVERIFY(command.waitForFinished());
    QCOMPARE(command.exitStatus(), QProcess::NormalExit);
    QCOMPARE(command.exitCode(), 0);
    const QString output = QString::fromUtf8(command.readAllStandardOutput());
    // Standard output names the written path and the sample credentials.
    QVERIFY2(output.contains(path), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("admin")) && output.contains(QStringLiteral("123456")),
             qPrintable(output));
    Database database;
    database.Open(u16(path), false, true, u"");
    QCOMPARE(tableRows(database, QStringLiteral("Switch"), {QStringLiteral("指纹开关")}),
             QStringList{QStringLiteral("open")});
}

void SampleDatabaseTest::commandRefusesAnExistingFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Halden.MDB"));
    // A null error pointer is accepted here; the file is made only to be refused later.
    QVERIFY(writeSampleDatabase(u16(path), nullptr));
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray contents = before.readAll();

    QProcess command;
    command.start(QStringLiteral(KESTREL_SAMPLEDB_COMMAND), {path});
    QVERIFY(command.waitForFinished());
    // An existing file gives exit code 1 with a message on standard error, and the file's bytes
    // stay unchanged.
    QCOMPARE(command.exitCode(), 1);
    QVERIFY(!command.readAllStandardError().isEmpty());
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), contents);

    QProcess wrongUse;
    wrongUse.start(QStringLiteral(KESTREL_SAMPLEDB_COMMAND), {});
    QVERIFY(wrongUse.waitForFinished());
    // Run without arguments, the command exits with code 2.
    QCOMPARE(wrongUse.exitCode(), 2);
}

QTEST_GUILESS_MAIN(SampleDatabaseTest)
#include "sampledb_test.moc"
