// The record-set rules on a real database file: order, additions, deletions, reopening,
// moves, reads and how each kind of column value becomes text.
#include "db/conversion_error.h"
#include "db/database_error.h"
#include "db/field_text.h"
#include "db/scanner_access.h"
#include "db/scanner_store.h"
#include "scanner_fixture.h"

#include <QtTest>
#include <sqlite3.h>

using namespace kestrel;
using kestrel::test::qs;
using kestrel::test::ScannerFixture;
using kestrel::test::u16;

namespace {

// The kind of a failure as a script shows it after "#": the store's own kinds by name, an
// engine failure by its result code.
QString codeName(int code) {
    switch (code) {
    case kNoCurrentRow:
        return QStringLiteral("norow");
    case kRowDeleted:
        return QStringLiteral("deleted");
    case kStoreMisuse:
        return QStringLiteral("misuse");
    case kBadStatement:
        return QStringLiteral("statement");
    case SQLITE_ERROR:
        return QStringLiteral("error");
    default:
        return QString::number(code);
    }
}

// Runs a script of record-set steps on the store's user set (opened through the Open…Table
// operation) and returns what the steps showed, separated by blanks. A step's failure shows
// as "!<description>#<kind>" (see codeName; a conversion failure as "!conv:<message>") and
// the script goes on, so a row can show a refusal and what follows.
//   open close closedb     OpenUserTable, CloseUserTable, CloseDatabase -> "open:<result>" ...
//   isopen bof eof         "isopen:<0|1>" ...
//   first next move:<n>    MoveFirst, MoveNext, Move(n)
//   name read:<column>     the field text of 用户名 or of <column> -> "=<text>"
//   scan                   the list fill's loop: "[t1,t2,...]" (or "[]" when IsBOF)
//   add:<x>                AddNew, 用户名 = x, 指纹信息 = "t"+x, Update
//   edit:<x>               Edit, 用户名 = x, Update
//   addnew addcol:<c> update delete   the single steps (addcol: AddNew then SetFieldValue(c))
//   ext:<x>                another connection appends a row named x
QString runScript(ScannerFixture& fixture, ScannerAccess& access, const QString& script) {
    QStringList shown;
    // Every step acts on this one object, the store's user set, so steps such as isopen still read
    // it after close or closedb.
    Recordset& set = access.store().userSet;
    // Steps are split at blanks, and empty parts are skipped so doubled spaces make no step; an
    // argument therefore cannot hold a blank.
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The operation is the text before the first colon; the argument is everything after it,
        // so "read:a:b" reads column "a:b", and a step without a colon has an empty argument.
        const QString op = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        // Each step has its own try, so a refusal is recorded as a "!" entry and the following
        // steps still run against whatever state the failure left.
        try {
            if (op == QLatin1String("open"))
                shown << QStringLiteral("open:%1").arg(access.OpenUserTable());
            else if (op == QLatin1String("close"))
                shown << QStringLiteral("close:%1").arg(access.CloseUserTable());
            else if (op == QLatin1String("closedb"))
                shown << QStringLiteral("closedb:%1").arg(access.CloseDatabase());
            else if (op == QLatin1String("isopen"))
                shown << QStringLiteral("isopen:%1").arg(int(set.IsOpen()));
            else if (op == QLatin1String("bof"))
                shown << QStringLiteral("bof:%1").arg(int(set.IsBOF()));
            else if (op == QLatin1String("eof"))
                shown << QStringLiteral("eof:%1").arg(int(set.IsEOF()));
            else if (op == QLatin1String("first"))
                set.MoveFirst();
            else if (op == QLatin1String("next"))
                set.MoveNext();
            else if (op == QLatin1String("move"))
                set.Move(arg.toInt());
            else if (op == QLatin1String("name"))
                shown << QLatin1Char('=') + qs(readFieldText(set, kNameColumn));
            else if (op == QLatin1String("read"))
                shown << QLatin1Char('=') + qs(readFieldText(set, u16(arg)));
            else if (op == QLatin1String("scan")) {
                // IsBOF is checked first because MoveFirst on a set without rows raises; an empty
                // set therefore shows "[]" instead of a failure. After a scan the set stands at
                // its end.
                QStringList texts;
                if (!set.IsBOF()) {
                    for (set.MoveFirst(); !set.IsEOF(); set.MoveNext())
                        texts << qs(readFieldText(set, kNameColumn));
                }
                shown << QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
            } else if (op == QLatin1String("add")) {
                // A whole addition: AddNew, both columns set, then Update writes the row; for
                // "add:z" the template column gets "tz".
                set.AddNew();
                set.SetFieldValue(kNameColumn, u16(arg));
                set.SetFieldValue(kTemplateColumn, u16(QLatin1Char('t') + arg));
                set.Update();
            } else if (op == QLatin1String("edit")) {
                // Edit changes only the name column of the current row; Update writes it.
                set.Edit();
                set.SetFieldValue(kNameColumn, u16(arg));
                set.Update();
            } else if (op == QLatin1String("addnew"))
                set.AddNew();
            else if (op == QLatin1String("addcol")) {
                // AddNew is left unfinished on purpose, so a failing SetFieldValue shows whether
                // anything reached the table before Update.
                set.AddNew();
                set.SetFieldValue(u16(arg), u"x");
            } else if (op == QLatin1String("update"))
                set.Update();
            else if (op == QLatin1String("delete"))
                set.Delete();
            else if (op == QLatin1String("ext"))
                fixture.exec(QStringLiteral("INSERT INTO USER(用户名) VALUES (?)"), {arg});
            else
                shown << QStringLiteral("?unknown step %1").arg(step);
        } catch (const DatabaseError& error) {
            // A store failure shows as the engine's or store's text, then "#" and the kind from
            // codeName, e.g. "!no current row#norow".
            shown << QLatin1Char('!') + qs(error.engineText()) + QLatin1Char('#') +
                         codeName(error.code());
        } catch (const ConversionError& error) {
            // Conversion failures have no code, so they carry their message instead of a kind.
            shown << QStringLiteral("!conv:") + qs(error.message());
        }
    }
    // The shown entries joined by single blanks give the expected "shown" text of a data row.
    return shown.join(QLatin1Char(' '));
}

