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
using kestrel::test::ScannerFixture;

namespace {

// Every entry under folder with its size, to show that a failed open changed nothing.
QStringList listing(const QString& folder) {
    // Each entry is written as path:size and hidden entries are included, so a file created,
    // removed, grown or truncated anywhere below folder changes the list.
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QStringLiteral("%1:%2").arg(it.filePath()).arg(it.fileInfo().size());
    }
    // Sorted because the iterator's order is not fixed, and two listings are compared whole with
    // QCOMPARE.
    entries.sort();
    return entries;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // QVERIFY and QCOMPARE return from this helper only, so the calling test goes on but is
    // already recorded as failed.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The result code of a read by a fresh connection that does not wait for locks.
int readWithoutWaiting(const QString& path) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const ConnectionPtr probe(raw);
    // No busy time-out is set on this handle, so while another connection holds a lock the SELECT
    // returns SQLITE_BUSY at once instead of retrying.
    return sqlite3_exec(raw, "SELECT count(*) FROM USER", nullptr, nullptr, nullptr);
}

// Opens with both flags false, the ones exclusiveKeepsOthersOut and readOnlyRefusesWrites set, and
// returns the DatabaseError text, or an empty string when Open succeeds.
QString openError(Database& database, const QString& path, const QString& connect = QString()) {
    try {
        database.Open(path, false, false, connect);
    } catch (const DatabaseError& error) {
        return error.description();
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

// Each row names a fault that failuresLeaveNoTrace sets up and the exact engine text it must give;
// a text file and a zero-length file both reach "file is not a database".
void OpenTest::failuresLeaveNoTrace_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing file") << "missing" << QStringLiteral("unable to open database file");
    QTest::newRow("a text file named Halden.MDB")
        << "text" << QStringLiteral("file is not a database");
    QTest::newRow("an empty file (no table at all)")
        << "empty" << QStringLiteral("file is not a database");
    QTest::newRow("a folder named Halden.MDB")
        << "folder" << QStringLiteral("unable to open database file");
    QTest::newRow("empty path") << "emptypath" << QStringLiteral("unable to open database file");
    QTest::newRow("':memory:' names a file, not a new database")
        << "memory" << QStringLiteral("unable to open database file");
    QTest::newRow("a relative name that is missing")
        << "relative" << QStringLiteral("unable to open database file");
}

/*
** Each fault fails at Open with the engine's text; the object stays closed, and the folder
** holds exactly what it held before (no file is created, nothing is written).
*/
void OpenTest::failuresLeaveNoTrace() {
    QFETCH(QString, fault);
    QFETCH(QString, error);
    ScannerFixture fixture;
    QString path = fixture.path();
    // The fixture's file goes first, so the missing, empty-path, memory and relative cases find
    // nothing there, and the text, empty and folder cases put their own entry in its place.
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
    // Changed only after the fault is set up, and the guard restores the old folder even when a
    // check below returns early.
    QVERIFY(QDir::setCurrent(fixture.folder()));
    const auto restoreCwd = qScopeGuard([&cwdBefore] { QDir::setCurrent(cwdBefore); });
    // Taken after the fault exists, so only what Open itself creates or changes can differ in the
    // second listing.
    const QStringList before = listing(fixture.folder());

    Database database;
    // A connect text that connectText accepts is given, so the failure comes from the file alone.
    QCOMPARE(openError(database, path, QStringLiteral(";pwd=40731852")), error);
    QVERIFY(!database.IsOpen());
    QCOMPARE(listing(fixture.folder()), before);
}

/*
** Another program holding the file in an exclusive transaction past the busy time-out makes
** Open fail; once it lets go, Open succeeds.
*/
void OpenTest::fileHeldExclusivelyPastTheTimeout() {
    ScannerFixture fixture;
    // The fixture's own connection takes the exclusive lock and keeps it, so Open waits out its
    // busy time-out and then reports the lock.
    fixture.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    Database database;
    QCOMPARE(openError(database, fixture.path()), QStringLiteral("database is locked"));
    QVERIFY(!database.IsOpen());
    fixture.exec(QStringLiteral("ROLLBACK"));
    // The same object that failed is reused, showing that a failed Open leaves it fit to open
    // again.
    QCOMPARE(openError(database, fixture.path()), QString());
    QVERIFY(database.IsOpen());
}

// The rows pin down the rules: the text is empty or starts with ';', each segment needs a
// non-empty key and an '=', the key ignores case and splits at the first '=' (so ';PWD=x=y' keeps
// x=y), and unknown keys and a trailing ';' pass.
void OpenTest::connectText_data() {
    QTest::addColumn<QString>("connect");
    QTest::addColumn<QString>("password"); // the password kept
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the scanner's connect text") << ";pwd=40731852"
                                                << "40731852" << true;
    QTest::newRow("empty") << ""
                           << "" << true;
    QTest::newRow("key case, other keys, trailing ;") << ";PWD=x=y;Extended=1;"
                                                      << "x=y" << true;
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
    const QString error = openError(database, fixture.path(), connect);
    // An accepted text gives no error and an open object, a rejected one neither, and a rejected
    // text also leaves the password empty.
    QCOMPARE(error.isEmpty(), accepted);
    QCOMPARE(database.IsOpen(), accepted);
    QCOMPARE(database.password(), password);
    if (!accepted)
        QCOMPARE(error, QStringLiteral("invalid connect text"));
}

void OpenTest::openOnAnOpenObjectRaises() {
    ScannerFixture fixture;
    Database database;
    database.Open(fixture.path(), false, false, QString());
    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, QStringLiteral("Select * from Login"), 0);
    // The second Open raises while the first connection stays: IsOpen still holds and the record
    // set opened on it keeps reading.
    QCOMPARE(openError(database, fixture.path()), QStringLiteral("database is already open"));
    QVERIFY(database.IsOpen());
    QCOMPARE(readFieldText(set, QStringLiteral("用户名")), QStringLiteral("admin"));
}

