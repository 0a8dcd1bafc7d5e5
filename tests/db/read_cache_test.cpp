// The reads of a list fill inside a read snapshot, on a SQLite file: the set's open reads the
// short columns with the keys, and a read in a snapshot answers from them only while the file
// is as the open read it. Each test makes the file change in a way that only one of the
// checks can see, and reads inside a snapshot what the file holds, never what the open read.
#include "db/column_cache.h"
#include "db/conversion_error.h"
#include "db/database.h"
#include "db/database_error.h"
#include "db/delete_batch.h"
#include "db/field_text.h"
#include "db/read_snapshot.h"
#include "db/recordset.h"
#include "interrupt_after_rows.h"
#include "scanner_fixture.h"

#include <QtTest>
#include <cstring>
#include <memory>
#include <sqlite3.h>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::ScannerFixture;
using kestrel::test::u16;

namespace {

// The database file of the fixture, opened by a Database of the test's own, with one set.
class OpenFile {
  public:
    explicit OpenFile(ScannerFixture& fixture,
                      std::u16string_view statement = u"Select * from USER") {
        database_.Open(u16(fixture.path()), false, false, u"");
        set_ = std::make_unique<Recordset>(database_);
        set_->Open(Recordset::dbOpenDynaset, statement, 0);
    }
    Database& database() { return database_; }
    Recordset& set() { return *set_; }
    // Runs sql on this database's own connection, outside every record set.
    void exec(const char* sql) {
        QCOMPARE(sqlite3_exec(database_.handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }

  private:
    Database database_;
    std::unique_ptr<Recordset> set_;
};

// What reading column of every row shows: the text, or "!conv" for a value without one, or
// "!<code>" for a store failure.
QStringList readEach(Recordset& set, std::u16string_view column) {
    QStringList shown;
    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext()) {
        try {
            shown << qs(readFieldText(set, column));
        } catch (const ConversionError&) {
            shown << QStringLiteral("!conv");
        } catch (const DatabaseError& error) {
            shown << QStringLiteral("!%1").arg(error.code());
        }
    }
    return shown;
}

QStringList fill(Database& database, Recordset& set, std::u16string_view column = u"用户名") {
    const ReadSnapshot snapshot(database);
    return readEach(set, column);
}

} // namespace

class ReadCacheTest : public QObject {
    Q_OBJECT

  private slots:
    void ownWriteOutsideTheSetsIsSeen();
    void ownWriteInsideTheSnapshotIsSeen();
    void nothingKeptFromInsideAWriteTransaction();
    void valuesReadAsTheFileHoldsThem();
    void columnNamesResolveAsTheEngineResolvesThem();
    void aLongValueLaterInTheTableIsReadWhole();
    void fillAfterAnotherCommitReadsTheFile();
    void batchSkipsARowAnotherConnectionDeletedBeforeIt();
    void batchSkipsARowThisConnectionDeletedInsideIt();
    void laterBatchSkipsARowDeletedBetweenTheBatches();
    void cacheKeepsShortColumnsOnly();
    void cacheFindsByKeyInAnyOrder();
};

// This connection's own change does not move the file's data_version; the reads still see it.
void ReadCacheTest::ownWriteOutsideTheSetsIsSeen() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','ta'),('b','tb'),('c','tc')"));
    OpenFile file(fixture);
    QCOMPARE(fill(file.database(), file.set()), (QStringList{"a", "b", "c"}));
    file.exec("UPDATE USER SET 用户名='own' WHERE 用户名='b'");
    QCOMPARE(fill(file.database(), file.set()), (QStringList{"a", "own", "c"}));
    file.exec("DELETE FROM USER WHERE 用户名='c'");
    QCOMPARE(fill(file.database(), file.set()), (QStringList{"a", "own"}));
}

// A change made on this connection in the middle of a snapshot shows at the next read.
void ReadCacheTest::ownWriteInsideTheSnapshotIsSeen() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','ta'),('b','tb')"));
    OpenFile file(fixture);
    Recordset& set = file.set();
    const ReadSnapshot snapshot(file.database());
    set.MoveFirst();
    QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("a"));
    file.exec("UPDATE USER SET 用户名='A' WHERE 用户名='a'");
    QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("A"));
    set.MoveNext();
    QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("b"));
}