// Reads USER's names through the fixture's own connection in rowid order, independent of the
// record set, so additions and deletions are checked in the file itself.
QString tableNames(ScannerFixture& fixture) {
    QStringList names;
    for (const QVariantList& row :
         fixture.rows(QStringLiteral("SELECT 用户名 FROM USER ORDER BY rowid")))
        names << (row.at(0).isNull()                            ? QStringLiteral("<null>")
                  : row.at(0).typeId() == QMetaType::QByteArray ? QStringLiteral("<blob>")
                                                                : row.at(0).toString());
    // A table without rows gives the empty text, which is what rows that delete everything expect.
    return names.join(QLatin1Char(','));
}

} // namespace

class RecordsetTest : public QObject {
    Q_OBJECT

  private slots:
    // Each *_data slot fills a table of rows; QtTest runs the matching slot once per row, fetching
    // the columns with QFETCH.
    void semantics_data();
    void semantics();
    void textRoundTrip_data();
    void textRoundTrip();
    void statementForms_data();
    void statementForms();
};

// The other connection's setup runs before the store opens its database, so the set's open sees
// it.
void RecordsetTest::semantics_data() {
    QTest::addColumn<QStringList>("setup");  // SQL run by the other connection first
    QTest::addColumn<QString>("script");     // see runScript
    QTest::addColumn<QString>("shown");      // what the steps showed
    QTest::addColumn<QString>("tableAfter"); // USER's names in rowid order afterwards

    // Three rows inserted in order, so their rowids are 1, 2 and 3 and a, b and c also stand at
    // positions 0, 1 and 2.
    const QStringList abc = {QStringLiteral("INSERT INTO USER(用户名) VALUES ('a'),('b'),('c')")};

    // Rowids are given explicitly and inserted out of order; the scan still shows a, b, c, so the
    // set orders by rowid.
    QTest::newRow("rows come in rowid order, not insertion order")
        << QStringList{QStringLiteral(
               "INSERT INTO USER(rowid, 用户名) VALUES (3,'c'),(1,'a'),(2,'b')")}
        << "open scan"
        << "open:1 [a,b,c]"
        << "a,b,c";
    // After "next" the current row is b; adding z leaves b current and z is scanned last.
    QTest::newRow("an added row comes last; the current row stays")
        << abc << "open next name add:z name scan"
        << "open:1 =b =b [a,b,c,z]"
        << "a,b,c,z";
    // An empty set is both at its start and at its end; after the addition IsBOF turns 0 while
    // IsEOF stays 1, since the position does not move onto the new row.
    QTest::newRow("adding to an empty set") << QStringList{} << "open bof eof add:z bof eof scan"
                                            << "open:1 bof:1 eof:1 bof:0 eof:1 [z]"
                                            << "z";
    // b is deleted at position 1; "first" then "next" jump from a straight to c, and one more
    // "next" reaches the end.
    QTest::newRow("a deleted row is skipped by every move")
        << abc << "open next delete first name next name next eof"
        << "open:1 =a =c eof:1"
        << "a,c";
    // Right after Delete the set is not at its end, yet reading the deleted row raises norow; the
    // following "next" lands on c.
    QTest::newRow("a deleted row stays the position until the next move")
        << abc << "open next delete eof name next name"
        << "open:1 eof:0 !no current row#norow =c"
        << "a,c";
    // Closing and opening again runs the statement anew, so the deleted row no longer appears.
    QTest::newRow("a deleted row is absent after a fresh open")
        << abc << "open next delete close open scan"
        << "open:1 close:1 open:1 [a,c]"
        << "a,c";
    // Deleting each row and moving on leaves both IsBOF and IsEOF at 1, and MoveFirst then raises.
    QTest::newRow("deleting every row leaves a set without rows")
        << abc << "open delete next delete next delete next bof eof first"
        << "open:1 bof:1 eof:1 !no current row#norow"
        << "";
    // Opening a set that is already open still returns 1 and leaves b as the current row.
    QTest::newRow("the open operation on an open set keeps its position")
        << abc << "open next open name"
        << "open:1 open:1 =b"
        << "a,b,c";
    QTest::newRow("the open operation on an open set keeps its additions and deletions")
        << abc << "open add:z first delete open scan"
        << "open:1 open:1 [b,c,z]"
        << "b,c,z";
    // The row x from the other connection stays unseen across the second open, which does not run
    // the statement again, and appears only after close and open.
    QTest::newRow("the open operation on an open set does not run the statement again")
        << abc << "open ext:x open scan close open scan"
        << "open:1 open:1 [a,b,c] close:1 open:1 [a,b,c,x]"
        << "a,b,c,x";
    // After closedb the set reports not open, closing it again still returns 1, and reading raises
    // misuse.
    QTest::newRow("closing the database closes its sets")
        << abc << "open closedb isopen close name"
        << "open:1 closedb:1 isopen:0 close:1 !record set is not open#misuse"
        << "a,b,c";
    // Move counts from the first row: after "first", Move(2) reaches c and Move(0) stays on a.
    QTest::newRow("Move reaches the row at its 0-based position")
        << abc << "open first move:2 name first move:0 name"
        << "open:1 =c =a"
        << "a,b,c";
    // With b deleted, Move(1) from the first row skips it and reaches c.
    QTest::newRow("Move counts only rows not deleted")
        << abc << "open next delete first move:1 name"
        << "open:1 =c"
        << "a,c";
    // Move(3) on three rows passes the end: IsEOF is 1, and both reading and a further Move raise
    // norow.
    QTest::newRow("Move past the end leaves no current row")
        << abc << "open first move:3 eof name move:1"
        << "open:1 eof:1 !no current row#norow !no current row#norow"
        << "a,b,c";
    // The open set starts at its first row, so Move(2) reaches c; the first "next" goes to the
    // end, the second raises.
    QTest::newRow("MoveNext on from the end raises") << abc << "open move:2 next eof next"
                                                     << "open:1 eof:1 !no current row#norow"
                                                     << "a,b,c";
    QTest::newRow("MoveFirst on a set without rows raises")
        << QStringList{} << "open bof eof first name"
        << "open:1 bof:1 eof:1 !no current row#norow !no current row#norow"
        << "";
    // The failure text is the engine's own, and its kind is SQLITE_ERROR, shown as "error".
    QTest::newRow("a column the table lacks raises the engine's text")
        << abc << "open read:年龄"
        << "open:1 !no such column: 年龄#error"
        << "a,b,c";
    // A double quote inside the column name is taken as part of the name: the engine reports that
    // whole name as missing and the table is unchanged.
    QTest::newRow("a column name cannot break out of its quotes")
        << abc << "open read:x\"FROM"
        << "open:1 !no such column: x\"FROM#error"
        << "a,b,c";
    // The unknown column fails at SetFieldValue, and tableAfter shows that no row was written.
    QTest::newRow("setting a column the table lacks raises before anything is written")
        << abc << "open addcol:年龄"
        << "open:1 !no such column: 年龄#error"
        << "a,b,c";
    // Nulls on either side of a text read as empty, so no value carries over from the row before.
    QTest::newRow("a null reads as the empty text, never as the previous row's text")
        << QStringList{QStringLiteral("INSERT INTO USER(用户名) VALUES (NULL),('a'),(NULL)")}
        << "open scan"
        << "open:1 [,a,]"
        << "<null>,a,<null>";
    // Bytes fail with a ConversionError, shown with its message and not with a code.
    QTest::newRow("raw bytes have no text form")
        << QStringList{QStringLiteral("INSERT INTO USER(用户名) VALUES (x'00ff')")} << "open name"
        << "open:1 !conv:类型不匹配。"
        << "<blob>";
    // Recreating USER without column types keeps numbers as numbers; 1e20 reads as "1e+20" and 3.0
    // as "3".
    QTest::newRow("integers and reals read as their shortest decimal text")
        // Other software may declare the columns without a type; then numbers stay numbers.
        << QStringList{QStringLiteral("DROP TABLE USER"),
                       QStringLiteral("CREATE TABLE USER(用户名, 指纹信息)"),
                       QStringLiteral(
                           "INSERT INTO USER(用户名) VALUES (42),(-7),(2.5),(0.1),(1e20),(3.0)")}
        << "open scan"
        << "open:1 [42,-7,2.5,0.1,1e+20,3]"
        << "42,-7,2.5,0.1,1e+20,3";
    QTest::newRow("Edit and Update change the current row by its key")
        << abc << "open next edit:B scan"
        << "open:1 [a,B,c]"
        << "a,B,c";
    QTest::newRow("Update without AddNew or Edit raises")
        << abc << "open update"
        << "open:1 !Update without AddNew or Edit#misuse"
        << "a,b,c";
    // "first" moves away from the unfinished AddNew, which drops it, so the next Update has
    // nothing to finish and raises.
    QTest::newRow("a move ends an unfinished AddNew without writing it")
        << abc << "open addnew first update"
        << "open:1 !Update without AddNew or Edit#misuse"
        << "a,b,c";
    // Without "open" the set was never opened, so both reading and moving raise misuse.
    QTest::newRow("a closed set refuses reads")
        << abc << "name first"
        << "!record set is not open#misuse !record set is not open#misuse"
        << "a,b,c";
}

