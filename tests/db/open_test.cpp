// Opening the database file: what fails at Open (and leaves no trace), the connect text, and
// the exclusive and read-only modes.
#include "db/database.h"
#include "db/database_error.h"
#include "db/field_text.h"
#include "db/recordset.h"
#include "scanner_fixture.h"

#include <QtTest>
#include <sqlite3.h>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::ScannerFixture;
using kestrel::test::u16;

namespace {

// Every entry under folder with its size, to show that a failed open changed nothing.
QStringList listing(const QString& folder) {
    // Each entry is "path:size", sorted so the order of directory traversal cannot affect the
    // comparison. Hidden entries and subfolders are included.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QStringLiteral("%1:%2").arg(it.filePath()).arg(it.fileInfo().size());
    }
    entries.sort();
    return entries;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QVERIFY and QCOMPARE here return only from this helper on failure, though the test is still
    // marked failed. The file closes when it goes out of scope.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The result code of a read by a fresh connection that does not wait for locks.
int readWithoutWaiting(const QString& path) {
    sqlite3* raw = nullptr;
    // No busy time-out is set, so a locked file makes sqlite3_exec return SQLITE_BUSY at once
    // instead of waiting.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const ConnectionPtr probe(raw);
    return sqlite3_exec(raw, "SELECT count(*) FROM USER", nullptr, nullptr, nullptr);
}

// The description of the error Open raised (empty when it opened); *code gets its code (0
// when it opened).
QString openError(Database& database, const QString& path, const QString& connect = QString(),
                  int* code = nullptr) {
    // The code is reset first, so a successful open reports 0.
    if (code != nullptr)
        *code = 0;
    try {
        // The two false flags are the exclusive and read-only modes, which the tests below turn on
        // one at a time.
        database.Open(u16(path), false, false, u16(connect));
    } catch (const DatabaseError& error) {
        if (code != nullptr)
            *code = error.code();
        // This returns the engine's text rather than the description, so the rows compare against
        // the engine's own wording.
        return qs(error.engineText());
    }
    return QString();
}

} // namespace

class OpenTest : public QObject {
    Q_OBJECT

  private slots:
    void failuresLeaveNoTrace_data();
    void failuresLeaveNoTrace();
    void fileHeldExclusivelyPastTheTimeout();
    void connectText_data();
    void connectText();
    void openOnAnOpenObjectRaises();
    void exclusiveKeepsOthersOut();
    void readOnlyRefusesWrites();
};

void OpenTest::failuresLeaveNoTrace_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    QTest::newRow("missing file") << "missing" << QStringLiteral("unable to open database file")
                                  << SQLITE_CANTOPEN;
    QTest::newRow("a text file named Halden.MDB")
        << "text" << QStringLiteral("file is not a database") << SQLITE_NOTADB;
    QTest::newRow("an empty file (no table at all)")
        << "empty" << QStringLiteral("file is not a database") << SQLITE_NOTADB;
    QTest::newRow("a folder named Halden.MDB")
        << "folder" << QStringLiteral("unable to open database file") << SQLITE_CANTOPEN;
    QTest::newRow("empty path") << "emptypath" << QStringLiteral("unable to open database file")
                                << SQLITE_CANTOPEN;
    // ":memory:" must be treated as a missing file name, not as a new in-memory database.
    QTest::newRow("':memory:' names a file, not a new database")
        << "memory" << QStringLiteral("unable to open database file") << SQLITE_CANTOPEN;
    QTest::newRow("a relative name that is missing")
        << "relative" << QStringLiteral("unable to open database file") << SQLITE_CANTOPEN;
}

