// Read snapshots and delete batches on a real database file: reads inside a snapshot give what
// reads one by one give, the snapshot's lock lasts exactly as long as the snapshot, and a
// batch of deletes ends as deleting row by row would have ended, a failure included.
#include "db/database_error.h"
#include "db/delete_batch.h"
#include "db/field_text.h"
#include "db/read_snapshot.h"
#include "db/scanner_access.h"
#include "db/scanner_store.h"
#include "scanner_fixture.h"

#include <QtTest>
#include <sqlite3.h>
#include <thread>

using namespace kestrel;
using kestrel::test::openUserTable;
using kestrel::test::qs;
using kestrel::test::ScannerFixture;

namespace {

// The names of USER in rowid order, through the other connection.
QString tableNames(ScannerFixture& fixture) {
    QStringList names;
    for (const QVariantList& row :
         fixture.rows(QStringLiteral("SELECT 用户名 FROM USER ORDER BY rowid")))
        names << row.at(0).toString();
    return names.join(QLatin1Char(','));
}

// Reads the current row's name, a failure as "!<text>".
QString nameOrFailure(Recordset& users) {
    try {
        return qs(readFieldText(users, kNameColumn));
    } catch (const DatabaseError& error) {
        return QLatin1Char('!') + qs(error.engineText());
    }
}

// Every row of the set from the first, then the moves given (+n / -n), each read shown.
QString readAll(Recordset& users, const QList<int>& moves) {
    QStringList shown;
    for (users.MoveFirst(); !users.IsEOF(); users.MoveNext())
        shown << nameOrFailure(users);
    for (int move : moves) {
        users.MoveFirst();
        users.Move(move);
        shown << nameOrFailure(users);
    }
    return shown.join(QLatin1Char(','));
}

// Whether another connection that does not wait can write a row now.
bool otherCanWrite(ScannerFixture& fixture) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(fixture.path()).constData(), &raw, SQLITE_OPEN_READWRITE,
                    nullptr);
    const ConnectionPtr probe(raw);
    return sqlite3_exec(raw, "BEGIN IMMEDIATE; UPDATE Switch SET 指纹开关=指纹开关; COMMIT",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

class BatchesTest : public QObject {
    Q_OBJECT

  private slots:
    void snapshotReadsEqualSingleReads_data();
    void snapshotReadsEqualSingleReads();
    void snapshotHoldsItsLockUntilItEnds();
    void writeInsideASnapshotEndsIt();
    void snapshotSurvivesTheDatabaseClosing();
    void batchDeletesEveryRowAtCommit();
    void failingDeleteKeepsTheRowsBeforeIt();
    void batchLeftByAnExceptionKeepsItsDeletes();
    void updateInsideABatchCommitsTheDeletesFirst();
    void batchWaitsForAShortWriteLock();
    void refusedCommitRedoesTheDeletesOneByOne();
};

void BatchesTest::snapshotReadsEqualSingleReads_data() {
    QTest::addColumn<QString>("setup");     // SQL of the other connection before the set opens
    QTest::addColumn<QString>("afterOpen"); // SQL of the other connection after it opened
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QString>("shown");

    const QString fiveRows = QStringLiteral(
        "INSERT INTO USER(rowid, 用户名) VALUES (1,'a'),(3,'c'),(5,'e'),(7,'g'),(9,'i')");
    QTest::newRow("plain") << fiveRows << QString() << QList<int>{} << "a,c,e,g,i";
    QTest::newRow("moves back and forth")
        << fiveRows << QString() << QList<int>{3, 1, 4, 0} << "a,c,e,g,i,g,c,i,a";
    QTest::newRow("rows added between the keys are not the set's")
        << fiveRows << QStringLiteral("INSERT INTO USER(rowid, 用户名) VALUES (2,'x'),(6,'y')")
        << QList<int>{} << "a,c,e,g,i";
    QTest::newRow("many rows added between two keys")
        << fiveRows
        << QStringLiteral("WITH RECURSIVE n(v) AS (SELECT 10 UNION ALL SELECT v+1 FROM n "
                          "WHERE v < 60) INSERT INTO USER(rowid, 用户名) SELECT v - 8, 'x' "
                          "FROM n WHERE v - 8 NOT IN (1,3,5,7,9)")
        << QList<int>{} << "a,c,e,g,i";
    // Rows another connection deleted are skipped by the moves, like rows deleted through the
    // set: the scan and the positions count only the rows that are there.
    QTest::newRow("rows deleted elsewhere are skipped")
        << fiveRows << QStringLiteral("DELETE FROM USER WHERE rowid IN (1,5)") << QList<int>{2}
        << "c,g,i,i";
    QTest::newRow("a value changed elsewhere")
        << fiveRows << QStringLiteral("UPDATE USER SET 用户名='C' WHERE rowid=3") << QList<int>{}
        << "a,C,e,g,i";
    QTest::newRow("null and numbers")
        << QStringLiteral("INSERT INTO USER(用户名) VALUES (NULL),(12),(2.5),('张三')") << QString()
        << QList<int>{} << ",12,2.5,张三";
}

// The same scan read one by one and inside a snapshot shows the same.
void BatchesTest::snapshotReadsEqualSingleReads() {
    QFETCH(QString, setup);
    QFETCH(QString, afterOpen);
    QFETCH(QList<int>, moves);
    QFETCH(QString, shown);
    ScannerFixture fixture;
    fixture.exec(setup);
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    if (!afterOpen.isEmpty())
        fixture.exec(afterOpen);
    QCOMPARE(readAll(store.userSet, moves), shown);
    {
        const ReadSnapshot snapshot(store.database);
        QCOMPARE(readAll(store.userSet, moves), shown);
    }
    QCOMPARE(readAll(store.userSet, moves), shown);
}

// Between single reads no lock is held; inside a snapshot (nested too) the read lock is held
// from its first read until the outermost snapshot ends.
void BatchesTest::snapshotHoldsItsLockUntilItEnds() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    store.userSet.MoveFirst();
    QCOMPARE(nameOrFailure(store.userSet), QStringLiteral("a"));
    QVERIFY(otherCanWrite(fixture));
    {
        const ReadSnapshot outer(store.database);
        QVERIFY(otherCanWrite(fixture)); // no read yet, no lock yet
        QCOMPARE(nameOrFailure(store.userSet), QStringLiteral("a"));
        QVERIFY(!otherCanWrite(fixture));
        {
            const ReadSnapshot inner(store.database);
            store.userSet.MoveNext();
            QCOMPARE(nameOrFailure(store.userSet), QStringLiteral("b"));
        }
        QVERIFY(!otherCanWrite(fixture));
    }
    QVERIFY(otherCanWrite(fixture));
    store.userSet.MoveFirst();
    QCOMPARE(nameOrFailure(store.userSet), QStringLiteral("a"));
}