// Runs one data row: the setup SQL on the fixture's connection, then the script through
// ScannerAccess, then checks the shown text, the table and the report list.
void RecordsetTest::semantics() {
    QFETCH(QStringList, setup);
    QFETCH(QString, script);
    QFETCH(QString, shown);
    QFETCH(QString, tableAfter);

    ScannerFixture fixture;
    for (const QString& sql : setup)
        fixture.exec(sql);
    QStringList reports;
    ScannerStore& store = fixture.store();
    // Every text ScannerAccess reports is collected; each row expects none.
    ScannerAccess access(store, [&reports](std::u16string_view text) { reports << qs(text); });
    // OpenDatabase returns 1 on success; the script's "open" steps then open the user set on this
    // database.
    QCOMPARE(access.OpenDatabase(), 1);

    QCOMPARE(runScript(fixture, access, script), shown);
    QCOMPARE(tableNames(fixture), tableAfter);
    QCOMPARE(reports, QStringList());
    // The store's database is closed explicitly at the end of each row.
    store.database.Close();
}

void RecordsetTest::textRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("CJK") << QStringLiteral("张伟（测试）");
    QTest::newRow("emoji, outside the basic plane") << QStringLiteral("指纹👍🏽😀");
    QTest::newRow("quotes") << QStringLiteral("O'Brien \"the\" `x` [y]");
    QTest::newRow("SQL in a value") << QStringLiteral("'; DROP TABLE USER; --");
    // Built from an empty Latin-1 literal, so the value is empty yet not a null QString; it must
    // be stored as text and not as NULL.
    QTest::newRow("empty text stays text, not null") << QString(QLatin1String(""));
    QTest::newRow("characters no legacy code page holds") << QStringLiteral("Ωµ€ĀŁ한국어");
    // The zero character sits between two letters, so a value cut at the first zero would read
    // back as "a" only.
    QTest::newRow("embedded zero character")
        << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    QTest::newRow("a whole template text") << QString(1024, QLatin1Char('I'));
}