// Each fault fails at Open with the engine's text; the object stays closed, and the folder
// holds exactly what it held before (no file is created, nothing is written).
void OpenTest::failuresLeaveNoTrace() {
    QFETCH(QString, fault);
    QFETCH(QString, error);
    QFETCH(int, code);
    ScannerFixture fixture;
    QString path = fixture.path();
    // The fixture's file is removed first, so "missing" finds nothing and the other faults build
    // their own content at the path.
    QVERIFY(QFile::remove(path));
    if (fault == QLatin1String("text"))
        writeFile(path, "用户名,密码\nadmin,123456\n");
    else if (fault == QLatin1String("empty"))
        writeFile(path, QByteArray());
    else if (fault == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else if (fault == QLatin1String("emptypath"))
        path.clear();
    else if (fault == QLatin1String("memory"))
        path = QStringLiteral(":memory:");
    else if (fault == QLatin1String("relative"))
        path = QStringLiteral("file:Halden.MDB");
    // Relative names resolve in the fixture's folder, so its listing shows anything created.
    const QString cwdBefore = QDir::currentPath();
    QVERIFY(QDir::setCurrent(fixture.folder()));
    // The guard restores the working folder even when a later check returns early.
    const auto restoreCwd = qScopeGuard([&cwdBefore] { QDir::setCurrent(cwdBefore); });
    const QStringList before = listing(fixture.folder());

    Database database;
    int raised = 0;
    // A valid connect text is passed, so each failure comes from the file and not from parsing.
    QCOMPARE(openError(database, path, QStringLiteral(";pwd=40731852"), &raised), error);
    QCOMPARE(raised, code);
    QVERIFY(!database.IsOpen());
    // The listing must be unchanged, which shows that neither the missing name nor ":memory:"
    // created a file.
    QCOMPARE(listing(fixture.folder()), before);
}

// Another program holding the file in an exclusive transaction past the busy time-out makes
// Open fail; once it lets go, Open succeeds.
void OpenTest::fileHeldExclusivelyPastTheTimeout() {
    ScannerFixture fixture;
    // The fixture's own connection holds the exclusive transaction while Open is tried.
    fixture.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    Database database;
    int code = 0;
    // Open waits out its busy time-out and then raises SQLITE_BUSY.
    QCOMPARE(openError(database, fixture.path(), QString(), &code),
             QStringLiteral("database is locked"));
    QCOMPARE(code, SQLITE_BUSY);
    QVERIFY(!database.IsOpen());
    fixture.exec(QStringLiteral("ROLLBACK"));
    // The same object opens once the lock is gone, so a failed Open leaves it reusable.
    QCOMPARE(openError(database, fixture.path()), QString());
    QVERIFY(database.IsOpen());
}

void OpenTest::connectText_data() {
    QTest::addColumn<QString>("connect");
    QTest::addColumn<QString>("password"); // the password kept
    QTest::addColumn<bool>("accepted");
    // The text must start with ';' and consist of key=value segments with non-empty keys. The key
    // is matched regardless of case, and the value is split at the first '=', so "x=y" is kept
    // whole. Unknown keys and a trailing ';' are accepted.
    QTest::newRow("the scanner's connect text") << ";pwd=40731852"
                                                << "40731852" << true;
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("key case, other keys, trailing ;") << ";PWD=x=y;Extended=1;"
                                                      << "x=y" << true;
    // A rejected text raises kBadConnectText, leaves the object closed and keeps no password.
    QTest::newRow("no leading ;") << "pwd=40731852"
                                  << "" << false;
    QTest::newRow("a segment without =") << ";pwd"
                                         << "" << false;
    QTest::newRow("an empty key") << ";=40731852"
                                  << "" << false;
}

void OpenTest::connectText() {
    QFETCH(QString, connect);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    ScannerFixture fixture;
    Database database;
    int code = 0;
    const QString error = openError(database, fixture.path(), connect, &code);
    QCOMPARE(error.isEmpty(), accepted);
    QCOMPARE(database.IsOpen(), accepted);
    QCOMPARE(qs(database.password()), password);
    QCOMPARE(code, accepted ? 0 : int(kBadConnectText));
    if (!accepted)
        QCOMPARE(error, QStringLiteral("invalid connect text"));
}

void OpenTest::openOnAnOpenObjectRaises() {
    ScannerFixture fixture;
    Database database;
    database.Open(u16(fixture.path()), false, false, u"");
    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, u"Select * from Login", 0);
    int code = 0;
    // A second Open raises kStoreMisuse and leaves the first connection and its record set
    // working.
    QCOMPARE(openError(database, fixture.path(), QString(), &code),
             QStringLiteral("database is already open"));
    QCOMPARE(code, int(kStoreMisuse));
    QVERIFY(database.IsOpen());
    QCOMPARE(readFieldText(set, u"用户名"), u"admin");
}

// Read-write and exclusive: no other connection can even read until Close; our own record
// sets work as usual meanwhile.
void OpenTest::exclusiveKeepsOthersOut() {
    ScannerFixture fixture;
    // The baseline read succeeds, so the later SQLITE_BUSY results come from the exclusive open.
    QCOMPARE(readWithoutWaiting(fixture.path()), SQLITE_OK);
    Database database;
    database.Open(u16(fixture.path()), true, false, u"");
    // The exclusive open shuts other readers out at once, before any record set is opened.
    QCOMPARE(readWithoutWaiting(fixture.path()), SQLITE_BUSY);

    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, u"Select * from USER", 0);
    set.AddNew();
    set.SetFieldValue(u"用户名", u"z");
    set.Update();
    // Our own write through the record set still leaves others locked out.
    QCOMPARE(readWithoutWaiting(fixture.path()), SQLITE_BUSY);

    database.Close();
    // Close also closes the record sets opened on this database.
    QVERIFY(!set.IsOpen());
    QCOMPARE(readWithoutWaiting(fixture.path()), SQLITE_OK);
    // Afterwards USER holds only the added row, so the write made during the exclusive session
    // persisted.
    QCOMPARE(fixture.rows(QStringLiteral("SELECT 用户名 FROM USER")),
             QList<QVariantList>{QVariantList{QStringLiteral("z")}});
}

void OpenTest::readOnlyRefusesWrites() {
    ScannerFixture fixture;
    Database database;
    // The third argument turns on read-only mode.
    database.Open(u16(fixture.path()), false, true, u"");
    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, u"Select * from Login", 0);
    QCOMPARE(readFieldText(set, u"密码"), u"123456");
    // Edit and SetFieldValue are accepted; the refusal comes only at Update.
    set.Edit();
    set.SetFieldValue(u"密码", u"654321");
    QString raised;
    int code = 0;
    try {
        set.Update();
    } catch (const DatabaseError& error) {
        raised = qs(error.engineText());
        code = error.code();
    }
    QCOMPARE(raised, QStringLiteral("attempt to write a readonly database"));
    QCOMPARE(code, SQLITE_READONLY);
    // The stored password is unchanged after the refused Update.
    QCOMPARE(fixture.rows(QStringLiteral("SELECT 密码 FROM Login")),
             QList<QVariantList>{QVariantList{QStringLiteral("123456")}});
}

QTEST_GUILESS_MAIN(OpenTest)
#include "open_test.moc"