// A set opened inside a write transaction that is then rolled back reads the file as the
// rollback left it: what the transaction wrote was never the file's.
void ReadCacheTest::nothingKeptFromInsideAWriteTransaction() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','ta'),('b','tb')"));
    Database database;
    database.Open(u16(fixture.path()), false, false, u"");
    QCOMPARE(sqlite3_exec(database.handle(), "BEGIN IMMEDIATE; UPDATE USER SET 用户名='x'", nullptr,
                          nullptr, nullptr),
             SQLITE_OK);
    Recordset set(database);
    set.Open(Recordset::dbOpenDynaset, u"Select * from USER", 0);
    QCOMPARE(sqlite3_exec(database.handle(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    QCOMPARE(fill(database, set), (QStringList{"a", "b"}));
}

// Null, numbers, bytes and text read in a snapshot exactly as outside one, the bytes as the
// same conversion failure; another connection's change to each is seen.
void ReadCacheTest::valuesReadAsTheFileHoldsThem() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral(
        "INSERT INTO USER VALUES (NULL,'t'),(42,'t'),(2.5,'t'),(X'0102','t'),('名字','t')"));
    OpenFile file(fixture);
    const QStringList expected{"", "42", "2.5", "!conv", "名字"};
    QCOMPARE(readEach(file.set(), u"用户名"), expected);
    QCOMPARE(fill(file.database(), file.set()), expected);
    fixture.exec(QStringLiteral("UPDATE USER SET 用户名=CASE WHEN 用户名 IS NULL THEN X'00' "
                                "WHEN typeof(用户名)='blob' THEN 'b' ELSE NULL END"));
    QCOMPARE(fill(file.database(), file.set()), (QStringList{"!conv", "", "", "b", ""}));
    QCOMPARE(readEach(file.set(), u"用户名"), (QStringList{"!conv", "", "", "b", ""}));
}

// Column names compare without regard to the case of ASCII letters; rowid and a column the
// table lacks read as they always did.
void ReadCacheTest::columnNamesResolveAsTheEngineResolvesThem() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("CREATE TABLE People(Name TEXT, Note TEXT)"));
    fixture.exec(QStringLiteral("INSERT INTO People VALUES ('a','x'),('b','y')"));
    OpenFile file(fixture, u"Select * from People");
    for (const char16_t* column : {u"Name", u"NAME", u"name"})
        QCOMPARE(fill(file.database(), file.set(), column), (QStringList{"a", "b"}));
    QCOMPARE(fill(file.database(), file.set(), u"note"), (QStringList{"x", "y"}));
    QCOMPARE(fill(file.database(), file.set(), u"rowid"), (QStringList{"1", "2"}));
    const QStringList missing{QStringLiteral("!%1").arg(SQLITE_ERROR),
                              QStringLiteral("!%1").arg(SQLITE_ERROR)};
    QCOMPARE(fill(file.database(), file.set(), u"Nam"), missing);
    QCOMPARE(readEach(file.set(), u"Nam"), missing);
}

// A column whose first rows are short but a later value is long: every value reads whole.
void ReadCacheTest::aLongValueLaterInTheTableIsReadWhole() {
    ScannerFixture fixture;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        const QString name = i == 25 ? QString(1000, QChar(u'长')) : QStringLiteral("u%1").arg(i);
        fixture.exec(QStringLiteral("INSERT INTO USER VALUES (?, 't')"), {name});
        names << name;
    }
    OpenFile file(fixture);
    QCOMPARE(fill(file.database(), file.set()), names);
    fixture.exec(QStringLiteral("UPDATE USER SET 用户名='v' || rowid"));
    QStringList changed;
    for (int i = 1; i <= 40; ++i)
        changed << QStringLiteral("v%1").arg(i);
    QCOMPARE(fill(file.database(), file.set()), changed);
}

// Once another connection committed (to any table), the fill reads every row from the file
// through the reading cursor: a failure made at its third row stops the fill there. Without
// that commit the fill reads what the open kept and never reaches the cursor.
void ReadCacheTest::fillAfterAnotherCommitReadsTheFile() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','t'),('b','t'),('c','t'),('d','t')"));
    const QString interrupted = QStringLiteral("!%1").arg(SQLITE_INTERRUPT);
    for (const bool otherCommits : {false, true}) {
        OpenFile file(fixture);
        if (otherCommits)
            fixture.exec(QStringLiteral("UPDATE Switch SET 指纹开关='close'"));
        const kestrel::test::InterruptAfterRows interrupt(file.database().handle(), 2);
        QStringList shown;
        {
            const ReadSnapshot snapshot(file.database());
            Recordset& set = file.set();
            try {
                for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
                    shown << qs(readFieldText(set, u"用户名"));
            } catch (const DatabaseError& error) {
                shown << QStringLiteral("!%1").arg(error.code());
            }
        }
        QCOMPARE(shown, otherCommits ? (QStringList{"a", "b", interrupted})
                                     : (QStringList{"a", "b", "c", "d"}));
    }
}