// A text written through the set reads back exactly, through the set and through another
// connection, is stored as a text value, and a value holding SQL leaves the table intact.
void RecordsetTest::textRoundTrip() {
    QFETCH(QString, text);
    ScannerFixture fixture;
    ScannerStore& store = fixture.store();
    ScannerAccess access(store, [](std::u16string_view) {});
    QCOMPARE(access.OpenDatabase(), 1);
    QCOMPARE(access.OpenUserTable(), 1);

    store.userSet.AddNew();
    store.userSet.SetFieldValue(kNameColumn, u16(text));
    store.userSet.SetFieldValue(kTemplateColumn, u16(text));
    store.userSet.Update();
    store.userSet.MoveFirst();
    const FieldValue read = store.userSet.GetFieldValue(kNameColumn);
    // GetFieldValue must hold a UTF-16 string, not just something that converts to one.
    QVERIFY(std::holds_alternative<std::u16string>(read));
    QCOMPARE(std::get<std::u16string>(read), u16(text));
    QCOMPARE(readFieldText(store.userSet, kTemplateColumn), u16(text));

    // The other connection checks the stored values and their storage type, so a value holding SQL
    // left the table with exactly this one row.
    const QList<QVariantList> stored =
        fixture.rows(QStringLiteral("SELECT 用户名, typeof(用户名), 指纹信息 FROM USER"));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).at(0).toString(), text);
    QCOMPARE(stored.at(0).at(1).toString(), QStringLiteral("text"));
    QCOMPARE(stored.at(0).at(2).toString(), text);
    store.database.Close();
}

