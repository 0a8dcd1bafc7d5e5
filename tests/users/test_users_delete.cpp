// Deleting one user and deleting all users in the real window: the confirmations, what goes
// from USER and from the list, the selection and the name box afterwards, and a database
// error in the middle of a delete.
#include "db/conversion_error.h"
#include "ui/commands.h"
#include "users_test_support.h"

#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::test;

namespace {

const QString kNoUsers = QStringLiteral("提示|无注册用户！");
const QString kEmptyName = QStringLiteral("提示|姓名不能为空！请在列表中选择要删除的用户");
const QString kUnknown = QStringLiteral("删除用户|该用户未注册！请在列表中选择要删除的用户");
const QString kConfirmOne = QStringLiteral("删除用户|您确定要删除该用户吗？|OK/Cancel");
const QString kConfirmAll = QStringLiteral("删除用户|您确定要删除所有用户吗？|OK/Cancel");
const QString kDatabaseFailure = QStringLiteral("framework:warning|数据库连接失败!");

// "Don't touch the name box" in the typed column.
const QString kUntouched = QStringLiteral("<untouched>");

// The columns both delete tables share.
void addColumns() {
    QTest::addColumn<QVariantList>("users"); // USER at start-up
    QTest::addColumn<QString>("laterSql");   // run by the other program after start-up
    QTest::addColumn<int>("click");          // item clicked before the delete, -1: none
    QTest::addColumn<QString>("typed");      // name box text then set, or kUntouched
    QTest::addColumn<bool>("databaseAway");  // the file is missing during the delete
    QTest::addColumn<QList<int>>("answers"); // answers to the confirmations
    QTest::addColumn<QStringList>("boxes");  // boxes shown by the delete
    QTest::addColumn<QStringList>("rows");   // USER afterwards
    QTest::addColumn<QStringList>("list");   // the list afterwards
    QTest::addColumn<int>("selected");       // the selected item afterwards
    QTest::addColumn<QString>("nameBox");    // the name box afterwards
}

QVariantList names(const QStringList& list) {
    QVariantList values;
    for (const QString& name : list)
        values << name;
    return values;
}

const QStringList kThree{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};

// Sets up the window as the row says, presses the button and checks the row's outcome; then
// clicks every remaining item to check that item i still shows row i.
void runDeleteRow(int button) {
    QFETCH(QVariantList, users);
    QFETCH(QString, laterSql);
    QFETCH(int, click);
    QFETCH(QString, typed);
    QFETCH(bool, databaseAway);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, list);
    QFETCH(int, selected);
    QFETCH(QString, nameBox);

    ScannerFixture fixture;
    insertUsers(fixture, users);
    MessageRecorder recorder;
    CKestrelDlg dialog;
    bool ran = false;
    runModal(dialog, [&] {
        if (click >= 0) {
            // A click on the item start-up selected would not change the selection; pick
            // another one first, as the administrator would to see the name.
            if (selectedRow(dialog) == click && userListOf(dialog)->count() > 1)
                QVERIFY(clickItem(dialog, click == 0 ? 1 : 0));
            QVERIFY(clickItem(dialog, click));
        }
        if (typed != kUntouched)
            nameEditOf(dialog)->setText(typed);
        if (!laterSql.isEmpty())
            fixture.exec(laterSql);
        recorder.boxes.clear(); // what start-up and the click showed is not this test's
        recorder.answers = answers;
        if (databaseAway)
            QVERIFY(hideDatabase(fixture, true));
        QVERIFY(clickControl(dialog, button));
        if (databaseAway)
            QVERIFY(hideDatabase(fixture, false));

        QCOMPARE(storedNames(fixture), rows);
        QCOMPARE(listTexts(dialog), list);
        QCOMPARE(selectedRow(dialog), selected);
        QCOMPARE(nameEditOf(dialog)->text(), nameBox);
        QVERIFY(!dialog.databaseFailed);
        QCOMPARE(describe(recorder.boxes), boxes);
        QVERIFY(recorder.answers.isEmpty()); // every scripted answer was asked for

        // Where the list is meant to agree with the table, item i still stands for row i: a
        // click on each shows that row's name. (Without a selection every click changes it, so
        // every click reaches the window.)
        if (list == rows) {
            recorder.boxes.clear();
            userListOf(dialog)->clearSelection();
            for (int i = int(list.size()) - 1; i >= 0; --i) {
                QVERIFY(clickItem(dialog, i));
                QCOMPARE(nameEditOf(dialog)->text(), rows.value(i));
            }
            QVERIFY(recorder.boxes.isEmpty());
        }
        ran = true;
    });
    QVERIFY(ran);
}

} // namespace

