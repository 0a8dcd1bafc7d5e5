// The main window on real database files: start-up by the stored switch, the user list, the
// selection display, odd and large tables, the end of the window, and a database error that
// strikes in the middle of a handler.
#include "db/conversion_error.h"
#include "ui/commands.h"
#include "ui/dialog_template.h"
#include "users_test_support.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Expected status-line texts and the no-users box, in the "title|text" form that describe() gives
// for a recorded box; an empty expected status means the line was never set.
const QString kOpenStatus = QStringLiteral("指纹功能已开启!");
const QString kClosedStatus = QStringLiteral("指纹功能已关闭!");
const QString kNoUsers = QStringLiteral("提示|无注册用户！");

// The warning box expected whenever a stored value comes back as bytes rather than text; the rows
// that expect it show the bytes are reported, not shown.
QString conversionBox() {
    return QStringLiteral("framework:warning|") + qs(conversionMessage(kTypeMismatchCode));
}

// userControlsEnabled() gives one flag per user control, six in all; start-up enables or disables
// them together, so each expectation is all true or all false.
QList<bool> allControls(bool enabled) {
    return QList<bool>(6, enabled);
}

} // namespace

class TestUsersMainWindow : public QObject {
    Q_OBJECT
  private slots:
    // Runs after every test function and every data row; waiting until no top-level window is
    // visible makes a window left open fail here instead of leaking into the next test.
    void cleanup() { QTRY_VERIFY(visibleTopLevels().isEmpty()); }