void RecordsetTest::statementForms_data() {
    QTest::addColumn<QString>("statement");
    // The error and code columns are both empty or zero when the statement is accepted.
    QTest::addColumn<QString>("error"); // empty: the set opens
    QTest::addColumn<int>("code");      // 0: the set opens

    QTest::newRow("the program's form") << QStringLiteral("Select * from USER") << QString() << 0;
    QTest::newRow("keywords in any case, spacing, closing ;")
        << QStringLiteral("  SELECT   *\tFROM  Switch ; ") << QString() << 0;
    QTest::newRow("a table the file lacks: the engine's text")
        << QStringLiteral("Select * from 用户表") << QStringLiteral("no such table: 用户表")
        << SQLITE_ERROR;
    // Only the "Select * from <table>" form is accepted; a column list, a condition or a second
    // statement raises kBadStatement with the statement in the text.
    QTest::newRow("a column list")
        << QStringLiteral("Select 用户名 from USER")
        << QStringLiteral("unsupported record-set statement: Select 用户名 from USER")
        << int(kBadStatement);
    QTest::newRow("a condition")
        << QStringLiteral("Select * from USER where 1")
        << QStringLiteral("unsupported record-set statement: Select * from USER where 1")
        << int(kBadStatement);
    // The DROP after the semicolon is never run; statementForms checks that USER still exists.
    QTest::newRow("a second statement")
        << QStringLiteral("Select * from USER; DROP TABLE USER")
        << QStringLiteral("unsupported record-set statement: Select * from USER; DROP TABLE USER")
        << int(kBadStatement);
}

void RecordsetTest::statementForms() {
    QFETCH(QString, statement);
    QFETCH(QString, error);
    QFETCH(int, code);
    ScannerFixture fixture;
    Database database;
    database.Open(u16(fixture.path()), false, false, u"");
    Recordset set(database);
    // raised and raisedCode keep their empty and zero starting values when Open does not throw,
    // matching the rows where the set opens.
    QString raised;
    int raisedCode = 0;
    try {
        set.Open(Recordset::dbOpenDynaset, u16(statement), 0);
    } catch (const DatabaseError& failure) {
        raised = qs(failure.engineText());
        raisedCode = failure.code();
    }
    QCOMPARE(raised, error);
    QCOMPARE(raisedCode, code);
    // The set is open exactly when no error was expected.
    QCOMPARE(set.IsOpen(), error.isEmpty());
    // USER is still listed in sqlite_master after every statement, including the one that names
    // DROP TABLE.
    QCOMPARE(fixture.rows(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='USER'"))
                 .at(0)
                 .at(0)
                 .toLongLong(),
             1);
}

QTEST_GUILESS_MAIN(RecordsetTest)
#include "recordset_test.moc"