// A delete or an update inside a snapshot ends it first and is committed at once.
void BatchesTest::writeInsideASnapshotEndsIt() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b'),('c')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    const ReadSnapshot snapshot(store.database);
    store.userSet.MoveFirst();
    QCOMPARE(nameOrFailure(store.userSet), QStringLiteral("a"));
    store.userSet.Delete();
    QCOMPARE(tableNames(fixture), QStringLiteral("b,c"));
    QVERIFY(otherCanWrite(fixture));
    store.userSet.MoveNext();
    store.userSet.Edit();
    store.userSet.SetFieldValue(kNameColumn, u"B");
    store.userSet.Update();
    QCOMPARE(tableNames(fixture), QStringLiteral("B,c"));
    QVERIFY(otherCanWrite(fixture));
    QCOMPARE(nameOrFailure(store.userSet), QStringLiteral("B"));
}

void BatchesTest::snapshotSurvivesTheDatabaseClosing() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    {
        const ReadSnapshot snapshot(store.database);
        store.userSet.MoveFirst();
        QCOMPARE(nameOrFailure(store.userSet), QStringLiteral("a"));
        QVERIFY(access.CloseDatabase());
        QVERIFY(otherCanWrite(fixture));
    }
    QVERIFY(access.OpenDatabase());
    QVERIFY(access.OpenUserTable());
    store.userSet.MoveFirst();
    QCOMPARE(nameOrFailure(store.userSet), QStringLiteral("a"));
}

// Inside the batch the other connection still sees every row; after commit none.
void BatchesTest::batchDeletesEveryRowAtCommit() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b'),('c')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    DeleteBatch batch(store.userSet);
    for (store.userSet.MoveFirst(); !store.userSet.IsEOF(); store.userSet.MoveNext())
        store.userSet.Delete();
    QCOMPARE(tableNames(fixture), QStringLiteral("a,b,c"));
    QVERIFY(!otherCanWrite(fixture));
    batch.commit();
    QCOMPARE(tableNames(fixture), QString());
    QVERIFY(otherCanWrite(fixture));
    QVERIFY(store.userSet.IsBOF());
}

