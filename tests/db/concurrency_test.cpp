// Another connection (the scanner's software) writing the same file while a record set is
// open: reads see current values, nothing written by either side is lost, and a lock held by
// the other side makes our step wait up to the busy time-out before it fails.
#include "db/database.h"
#include "db/database_error.h"
#include "db/field_text.h"
#include "db/scanner_access.h"
#include "db/scanner_store.h"
#include "scanner_fixture.h"

#include <QtTest>
#include <chrono>
#include <sqlite3.h>
#include <thread>

using namespace kestrel;
using kestrel::test::openUserTable;
using kestrel::test::qs;
using kestrel::test::ScannerFixture;

namespace {

QStringList namesInTable(ScannerFixture& fixture) {
    QStringList names;
    for (const QVariantList& row :
         fixture.rows(QStringLiteral("SELECT 用户名, 指纹信息 FROM USER ORDER BY rowid")))
        names << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString();
    return names;
}

// Whether a fresh connection that does not wait can take the write lock: false while the
// fixture's other connection holds it, which shows the lock in a test is real.
bool writeLockFree(const QString& path) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const ConnectionPtr probe(raw);
    const int rc = sqlite3_exec(raw, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// The step of the record set that each row of the lock tables runs; the set stands on "a".
void runStep(Recordset& users, const QString& step) {
    if (step == QLatin1String("add")) {
        users.AddNew();
        users.SetFieldValue(kNameColumn, u"ours");
        users.SetFieldValue(kTemplateColumn, u"t");
        users.Update();
    } else if (step == QLatin1String("edit")) {
        users.Edit();
        users.SetFieldValue(kNameColumn, u"ours");
        users.Update();
    } else if (step == QLatin1String("delete")) {
        users.Delete();
    } else if (step == QLatin1String("read")) {
        QCOMPARE(qs(readFieldText(users, kNameColumn)), QStringLiteral("a"));
    } else {
        QFAIL("unknown step");
    }
}

} // namespace

class ConcurrencyTest : public QObject {
    Q_OBJECT

  private slots:
    void otherWritersChangesAreSeenAndNothingIsLost();
    void editKeepsColumnsTheOtherWriterChanged();
    void editOfARowDeletedElsewhereRaises();
    void shortLockIsWaitedFor_data();
    void shortLockIsWaitedFor();
    void lockPastTheTimeoutRaises_data();
    void lockPastTheTimeoutRaises();
};

void ConcurrencyTest::otherWritersChangesAreSeenAndNothingIsLost() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','ta'),('b','tb'),('c','tc')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());

    fixture.exec(QStringLiteral("UPDATE USER SET 用户名='A' WHERE 用户名='a'"));
    fixture.exec(QStringLiteral("DELETE FROM USER WHERE 用户名='b'"));
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('d','td')"));

    QCOMPARE(qs(readFieldText(store.userSet, kNameColumn)), QStringLiteral("A"));
    store.userSet.MoveNext(); // b is gone: the move skips it
    QCOMPARE(qs(readFieldText(store.userSet, kNameColumn)), QStringLiteral("c"));
    store.userSet.MoveNext();
    QVERIFY(store.userSet.IsEOF()); // d came after Open: not the set's
    store.userSet.AddNew();
    store.userSet.SetFieldValue(kNameColumn, u"e");
    store.userSet.SetFieldValue(kTemplateColumn, u"te");
    store.userSet.Update();

    QCOMPARE(namesInTable(fixture), (QStringList{QStringLiteral("A|ta"), QStringLiteral("c|tc"),
                                                 QStringLiteral("d|td"), QStringLiteral("e|te")}));
    QCOMPARE(access.CloseUserTable(), 1);
    QCOMPARE(access.OpenUserTable(), 1);
    QStringList scanned;
    for (store.userSet.MoveFirst(); !store.userSet.IsEOF(); store.userSet.MoveNext())
        scanned << qs(readFieldText(store.userSet, kNameColumn));
    QCOMPARE(scanned, (QStringList{QStringLiteral("A"), QStringLiteral("c"), QStringLiteral("d"),
                                   QStringLiteral("e")}));
    store.database.Close();
}

void ConcurrencyTest::editKeepsColumnsTheOtherWriterChanged() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','ta')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());

    fixture.exec(QStringLiteral("UPDATE USER SET 指纹信息='T2'"));
    store.userSet.Edit();
    store.userSet.SetFieldValue(kNameColumn, u"A");
    store.userSet.Update();

    QCOMPARE(namesInTable(fixture), QStringList{QStringLiteral("A|T2")});
    store.database.Close();
}