/*
** Read-write and exclusive: no other connection can even read until Close; our own record
** sets work as usual meanwhile.
*/
void OpenTest::exclusiveKeepsOthersOut() {
    ScannerFixture fixture;
    // A plain read succeeds before the exclusive open, so the later SQLITE_BUSY results come from
    // that open.
    QCOMPARE(readWithoutWaiting(fixture.path()), SQLITE_OK);
    Database database;
    database.Open(fixture.path(), true, false, QString());
    // Others are kept from reading right after Open, before any statement of ours has run.
    QCOMPARE(readWithoutWaiting(fixture.path()), SQLITE_BUSY);

    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, QStringLiteral("Select * from USER"), 0);
    set.AddNew();
    set.SetFieldValue(QStringLiteral("用户名"), QStringLiteral("z"));
    set.Update();
    // Writing through our own record set does not release the lock.
    QCOMPARE(readWithoutWaiting(fixture.path()), SQLITE_BUSY);

    database.Close();
    // Close also closes the record sets opened on the database.
    QVERIFY(!set.IsOpen());
    QCOMPARE(readWithoutWaiting(fixture.path()), SQLITE_OK);
    QCOMPARE(fixture.rows(QStringLiteral("SELECT 用户名 FROM USER")),
             QList<QVariantList>{QVariantList{QStringLiteral("z")}});
}

void OpenTest::readOnlyRefusesWrites() {
    ScannerFixture fixture;
    Database database;
    database.Open(fixture.path(), false, true, QString());
    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, QStringLiteral("Select * from Login"), 0);
    QCOMPARE(readFieldText(set, QStringLiteral("密码")), QStringLiteral("123456"));
    // Edit and SetFieldValue are accepted on a read-only database; the refusal comes only at
    // Update, carrying the engine's text.
    set.Edit();
    set.SetFieldValue(QStringLiteral("密码"), QStringLiteral("654321"));
    QString raised;
    try {
        set.Update();
    } catch (const DatabaseError& error) {
        raised = error.description();
    }
    QCOMPARE(raised, QStringLiteral("attempt to write a readonly database"));
    // The refused update left the stored password as it was.
    QCOMPARE(fixture.rows(QStringLiteral("SELECT 密码 FROM Login")),
             QList<QVariantList>{QVariantList{QStringLiteral("123456")}});
}

QTEST_GUILESS_MAIN(OpenTest)
#include "test_db_open.moc"