// A delete refused on the third row: the first two are gone for good at once, the refused
// one and those after it stay, and the set's marks agree.
void BatchesTest::failingDeleteKeepsTheRowsBeforeIt() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b'),('c'),('d')"));
    fixture.exec(QStringLiteral("CREATE TRIGGER no_c BEFORE DELETE ON USER WHEN old.用户名='c' "
                                "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    QString failure;
    int code = 0;
    {
        DeleteBatch batch(store.userSet);
        try {
            for (store.userSet.MoveFirst(); !store.userSet.IsEOF(); store.userSet.MoveNext())
                store.userSet.Delete();
        } catch (const DatabaseError& error) {
            failure = qs(error.engineText());
            code = error.code();
        }
        QCOMPARE(failure, QStringLiteral("disk says no"));
        QCOMPARE(code, SQLITE_CONSTRAINT_TRIGGER);
        QCOMPARE(tableNames(fixture), QStringLiteral("c,d"));
        QVERIFY(otherCanWrite(fixture));
        batch.commit();
    }
    QCOMPARE(tableNames(fixture), QStringLiteral("c,d"));
    QCOMPARE(readAll(store.userSet, {}), QStringLiteral("c,d"));
}

void BatchesTest::batchLeftByAnExceptionKeepsItsDeletes() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    try {
        DeleteBatch batch(store.userSet);
        store.userSet.MoveFirst();
        store.userSet.Delete();
        throw std::runtime_error("something else went wrong");
    } catch (const std::runtime_error&) {
    }
    QCOMPARE(tableNames(fixture), QStringLiteral("b"));
    QVERIFY(otherCanWrite(fixture));
}

void BatchesTest::updateInsideABatchCommitsTheDeletesFirst() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    DeleteBatch batch(store.userSet);
    store.userSet.MoveFirst();
    store.userSet.Delete();
    store.userSet.MoveNext();
    store.userSet.Edit();
    store.userSet.SetFieldValue(kNameColumn, u"B");
    store.userSet.Update();
    QCOMPARE(tableNames(fixture), QStringLiteral("B"));
    QVERIFY(otherCanWrite(fixture));
    batch.commit();
    QCOMPARE(tableNames(fixture), QStringLiteral("B"));
}

// The first delete waits for another writer's short lock, as a lone delete would.
void BatchesTest::batchWaitsForAShortWriteLock() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    fixture.exec(QStringLiteral("BEGIN IMMEDIATE"));
    std::thread release([&fixture] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(fixture.otherConnection(), "COMMIT", nullptr, nullptr, nullptr);
    });
    QString failure;
    try {
        DeleteBatch batch(store.userSet);
        for (store.userSet.MoveFirst(); !store.userSet.IsEOF(); store.userSet.MoveNext())
            store.userSet.Delete();
        batch.commit();
    } catch (const DatabaseError& error) {
        failure = qs(error.engineText());
    }
    release.join();
    QCOMPARE(failure, QString());
    QCOMPARE(tableNames(fixture), QString());
}

// The other connection reads through the whole time-out, so the COMMIT is refused: the deletes
// are done again one by one, which is refused too; every row stays, and so do the set's rows.
void BatchesTest::refusedCommitRedoesTheDeletesOneByOne() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b')"));
    ScannerStore& store = fixture.store();
    ScannerAccess access = openUserTable(store);
    QVERIFY(store.userSet.IsOpen());
    DeleteBatch batch(store.userSet);
    for (store.userSet.MoveFirst(); !store.userSet.IsEOF(); store.userSet.MoveNext())
        store.userSet.Delete();
    fixture.exec(QStringLiteral("BEGIN"));
    QCOMPARE(tableNames(fixture), QStringLiteral("a,b")); // holds the read lock
    QString failure;
    int code = 0;
    try {
        batch.commit();
    } catch (const DatabaseError& error) {
        failure = qs(error.engineText());
        code = error.code();
    }
    fixture.exec(QStringLiteral("COMMIT"));
    QCOMPARE(failure, QStringLiteral("database is locked"));
    QCOMPARE(code, SQLITE_BUSY);
    QCOMPARE(tableNames(fixture), QStringLiteral("a,b"));
    QCOMPARE(readAll(store.userSet, {}), QStringLiteral("a,b"));
}

QTEST_GUILESS_MAIN(BatchesTest)
#include "batches_test.moc"