void ConcurrencyTest::editOfARowDeletedElsewhereRaises() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','ta'),('b','tb')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());

    fixture.exec(QStringLiteral("DELETE FROM USER WHERE 用户名='a'"));
    store.userSet.Edit();
    store.userSet.SetFieldValue(kNameColumn, u"A");
    QString raised;
    int code = 0;
    try {
        store.userSet.Update();
    } catch (const DatabaseError& error) {
        raised = qs(error.engineText());
        code = error.code();
    }
    QCOMPARE(raised, QStringLiteral("the current row no longer exists"));
    QCOMPARE(code, int(kRowDeleted));
    QCOMPARE(namesInTable(fixture), QStringList{QStringLiteral("b|tb")});
    store.database.Close();
}

void ConcurrencyTest::shortLockIsWaitedFor_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QByteArray>("lock"); // how the other connection begins its transaction
    QTest::addColumn<QStringList>("tableAfter");

    QTest::newRow("AddNew+Update")
        << "add" << QByteArray("BEGIN IMMEDIATE")
        << QStringList{QStringLiteral("a|ta"), QStringLiteral("other|to"),
                       QStringLiteral("ours|t")};
    QTest::newRow("Edit+Update") << "edit" << QByteArray("BEGIN IMMEDIATE")
                                 << QStringList{QStringLiteral("ours|ta"),
                                                QStringLiteral("other|to")};
    QTest::newRow("Delete") << "delete" << QByteArray("BEGIN IMMEDIATE")
                            << QStringList{QStringLiteral("other|to")};
    QTest::newRow("read under an exclusive lock")
        << "read" << QByteArray("BEGIN EXCLUSIVE")
        << QStringList{QStringLiteral("a|ta"), QStringLiteral("other|to")};
}

// The other connection writes a row inside a transaction and commits about a second later,
// well within the busy time-out. Our step, started while the lock is held, waits and
// succeeds; both writes are in the table afterwards.
void ConcurrencyTest::shortLockIsWaitedFor() {
    QFETCH(QString, step);
    QFETCH(QByteArray, lock);
    QFETCH(QStringList, tableAfter);
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','ta')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());

    fixture.exec(QString::fromLatin1(lock));
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('other','to')"));
    QVERIFY(!writeLockFree(fixture.path()));
    sqlite3* other = fixture.otherConnection();
    int commitResult = -1;
    std::thread releaser([other, &commitResult] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        commitResult = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    QString raised;
    try {
        runStep(store.userSet, step);
    } catch (const DatabaseError& error) {
        raised = qs(error.engineText());
    }
    releaser.join();

    QCOMPARE(raised, QString());
    QCOMPARE(commitResult, SQLITE_OK);
    QCOMPARE(namesInTable(fixture), tableAfter);
    store.database.Close();
}

void ConcurrencyTest::lockPastTheTimeoutRaises_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<QByteArray>("lock");
    QTest::newRow("AddNew+Update") << "add" << QByteArray("BEGIN IMMEDIATE");
    QTest::newRow("Edit+Update") << "edit" << QByteArray("BEGIN IMMEDIATE");
    QTest::newRow("Delete") << "delete" << QByteArray("BEGIN IMMEDIATE");
    QTest::newRow("read under an exclusive lock") << "read" << QByteArray("BEGIN EXCLUSIVE");
}

// A lock held past the busy time-out makes the step fail with the engine's text; the table
// keeps what it had, and once the lock is gone the set is usable again.
void ConcurrencyTest::lockPastTheTimeoutRaises() {
    QFETCH(QString, step);
    QFETCH(QByteArray, lock);
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','ta')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());

    fixture.exec(QString::fromLatin1(lock));
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('other','to')"));
    QString raised;
    int code = 0;
    try {
        runStep(store.userSet, step);
    } catch (const DatabaseError& error) {
        raised = qs(error.engineText());
        code = error.code();
    }
    fixture.exec(QStringLiteral("ROLLBACK"));

    QCOMPARE(raised, QStringLiteral("database is locked"));
    QCOMPARE(code, SQLITE_BUSY);
    QCOMPARE(namesInTable(fixture), QStringList{QStringLiteral("a|ta")});
    QCOMPARE(qs(readFieldText(store.userSet, kNameColumn)), QStringLiteral("a"));
    QCOMPARE(access.databaseFailed, false);
    store.database.Close();
}

QTEST_GUILESS_MAIN(ConcurrencyTest)
#include "concurrency_test.moc"
