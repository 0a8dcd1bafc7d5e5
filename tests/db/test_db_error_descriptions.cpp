// What the administrator reads for each failure of the store: one Chinese sentence per kind,
// chosen by the engine's result code (its primary code for an extended one) or the store's
// own kind, then the code's name and the engine's own text.
#include "db/database_error.h"
#include "db/error_descriptions.h"
#include "qt_u16.h"

#include <QtTest>
#include <sqlite3.h>

using namespace kestrel;
using namespace kestrel::test;

// Each row pairs a result code and the engine's text with the exact sentence the administrator
// should see. describe checks that describeStoreFailure and a DatabaseError built from the same
// pair give that sentence, and that the error keeps its code and engine text. noTextNoDescription
// covers an error given an empty text. The rows cover extended codes shown under their primary
// name, SQLITE_ERROR split by its text, the store's own kinds and a code with no sentence of its
// own.
class TestErrorDescriptions : public QObject {
    Q_OBJECT
  private slots:
    void describe_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("description");
        // Builds each row from UTF-8 literals, so the Chinese expected sentences and the engine
        // texts compare as QStrings.
        const auto row = [](const char* name, int code, const char* text, const char* expected) {
            QTest::newRow(name) << code << QString::fromUtf8(text) << QString::fromUtf8(expected);
        };
        row("busy", SQLITE_BUSY, "database is locked",
            "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_BUSY: database is locked)");
        // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF gives 5, which is SQLITE_BUSY. So both the
        // sentence and the name in parentheses are the primary code's.
        row("busy, extended", SQLITE_BUSY_SNAPSHOT, "database is locked",
            "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_BUSY: database is locked)");
        row("locked", SQLITE_LOCKED, "database table is locked",
            "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_LOCKED: database table is locked)");
        row("read-only", SQLITE_READONLY, "attempt to write a readonly database",
            "数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
            "(SQLITE_READONLY: attempt to write a readonly database)");
        // The read-only folder case takes the plain read-only sentence and the SQLITE_READONLY
        // name, not a sentence of its own.
        row("read-only folder", SQLITE_READONLY_DIRECTORY, "attempt to write a readonly database",
            "数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
            "(SQLITE_READONLY: attempt to write a readonly database)");
        row("disk full", SQLITE_FULL, "database or disk is full",
            "磁盘已满，无法写入数据库文件，请释放磁盘空间后再试。(SQLITE_FULL: database or disk is full)");
        row("I/O error", SQLITE_IOERR_WRITE, "disk I/O error",
            "读写数据库文件时发生输入/输出错误，请检查磁盘后再试。(SQLITE_IOERR: disk I/O error)");
        row("not a database", SQLITE_NOTADB, "file is not a database",
            "数据库文件已损坏或不是有效的数据库文件。(SQLITE_NOTADB: file is not a database)");
        row("corrupt", SQLITE_CORRUPT, "database disk image is malformed",
            "数据库文件已损坏或不是有效的数据库文件。(SQLITE_CORRUPT: database disk image is malformed)");
        row("cannot open", SQLITE_CANTOPEN, "unable to open database file",
            "无法打开数据库文件：文件不存在或无法访问。(SQLITE_CANTOPEN: unable to open database file)");
        // For SQLITE_ERROR the engine's text picks the sentence: "no such table" and "no such
        // column" get the missing-schema one, and any other text falls to the generic sentence.
        row("missing table", SQLITE_ERROR, "no such table: USER",
            "数据库中缺少程序所需的表或列，请联系扫描仪厂商。(SQLITE_ERROR: no such table: USER)");
        row("missing column", SQLITE_ERROR, "no such column: 指纹开关",
            "数据库中缺少程序所需的表或列，请联系扫描仪厂商。(SQLITE_ERROR: no such column: 指纹开关)");
        row("another error", SQLITE_ERROR, "near \"x\": syntax error",
            "数据库操作失败。(SQLITE_ERROR: near \"x\": syntax error)");
        // The store's own kinds show only their text in parentheses, with no code name before it.
        row("no current row", kNoCurrentRow, "no current row",
            "没有当前记录：列表与数据库不一致，请重新打开程序。(no current row)");
        row("row deleted", kRowDeleted, "the current row no longer exists",
            "该记录已被其他程序删除。(the current row no longer exists)");
        // An unexpected code gets the generic sentence and only the engine's text, without its
        // name.
        row("a code the program does not expect", SQLITE_SCHEMA, "database schema has changed",
            "数据库操作失败。(database schema has changed)");
    }
    void describe() {
        QFETCH(int, code);
        QFETCH(QString, engineText);
        QFETCH(QString, description);
        // The free function and the error object must agree, so callers may use either.
        QCOMPARE(qs(describeStoreFailure(code, u16(engineText))), description);
        const DatabaseError error(code, u16(engineText));
        QCOMPARE(qs(error.description()), description);
        QCOMPARE(qs(error.engineText()), engineText);
        QCOMPARE(error.code(), code);
        // what() is the description as UTF-8, not the engine's text.
        QCOMPARE(QString::fromUtf8(error.what()), description);
    }

    // Without a text of its own the error has no description, so the dispatch shows its
    // "内部应用程序出错。".
    void noTextNoDescription() {
        // SQLITE_ERROR with an empty text must not fall back to the generic sentence; the
        // description stays empty.
        const DatabaseError error(SQLITE_ERROR, u"");
        QVERIFY(error.description().empty());
    }
};

QTEST_GUILESS_MAIN(TestErrorDescriptions)
#include "test_db_error_descriptions.moc"