class TestUsersDelete : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { QTRY_VERIFY(visibleTopLevels().isEmpty()); }

    void deleteOne_data() {
        addColumns();
        const QList<int> ok{IDOK};
        const QStringList a{QStringLiteral("a")};

        QTest::newRow("empty list: nothing opened")
            << QVariantList() << QStringLiteral("INSERT INTO USER(用户名) VALUES ('a')") << -1
            << QStringLiteral("a") << true << QList<int>() << QStringList() << a << QStringList()
            << -1 << QStringLiteral("a");
        QTest::newRow("empty name box: nothing opened")
            << names(kThree) << QString() << -1 << kUntouched << true << QList<int>()
            << QStringList{kEmptyName} << kThree << kThree << 0 << QString();
        QTest::newRow("name box emptied by hand")
            << names(kThree) << QString() << 1 << QString() << true << QList<int>()
            << QStringList{kEmptyName} << kThree << kThree << 1 << QString();
        QTest::newRow("unknown name")
            << names(kThree) << QString() << 1 << QStringLiteral("赵六") << false << QList<int>()
            << QStringList{kUnknown} << kThree << kThree << 1 << QString();
        QTest::newRow("Cancel") << names(kThree) << QString() << 1 << kUntouched << false
                                << QList<int>{IDCANCEL} << QStringList{kConfirmOne} << kThree
                                << kThree << 1 << QString();
        QTest::newRow("first of three")
            << names(kThree) << QString() << 0 << QStringLiteral("张三") << false << ok
            << QStringList{kConfirmOne} << kThree.mid(1) << kThree.mid(1) << 0 << QString();
        QTest::newRow("middle of three")
            << names(kThree) << QString() << 1 << kUntouched << false << ok
            << QStringList{kConfirmOne} << QStringList{kThree[0], kThree[2]}
            << QStringList{kThree[0], kThree[2]} << 0 << QString();
        QTest::newRow("last of three")
            << names(kThree) << QString() << 2 << kUntouched << false << ok
            << QStringList{kConfirmOne} << kThree.mid(0, 2) << kThree.mid(0, 2) << 1 << QString();
        QTest::newRow("only user")
            << names(a) << QString() << 0 << QStringLiteral("a") << false << ok
            << QStringList{kConfirmOne} << QStringList() << QStringList() << -1 << QString();
        QTest::newRow("typed name of an earlier row than the selection")
            << names(kThree) << QString() << 2 << QStringLiteral("张三") << false << ok
            << QStringList{kConfirmOne} << kThree.mid(1) << kThree.mid(1) << 1 << QString();
        QTest::newRow("typed name of a later row than the selection")
            << names(kThree) << QString() << 0 << QStringLiteral("王五") << false << ok
            << QStringList{kConfirmOne} << kThree.mid(0, 2) << kThree.mid(0, 2) << 0 << QString();
        QTest::newRow("typed name, no click")
            << names(kThree) << QString() << -1 << QStringLiteral("李四") << false << ok
            << QStringList{kConfirmOne} << QStringList{kThree[0], kThree[2]}
            << QStringList{kThree[0], kThree[2]} << 0 << QString();
        const QStringList dup{"a", "b", "a", "c"};
        QTest::newRow("duplicate name: the first row goes")
            << names(dup) << QString() << 2 << kUntouched << false << ok << QStringList{kConfirmOne}
            << QStringList{"b", "a", "c"} << QStringList{"b", "a", "c"} << 1 << QString();
        QTest::newRow("null name never matches")
            << QVariantList{QStringLiteral("a"), QVariant(), QStringLiteral("b")} << QString() << 2
            << kUntouched << false << ok << QStringList{kConfirmOne} << QStringList{"a", QString()}
            << QStringList{"a", QString()} << 1 << QString();
        const QString exotic = QStringLiteral("Ω😀中文");
        QTest::newRow("name outside any legacy code page")
            << names({exotic, "x"}) << QString() << 0 << kUntouched << false << ok
            << QStringList{kConfirmOne} << QStringList{"x"} << QStringList{"x"} << 0 << QString();
        QTest::newRow("letter case differs")
            << names({exotic, "abc"}) << QString() << 1 << QStringLiteral("ABC") << false
            << QList<int>() << QStringList{kUnknown} << QStringList{exotic, "abc"}
            << QStringList{exotic, "abc"} << 1 << QString();
        QTest::newRow("trailing blank differs")
            << names({"abc"}) << QString() << 0 << QStringLiteral("abc ") << false << QList<int>()
            << QStringList{kUnknown} << QStringList{"abc"} << QStringList{"abc"} << 0 << QString();
        const QString n49(49, QLatin1Char('n'));
        const QString n50(50, QLatin1Char('n'));
        QTest::newRow("all 50 characters of the name box count")
            << names({n49, n50, "z"}) << QString() << 2 << n50 << false << ok
            << QStringList{kConfirmOne} << QStringList{n49, "z"} << QStringList{n49, "z"} << 1
            << QString();
        QTest::newRow("rows gone meanwhile")
            << names(kThree) << QStringLiteral("DELETE FROM USER") << 1 << kUntouched << false
            << QList<int>() << QStringList{kNoUsers} << QStringList() << kThree << 1 << kThree[1];
        QTest::newRow("a name without text form on the way")
            << names({"a", "b"})
            << QStringLiteral("UPDATE USER SET 用户名=x'00ff' WHERE 用户名='a'") << 1 << kUntouched
            << false << QList<int>()
            << QStringList{QStringLiteral("framework:warning|") +
                           qs(conversionMessage(kTypeMismatchCode))}
            << QStringList{kBlobMark, "b"} << QStringList{"a", "b"} << 1 << QStringLiteral("b");
    }
    void deleteOne() { runDeleteRow(CKestrelDlg::DeleteButton); }

    void deleteAll_data() {
        addColumns();
        QTest::newRow("OK") << names(kThree) << QString() << 1 << kUntouched << false
                            << QList<int>{IDOK} << QStringList{kConfirmAll, kNoUsers}
                            << QStringList() << QStringList() << -1 << QString();
        QTest::newRow("Cancel: nothing deleted, list reloaded")
            << names(kThree) << QStringLiteral("INSERT INTO USER(用户名) VALUES ('赵六')") << 2
            << kUntouched << false << QList<int>{IDCANCEL} << QStringList{kConfirmAll}
            << kThree + QStringList{QStringLiteral("赵六")}
            << kThree + QStringList{QStringLiteral("赵六")} << 0 << QString();
        QTest::newRow("OK with rows added meanwhile")
            << names(kThree) << QStringLiteral("INSERT INTO USER(用户名) VALUES ('赵六')") << -1
            << QStringLiteral("typed") << false << QList<int>{IDOK}
            << QStringList{kConfirmAll, kNoUsers} << QStringList() << QStringList() << -1
            << QString();
        QTest::newRow("empty list: nothing opened")
            << QVariantList() << QStringLiteral("INSERT INTO USER(用户名) VALUES ('a')") << -1
            << kUntouched << true << QList<int>() << QStringList() << QStringList{"a"}
            << QStringList() << -1 << QString();
        QTest::newRow("rows gone meanwhile")
            << names(kThree) << QStringLiteral("DELETE FROM USER") << 1 << kUntouched << false
            << QList<int>() << QStringList{kNoUsers} << QStringList() << kThree << 1 << kThree[1];
        QTest::newRow("nulls and bytes go too")
            << QVariantList{QStringLiteral("a"), QVariant(), QByteArray("\x01", 1)} << QString()
            << 1 << kUntouched << false << QList<int>{IDOK} << QStringList{kConfirmAll, kNoUsers}
            << QStringList() << QStringList() << -1 << QString();
    }
    void deleteAll() { runDeleteRow(CKestrelDlg::DeleteAllButton); }

    // Another program renames the name column after start-up: the delete's search fails and
    // is reported with the stop icon; nothing is deleted, the list stays; once the column is
    // back, the same delete works.
    void databaseErrorDuringDeleteIsReported() {
        ScannerFixture fixture;
        insertUsers(fixture, kThree);
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QVERIFY(clickItem(dialog, 1));
            fixture.exec(QStringLiteral("ALTER TABLE USER RENAME COLUMN 用户名 TO x"));
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteButton));
            QCOMPARE(recorder.boxes.size(), 1);
            QCOMPARE(recorder.boxes.first().kind, RecordedBox::Framework);
            QCOMPARE(recorder.boxes.first().icon, BoxIcon::Stop);
            QVERIFY2(recorder.boxes.first().text.contains(QStringLiteral("用户名")),
                     qPrintable(recorder.boxes.first().text));
            QCOMPARE(listTexts(dialog), kThree);
            QCOMPARE(selectedRow(dialog), 1);
            QVERIFY(!dialog.databaseFailed);
            fixture.exec(QStringLiteral("ALTER TABLE USER RENAME COLUMN x TO 用户名"));
            QCOMPARE(storedNames(fixture), kThree);

            recorder.boxes.clear();
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteButton));
            QCOMPARE(describe(recorder.boxes), QStringList{kConfirmOne});
            QCOMPARE(storedNames(fixture), (QStringList{kThree[0], kThree[2]}));
            QCOMPARE(listTexts(dialog), (QStringList{kThree[0], kThree[2]}));
            QCOMPARE(selectedRow(dialog), 0);
        });
    }

    // A delete-all that the file refuses from its first row on: the error is reported with the
    // stop icon in Chinese and the list stays; with the refusal gone, delete-all empties it.
    void databaseErrorDuringDeleteAllIsReported() {
        ScannerFixture fixture;
        insertUsers(fixture, kThree);
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            fixture.exec(QStringLiteral("ALTER TABLE USER RENAME TO USER_kept"));
            fixture.exec(QStringLiteral("CREATE TABLE USER(用户名 TEXT, 指纹信息 TEXT)"));
            fixture.exec(QStringLiteral("INSERT INTO USER SELECT * FROM USER_kept"));
            fixture.exec(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON USER BEGIN "
                                        "SELECT RAISE(ABORT, 'disk says no'); END"));
            recorder.answers = {IDOK};
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteAllButton));
            QCOMPARE(describe(recorder.boxes),
                     (QStringList{kConfirmAll,
                                  QStringLiteral("framework:stop|数据库拒绝了这次修改（违反了表的约束）。"
                                                 "(SQLITE_CONSTRAINT: disk says no)")}));
            QCOMPARE(storedNames(fixture), kThree);
            QCOMPARE(listTexts(dialog), kThree);
            QVERIFY(!dialog.databaseFailed);

            fixture.exec(QStringLiteral("DROP TRIGGER no_delete"));
            recorder.boxes.clear();
            recorder.answers = {IDOK};
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteAllButton));
            QCOMPARE(describe(recorder.boxes), (QStringList{kConfirmAll, kNoUsers}));
            QVERIFY(storedNames(fixture).isEmpty());
            QVERIFY(listTexts(dialog).isEmpty());
        });
    }

    // A delete-all that fails part-way: the rows deleted before the failure stay deleted and
    // their items leave the list, so the window shows what the file holds.
    void deleteAllFailingPartWayKeepsTheWindowTrue() {
        ScannerFixture fixture;
        insertUsers(fixture, kThree);
        fixture.exec(QStringLiteral("CREATE TRIGGER keep_last BEFORE DELETE ON USER "
                                    "WHEN OLD.用户名 = '%1' BEGIN SELECT RAISE(ABORT, 'kept'); END")
                         .arg(kThree[2]));
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            recorder.answers = {IDOK};
            QVERIFY(clickControl(dialog, CKestrelDlg::DeleteAllButton));
            QCOMPARE(recorder.boxes.size(), 2);
            QCOMPARE(recorder.boxes[1].icon, BoxIcon::Stop);
            QCOMPARE(storedNames(fixture), QStringList{kThree[2]});
            QCOMPARE(listTexts(dialog), QStringList{kThree[2]});
            QCOMPARE(selectedRow(dialog), 0);
        });
    }
};

KESTREL_GUI_TEST_MAIN(TestUsersDelete)
#include "test_users_delete.moc"