    // Each row gives the switch table's values in row order (an empty list means no switch row),
    // the stored users, and what start-up must show. For example, "open, no users" expects the box
    // checked, all six controls on, the open status, an empty list and one no-users box.
    void startUpFollowsTheStoredSwitch_data() {
        QTest::addColumn<QVariantList>("switchValues");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("boxes");

        const QStringList three{QStringLiteral("张三"), QStringLiteral("李四"),
                                QStringLiteral("王五")};
        QTest::newRow("open, three users")
            << QVariantList{QStringLiteral("open")} << three << true << allControls(true)
            << kOpenStatus << three << QStringList();
        QTest::newRow("open, no users")
            << QVariantList{QStringLiteral("open")} << QStringList() << true << allControls(true)
            << kOpenStatus << QStringList() << QStringList{kNoUsers};
        QTest::newRow("close, three users")
            << QVariantList{QStringLiteral("close")} << three << false << allControls(false)
            << kClosedStatus << QStringList() << QStringList();
        QTest::newRow("close, no users")
            << QVariantList{QStringLiteral("close")} << QStringList() << false << allControls(false)
            << kClosedStatus << QStringList() << QStringList();
        QTest::newRow("no switch row")
            << QVariantList() << three << false << allControls(true) << QString() << QStringList()
            << QStringList{QStringLiteral("指纹开关|指纹开关未设置")};
        // Only the exact texts count: a difference in case or spacing, or extra letters, leaves
        // the box unchecked, the controls on, no status and no list fill, with no box; "close "
        // with its trailing space does not disable the controls either.
        for (const char* value : {"Open", "open ", " open", "OPEN", "opened", "", "close "}) {
            QTest::addRow("switch \"%s\"", value)
                << QVariantList{QString::fromUtf8(value)} << three << false << allControls(true)
                << QString() << QStringList() << QStringList();
        }
        QTest::newRow("null switch value")
            << QVariantList{QVariant()} << three << false << allControls(true) << QString()
            << QStringList() << QStringList();
        // A blob holding the same four letters is not text: the read reports a conversion error
        // and nothing else happens.
        QTest::newRow("bytes as switch value")
            << QVariantList{QByteArray("open")} << three << false << allControls(true) << QString()
            << QStringList() << QStringList{conversionBox()};
        // Only the first switch row decides; the later rows are ignored.
        QTest::newRow("first of several rows: open")
            << QVariantList{QStringLiteral("open"), QStringLiteral("close"),
                            QStringLiteral("close")}
            << three << true << allControls(true) << kOpenStatus << three << QStringList();
        QTest::newRow("first of several rows: close")
            << QVariantList{QStringLiteral("close"), QStringLiteral("open")} << three << false
            << allControls(false) << kClosedStatus << QStringList() << QStringList();
    }
    void startUpFollowsTheStoredSwitch() {
        QFETCH(QVariantList, switchValues);
        QFETCH(QStringList, users);
        QFETCH(bool, checked);
        QFETCH(QList<bool>, enabled);
        QFETCH(QString, status);
        QFETCH(QStringList, list);
        QFETCH(QStringList, boxes);

        // The fixture rows exist before the dialog is built, so start-up reads them; the recorder
        // must exist before any box can appear.
        ScannerFixture fixture;
        setSwitchRows(fixture, switchValues);
        insertUsers(fixture, users);
        MessageRecorder recorder;
        CKestrelDlg dialog;
        // Set first in the callback, so the later check proves the checks ran at all, since a
        // failing QCOMPARE only returns from the lambda.
        bool ran = false;
        runModal(dialog, [&] {
            ran = true;
            QCOMPARE(qtWindowOf(dialog)->windowTitle(), QStringLiteral("指纹管理软件"));
            QCOMPARE(qtControlAs<QCheckBox>(dialog, CKestrelDlg::SwitchBox)->isChecked(), checked);
            QVERIFY(qtControlOf(dialog, CKestrelDlg::SwitchBox)->isEnabled());
            QCOMPARE(userControlsEnabled(dialog), enabled);
            QCOMPARE(qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine)), status);
            QCOMPARE(listTexts(dialog), list);
            // Start-up selects item 0 only when there is an item; an empty list has no selection.
            QCOMPARE(selectedRow(dialog), list.isEmpty() ? -1 : 0);
            QCOMPARE(nameEditOf(dialog)->text(), QString());
            QVERIFY(!qtControlOf(dialog, CKestrelDlg::TestButton)->isVisible());
            QCOMPARE(describe(recorder.boxes), boxes);
        });
        QVERIFY(ran);
        QVERIFY(!dialog.databaseFailed);
        QCOMPARE(switchRows(fixture), switchValues); // start-up writes nothing
        QCOMPARE(storedNames(fixture), users);
    }

    // Item 0 is selected without showing its name; a click shows the clicked row's name
    // exactly as stored, a null name as the empty text.
    void selectionShowsTheRowsName() {
        ScannerFixture fixture;
        // Mixes a Greek letter, an emoji outside the basic plane and CJK text, so a name must pass
        // through storage and the list unchanged.
        const QString exotic = QStringLiteral("Ω😀中文");
        // QVariant() stores a SQL NULL name, which the list and the name box show as empty text.
        insertUsers(fixture, QVariantList{QStringLiteral("甲"), QVariant(), exotic,
                                          QStringLiteral(" b "), QStringLiteral("ABC")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QCOMPARE(listTexts(dialog),
                     (QStringList{QStringLiteral("甲"), QString(), exotic, QStringLiteral(" b "),
                                  QStringLiteral("ABC")}));
            QCOMPARE(selectedRow(dialog), 0);
            QCOMPARE(nameEditOf(dialog)->text(), QString());

            // Rows 1 and 2 are clicked twice, at different points, so each click must read and
            // show the row anew, not only the first.
            const QList<std::pair<int, QString>> clicks{{2, exotic},    {0, QStringLiteral("甲")},
                                                        {1, QString()}, {3, QStringLiteral(" b ")},
                                                        {1, QString()}, {4, QStringLiteral("ABC")},
                                                        {2, exotic}};
            for (const auto& [row, name] : clicks) {
                QVERIFY(clickItem(dialog, row));
                QCOMPARE(selectedRow(dialog), row);
                QCOMPARE(nameEditOf(dialog)->text(), name);
            }
        });
        QVERIFY(recorder.boxes.isEmpty());
        QVERIFY(!dialog.databaseFailed);
    }

    // Start-up selects item 0 without showing its name; the administrator's click on that
    // very item shows it, as a click on any other item would.
    void clickOnTheItemSelectedAtStartUpShowsItsName() {
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{QStringLiteral("a"), QStringLiteral("b")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QCOMPARE(selectedRow(dialog), 0);
            QCOMPARE(nameEditOf(dialog)->text(), QString());
            QVERIFY(clickItem(dialog, 0));
            QCOMPARE(selectedRow(dialog), 0);
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("a"));
        });
        QVERIFY(recorder.boxes.isEmpty());
    }

    // The display fetches the row when it is clicked: a name another program changed since the
    // list was loaded shows as it is now; one that became bytes is reported and leaves the box.
    void selectionReadsTheCurrentRow() {
        ScannerFixture fixture;
        insertUsers(fixture,
                    QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            // Both updates go through the fixture's own connection while the window stays open, so
            // the list still holds the names it loaded at start-up.
            fixture.exec(QStringLiteral("UPDATE USER SET 用户名='b2' WHERE 用户名='b'"));
            // The bound QByteArray stores a two-byte blob in place of "c", which the next click
            // must fail to convert.
            fixture.exec(QStringLiteral("UPDATE USER SET 用户名=? WHERE 用户名='c'"),
                         {QByteArray("\x01\x02", 2)});
            QVERIFY(clickItem(dialog, 1));
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("b2"));
            QVERIFY(recorder.boxes.isEmpty());
            QVERIFY(clickItem(dialog, 2));
            QCOMPARE(describe(recorder.boxes), QStringList{conversionBox()});
            // The failed read leaves the box at the last name shown, "b2", rather than clearing
            // it.
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("b2"));
            // The next action opens the database normally.
            QVERIFY(clickItem(dialog, 0));
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("a"));
        });
        // Over the whole run only the conversion box appeared: the clicks before and after it
        // added none.
        QCOMPARE(recorder.boxes.size(), 1);
        QVERIFY(!dialog.databaseFailed);
    }

    void oddAndLargeTablesLoad_data() {
        QTest::addColumn<QVariantList>("names");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("boxes");

        QVariantList plain;
        QVariantList withNulls;
        QStringList plainList;
        QStringList nullsList;
        // 10000 rows test a large fill; with i % 1000 == 7, rows 7, 1007, …, 9007 are null, ten in
        // all.
        for (int i = 0; i < 10000; ++i) {
            const QString name = QStringLiteral("用户%1").arg(i);
            plain << name;
            plainList << name;
            withNulls << (i % 1000 == 7 ? QVariant() : QVariant(name));
            nullsList << (i % 1000 == 7 ? QString() : name);
        }
        QVariantList withBlob = plain;
        // The fill stops at the blob: rows 0 to 9989 are listed, 9990 items, and one box is shown.
        withBlob[9990] = QByteArray("\x00\xff", 2);
        QVariantList firstBlob = plain.mid(0, 3);
        // A blob in the first row leaves the list empty, with one box.
        firstBlob[0] = QByteArray("name");

        QTest::newRow("10000 names") << plain << plainList << QStringList();
        QTest::newRow("10000 names, some null") << withNulls << nullsList << QStringList();
        QTest::newRow("bytes at row 9990")
            << withBlob << plainList.mid(0, 9990) << QStringList{conversionBox()};
        QTest::newRow("bytes at row 0")
            << firstBlob << QStringList() << QStringList{conversionBox()};
        QTest::newRow("only nulls") << QVariantList{QVariant(), QVariant()}
                                    << QStringList{QString(), QString()} << QStringList();
        // Numeric values are listed in their text form, 42 as "42" and 2.5 as "2.5".
        QTest::newRow("numbers") << QVariantList{42, 2.5} << QStringList{"42", "2.5"}
                                 << QStringList();
    }
    void oddAndLargeTablesLoad() {
        QFETCH(QVariantList, names);
        QFETCH(QStringList, list);
        QFETCH(QStringList, boxes);

        ScannerFixture fixture;
        insertUsers(fixture, names);
        MessageRecorder recorder;
        CKestrelDlg dialog;
        bool ran = false;
        runModal(dialog, [&] {
            ran = true;
            QCOMPARE(listTexts(dialog), list);
            QCOMPARE(describe(recorder.boxes), boxes);
            QCOMPARE(qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine)), kOpenStatus);
            // Clicking the last item checks that the final row is still readable after the fill
            // and that item i is row i.
            if (!list.isEmpty()) {
                const int last = int(list.size()) - 1;
                QVERIFY(clickItem(dialog, last));
                QCOMPARE(nameEditOf(dialog)->text(), list.last());
            }
        });
        QVERIFY(ran);
        QCOMPARE(recorder.boxes.size(), boxes.size());
        QVERIFY(!dialog.databaseFailed);
    }

    // Enter and Esc still end the window although its OK and Cancel buttons are hidden; Enter
    // in the name box ends it without adding the typed name.
    void enterAndEscEndTheWindow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        // Key 0 stands for closing the window through its close button instead of a key press.
        QTest::newRow("Enter") << int(Qt::Key_Return) << IDOK;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << IDOK;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << IDCANCEL;
        QTest::newRow("close button") << 0 << IDCANCEL;
    }
    void enterAndEscEndTheWindow() {
        QFETCH(int, key);
        QFETCH(int, result);
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{QStringLiteral("a")});
        MessageRecorder recorder;
        RecordingSleeper sleeper;
        CKestrelDlg dialog;
        bool ended = false;
        // runModal returns the code the window ended with, which must be IDOK for Enter and
        // IDCANCEL otherwise.
        const int got = runModal(dialog, [&] {
            QLineEdit* box = nameEditOf(dialog);
            box->setFocus();
            // Typing a name first shows that Enter in the name box ends the window instead of
            // adding that name.
            QTest::keyClicks(box, QStringLiteral("newcomer"));
            QCOMPARE(box->text(), QStringLiteral("newcomer"));
            QDialog* window = qtWindowOf(dialog);
            if (key == 0)
                window->close();
            else
                QTest::keyClick(box, Qt::Key(key));
            // Checked right after the key or the close, so the window must end during that event,
            // not later.
            ended = !window->isVisible();
        });
        QVERIFY(ended);
        QCOMPARE(got, result);
        // Once the modal run is over, the dialog no longer has a Qt window.
        QVERIFY(!qtWindowOf(dialog));
        // The typed name was not stored: only the original user remains.
        QCOMPARE(storedNames(fixture), QStringList{QStringLiteral("a")});
        QVERIFY(recorder.boxes.isEmpty());
        QVERIFY(sleeper.pauses.isEmpty()); // no enrolment started
    }

    // Another program renames the name column after start-up: the click's read fails, the
    // window reports the engine's text with the stop icon and stays usable; once the column
    // is back, the next click works.
    void databaseErrorDuringSelectionIsReported() {
        ScannerFixture fixture;
        insertUsers(fixture,
                    QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QVERIFY(clickItem(dialog, 1));
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("b"));
            // The rename goes through the fixture's connection, so the window's next read of the
            // name column fails inside the engine.
            fixture.exec(QStringLiteral("ALTER TABLE USER RENAME COLUMN 用户名 TO x"));
            QVERIFY(clickItem(dialog, 2));
            QCOMPARE(recorder.boxes.size(), 1);
            const RecordedBox box = recorder.boxes.first();
            QCOMPARE(box.kind, RecordedBox::Framework);
            QCOMPARE(box.icon, BoxIcon::Stop);
            // The engine's message names the missing column, which shows the box carries the
            // engine's text.
            QVERIFY2(box.text.contains(QStringLiteral("用户名")), qPrintable(box.text));
            // The failed read leaves the name shown by the earlier click.
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("b"));
            QVERIFY(!dialog.databaseFailed);
            QVERIFY(qtWindowOf(dialog)->isVisible());

            // With the column restored, the next click reads normally and adds no box.
            fixture.exec(QStringLiteral("ALTER TABLE USER RENAME COLUMN x TO 用户名"));
            QVERIFY(clickItem(dialog, 0));
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("a"));
            QCOMPARE(recorder.boxes.size(), 1);
        });
        // The error and the renames changed no user row.
        QCOMPARE(storedNames(fixture), (QStringList{"a", "b", "c"}));
    }

    // A selection change while no item is selected opens nothing: with the database file
    // gone, no "数据库连接失败!" appears.
    void selectionChangeWithoutSelectionOpensNothing() {
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{QStringLiteral("a")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            // Clearing the selection leaves no current item, so selectedRow gives -1.
            userListOf(dialog)->clearSelection();
            QCOMPARE(selectedRow(dialog), -1);
            QVERIFY(hideDatabase(fixture, true));
            // The handler is called directly, as no user action would run it while nothing is
            // selected.
            dialog.OnUserSelChange();
            // The file comes back before the checks, so a failing check cannot leave it hidden for
            // later tests.
            QVERIFY(hideDatabase(fixture, false));
            QVERIFY(recorder.boxes.isEmpty());
            QVERIFY(!dialog.databaseFailed);
            QCOMPARE(nameEditOf(dialog)->text(), QString());
        });
    }
};

KESTREL_GUI_TEST_MAIN(TestUsersMainWindow)
#include "test_users_main_window.moc"
