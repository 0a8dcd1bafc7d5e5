// What the administrator reads for each failure of the store: one Chinese sentence per kind,
// chosen by the engine's result code (its primary code for an extended one) or the store's
// own kind, then the code's name and the engine's own text. Besides the codes one by one, the
// failures are provoked for real on files, so that what the engine really reports (its
// extended codes, its wording of a missing table) is what the description is checked on.
#include "db/database_error.h"
#include "db/error_descriptions.h"
#include "db/sqlite_handles.h"
#include "qt_u16.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <sqlite3.h>

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Two sets of open flags: kReadWrite needs the file to exist already, while kCreate also lets the
// first connection in provoke make f.db.
constexpr int kReadWrite = SQLITE_OPEN_READWRITE;
constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

// A connection of the engine's own; a failed open raises as the store raises it.
ConnectionPtr connect(const QString& path, int flags) {
    // The handle is wrapped in ConnectionPtr before rc is checked, so on failure throwEngineError
    // can still read the engine's code and text from raw.
    sqlite3* raw = nullptr;
    // QFile::encodeName gives the path in the local 8-bit encoding that the C API takes.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    ConnectionPtr db(raw);
    if (rc != SQLITE_OK)
        throwEngineError(raw);
    return db;
}

// Makes the engine fail as named, in folder, through the store's own calls, and returns the
// DatabaseError they raised; nullopt when the engine did not fail (the test then fails).
std::optional<DatabaseError> provoke(const QString& scenario, const QString& folder) {
    // Every scenario starts from the same fresh file in the temporary folder.
    const QString path = folder + QStringLiteral("/f.db");
    try {
        // The trigger makes any DELETE on USER abort with the message 'kept'. RAISE(ABORT) reports
        // SQLITE_CONSTRAINT, which gives the "trigger" scenario its failure. The one row gives the
        // DELETE something to act on.
        executeSql(connect(path, kCreate).get(),
                   "CREATE TABLE USER(用户名 TEXT, 指纹信息 TEXT);"
                   "CREATE TRIGGER t BEFORE DELETE ON USER BEGIN SELECT RAISE(ABORT,'kept'); END;"
                   "INSERT INTO USER VALUES('a','b');");
        if (scenario == QLatin1String("locked")) {
            // Both connections stay alive until the branch ends, so the lock taken by other is
            // still held when ours writes.
            const ConnectionPtr other = connect(path, kReadWrite);
            const ConnectionPtr ours = connect(path, kReadWrite);
            // BEGIN IMMEDIATE takes the write lock at once, so the INSERT on ours fails with
            // SQLITE_BUSY, the code the expected description names.
            executeSql(other.get(), "BEGIN IMMEDIATE");
            executeSql(ours.get(), "INSERT INTO USER VALUES('c','d')");
        } else if (scenario == QLatin1String("read-only")) {
            // Writing through a read-only connection gives SQLITE_READONLY.
            executeSql(connect(path, SQLITE_OPEN_READONLY).get(),
                       "INSERT INTO USER VALUES('c','d')");
        } else if (scenario == QLatin1String("garbage")) {
            // 4096 'z' bytes replace the header. The open below still succeeds because the engine
            // reads the header only on first use, so the SELECT is what reports SQLITE_NOTADB.
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(QByteArray(4096, 'z'));
            file.close();
            executeSql(connect(path, kReadWrite).get(), "SELECT * FROM sqlite_master");
        } else if (scenario == QLatin1String("missing folder")) {
            (void)connect(folder + QStringLiteral("/nowhere/f.db"), kReadWrite);
        } else {
            // Each remaining scenario runs one statement. A missing table or column gives
            // SQLITE_ERROR with the engine's "no such" text. Any other name, such as "trigger",
            // falls through to the DELETE that the trigger aborts.
            const char* sql = scenario == QLatin1String("missing table") ? "SELECT * FROM [Switch]"
                              : scenario == QLatin1String("missing column")
                                  ? "SELECT [指纹开关] FROM USER"
                                  : "DELETE FROM USER";
            executeSql(connect(path, kReadWrite).get(), sql);
        }
    } catch (const DatabaseError& error) {
        // The error is returned by value, so it outlives the catch block.
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestErrorDescriptions : public QObject {
    Q_OBJECT
  private slots:
    // Each row pairs a result code and the engine's text with the full description expected.
    void describe_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("engineText");
        QTest::addColumn<QString>("description");
        // The helper turns UTF-8 literals into QString, so the Chinese text compares exactly.
        const auto row = [](const char* name, int code, const char* text, const char* expected) {
            QTest::newRow(name) << code << QString::fromUtf8(text) << QString::fromUtf8(expected);
        };
        row("busy", SQLITE_BUSY, "database is locked",
            "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_BUSY: database is locked)");
        // Extended codes are described by their primary code. SQLITE_BUSY_SNAPSHOT is SQLITE_BUSY
        // | (2<<8), and its low byte 5 is SQLITE_BUSY, so it reads exactly like the plain busy
        // row.
        row("busy, extended", SQLITE_BUSY_SNAPSHOT, "database is locked",
            "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_BUSY: database is locked)");
        row("locked", SQLITE_LOCKED, "database table is locked",
            "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_LOCKED: database table is locked)");
        row("read-only", SQLITE_READONLY, "attempt to write a readonly database",
            "数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
            "(SQLITE_READONLY: attempt to write a readonly database)");
        row("read-only folder", SQLITE_READONLY_DIRECTORY, "attempt to write a readonly database",
            "数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
            "(SQLITE_READONLY: attempt to write a readonly database)");
        row("disk full", SQLITE_FULL, "database or disk is full",
            "磁盘已满，无法写入数据库文件，请释放磁盘空间后再试。(SQLITE_FULL: database or disk is "
            "full)");
        row("I/O error", SQLITE_IOERR_WRITE, "disk I/O error",
            "读写数据库文件时发生输入/输出错误，请检查磁盘后再试。(SQLITE_IOERR: disk I/O error)");
        row("not a database", SQLITE_NOTADB, "file is not a database",
            "数据库文件已损坏或不是有效的数据库文件。(SQLITE_NOTADB: file is not a database)");
        row("corrupt", SQLITE_CORRUPT, "database disk image is malformed",
            "数据库文件已损坏或不是有效的数据库文件。(SQLITE_CORRUPT: database disk image is "
            "malformed)");
        row("cannot open", SQLITE_CANTOPEN, "unable to open database file",
            "无法打开数据库文件：文件不存在或无法访问。(SQLITE_CANTOPEN: unable to open database "
            "file)");
        // SQLITE_ERROR is split by the engine's text: "no such table" and "no such column" get the
        // missing-schema sentence.
        row("missing table", SQLITE_ERROR, "no such table: USER",
            "数据库中缺少程序所需的表或列，请联系扫描仪厂商。(SQLITE_ERROR: no such table: USER)");
        row("missing column", SQLITE_ERROR, "no such column: 指纹开关",
            "数据库中缺少程序所需的表或列，请联系扫描仪厂商。(SQLITE_ERROR: no such column: "
            "指纹开关)");
        // Any other text under SQLITE_ERROR, here a syntax error, gets the generic sentence.
        row("another error", SQLITE_ERROR, "near \"x\": syntax error",
            "数据库操作失败。(SQLITE_ERROR: near \"x\": syntax error)");
        // The store's own kinds carry no engine code name, so only their text follows the
        // sentence.
        row("no current row", kNoCurrentRow, "no current row",
            "没有当前记录：列表与数据库不一致，请重新打开程序。(no current row)");
        row("row deleted", kRowDeleted, "the current row no longer exists",
            "该记录已被其他程序删除。(the current row no longer exists)");
        // A code with no sentence of its own gets the generic sentence, and unlike SQLITE_ERROR
        // its code name is left out.
        row("a code the program does not expect", SQLITE_SCHEMA, "database schema has changed",
            "数据库操作失败。(database schema has changed)");
    }
    void describe() {
        QFETCH(int, code);
        QFETCH(QString, engineText);
        QFETCH(QString, description);
        // The same description must come both from the free function and from a DatabaseError
        // built from the code and text. That error's what() returns that description too.
        QCOMPARE(qs(describeStoreFailure(code, u16(engineText))), description);
        const DatabaseError error(code, u16(engineText));
        QCOMPARE(qs(error.description()), description);
        QCOMPARE(qs(error.engineText()), engineText);
        QCOMPARE(error.code(), code);
        QCOMPARE(QString::fromUtf8(error.what()), description);
    }

    // These rows hold the engine's real wording. For example, the missing-table text names Switch
    // without the brackets used in the query.
    void realFailures_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("description");
        QTest::newRow("another program holds the write lock")
            << "locked"
            << QStringLiteral(
                   "数据库文件已被其他程序锁定，请稍后再试。(SQLITE_BUSY: database is locked)");
        QTest::newRow("a write to a file opened read-only")
            << "read-only"
            << QStringLiteral(
                   "数据库文件不能写入：当前用户需要对数据库文件及其所在文件夹的写入权限。"
                   "(SQLITE_READONLY: attempt to write a readonly database)");
        QTest::newRow("a file that is not a database")
            << "garbage"
            << QStringLiteral(
                   "数据库文件已损坏或不是有效的数据库文件。(SQLITE_NOTADB: file is not a "
                   "database)");
        QTest::newRow("a file in a folder that does not exist")
            << "missing folder"
            << QStringLiteral(
                   "无法打开数据库文件：文件不存在或无法访问。(SQLITE_CANTOPEN: unable to "
                   "open database file)");
        QTest::newRow("a table the file lacks")
            << "missing table"
            << QStringLiteral(
                   "数据库中缺少程序所需的表或列，请联系扫描仪厂商。(SQLITE_ERROR: no such "
                   "table: Switch)");
        QTest::newRow("a column the table lacks")
            << "missing column"
            << QStringLiteral(
                   "数据库中缺少程序所需的表或列，请联系扫描仪厂商。(SQLITE_ERROR: no such "
                   "column: 指纹开关)");
        // The trigger's RAISE message 'kept' becomes the whole engine text.
        QTest::newRow("another program's trigger refuses the change")
            << "trigger"
            << QStringLiteral("数据库拒绝了这次修改（违反了表的约束）。(SQLITE_CONSTRAINT: kept)");
    }
    void realFailures() {
        QFETCH(QString, scenario);
        QFETCH(QString, description);
        // QTemporaryDir deletes the folder and f.db when the test returns.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::optional<DatabaseError> error = provoke(scenario, folder.path());
        QVERIFY2(error.has_value(), "the engine did not fail");
        QCOMPARE(qs(error->description()), description);
    }

    // Without a text of its own the error has no description, so the dispatch shows its
    // "内部应用程序出错。".
    void noTextNoDescription() {
        // SQLITE_ERROR with text gets a description, but with empty text it gets none.
        const DatabaseError error(SQLITE_ERROR, u"");
        QVERIFY(error.description().empty());
    }
};

QTEST_GUILESS_MAIN(TestErrorDescriptions)
#include "error_descriptions_test.moc"