// The moves of a delete batch land only on rows that are there, however the others went: the
// check before each move needs no lookup only while nothing but the batch changed the file.
void ReadCacheTest::batchSkipsARowAnotherConnectionDeletedBeforeIt() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','t'),('b','t'),('c','t'),('d','t')"));
    OpenFile file(fixture);
    Recordset& set = file.set();
    fixture.exec(QStringLiteral("DELETE FROM USER WHERE 用户名='b'"));
    DeleteBatch batch(set);
    set.MoveFirst();
    set.Delete(); // a; the batch's write transaction begins
    set.MoveNext();
    QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("c"));
    set.Delete();
    set.MoveNext();
    QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("d"));
    batch.commit();
    QCOMPARE(set.liveRowCount(), 1);
}

void ReadCacheTest::batchSkipsARowThisConnectionDeletedInsideIt() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral("INSERT INTO USER VALUES ('a','t'),('b','t'),('c','t')"));
    OpenFile file(fixture);
    Recordset& set = file.set();
    DeleteBatch batch(set);
    set.MoveFirst();
    set.Delete();
    file.exec("DELETE FROM USER WHERE 用户名='b'"); // inside the batch's transaction
    set.MoveNext();
    QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("c"));
    batch.commit();
}

void ReadCacheTest::laterBatchSkipsARowDeletedBetweenTheBatches() {
    ScannerFixture fixture;
    fixture.exec(QStringLiteral(
        "INSERT INTO USER VALUES ('a','t'),('b','t'),('c','t'),('d','t'),('e','t')"));
    OpenFile file(fixture);
    Recordset& set = file.set();
    {
        DeleteBatch first(set);
        set.MoveFirst();
        set.Delete();
        set.MoveNext();
        QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("b"));
        first.commit();
    }
    fixture.exec(QStringLiteral("DELETE FROM USER WHERE 用户名='c'"));
    DeleteBatch second(set);
    set.MoveFirst();
    QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("b"));
    set.Delete();
    set.MoveNext();
    QCOMPARE(qs(readFieldText(set, u"用户名")), QStringLiteral("d"));
    second.commit();
    QCOMPARE(set.liveRowCount(), 2);
}

// The cache itself: a long value or bytes too long drop their column, short ones stay.
void ReadCacheTest::cacheKeepsShortColumnsOnly() {
    ColumnCache cache;
    cache.start({u"short", u"long"});
    for (std::int64_t key = 1; key <= 3; ++key) {
        cache.addKey(key * 10);
        QVERIFY(cache.keeps(0));
        QVERIFY(cache.takes(0, 3));
        cache.addValue(0, FieldValue(std::u16string(u"n") + static_cast<char16_t>(u'0' + key)));
        if (cache.keeps(1) && cache.takes(1, key == 2 ? ColumnCache::kMaxValueBytes + 1 : 4))
            cache.addValue(1, FieldValue(std::u16string(u"t")));
    }
    cache.finish();
    QVERIFY(!cache.empty());
    QVERIFY(!cache.keeps(1));
    QVERIFY(cache.find(20, u"short") != nullptr);
    QCOMPARE(qs(fieldText(*cache.find(20, u"SHORT"))), QStringLiteral("n2"));
    QVERIFY(cache.find(10, u"long") == nullptr);
    QVERIFY(cache.find(15, u"short") == nullptr);
    QVERIFY(cache.holds(30));
    QVERIFY(!cache.holds(31));

    // Every column dropped: nothing is held at all.
    cache.start({u"only"});
    cache.addKey(1);
    QVERIFY(!cache.takes(0, ColumnCache::kMaxValueBytes + 1));
    cache.finish();
    QVERIFY(cache.empty());
    QVERIFY(!cache.holds(1));

    // A column short of a value for some key is not trusted.
    cache.start({u"only"});
    cache.addKey(1);
    cache.addKey(2);
    cache.addValue(0, FieldValue(std::int64_t{1}));
    cache.finish();
    QVERIFY(cache.empty());
}

void ReadCacheTest::cacheFindsByKeyInAnyOrder() {
    ColumnCache cache;
    cache.start({u"n"});
    for (std::int64_t key : {2, 3, 5, 8, 13}) {
        cache.addKey(key);
        QVERIFY(cache.takes(0, 0));
        cache.addValue(0, FieldValue(key));
    }
    cache.finish();
    for (std::int64_t key : {13, 2, 8, 3, 5, 5, 13}) {
        const FieldValue* value = cache.find(key, u"n");
        QVERIFY(value != nullptr);
        QCOMPARE(std::get<std::int64_t>(*value), key);
    }
    for (std::int64_t key : {1, 4, 14})
        QVERIFY(cache.find(key, u"n") == nullptr);
}

QTEST_GUILESS_MAIN(ReadCacheTest)
#include "read_cache_test.moc"
