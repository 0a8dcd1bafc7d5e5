// The fingerprint switch clicked in the real window: what is stored, what the controls, the
// status line and the list do, and what a click does when the store cannot take it.
#include "users_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::test;

namespace {

const QString kOpenStatus = QStringLiteral("指纹功能已开启!");
const QString kClosedStatus = QStringLiteral("指纹功能已关闭!");
const QString kOpen = QStringLiteral("open");
const QString kClose = QStringLiteral("close");

QList<bool> allControls(bool enabled) {
    return QList<bool>(6, enabled);
}

bool isChecked(const CKestrelDlg& dialog) {
    return qtControlAs<QCheckBox>(dialog, CKestrelDlg::SwitchBox)->isChecked();
}

QString status(const CKestrelDlg& dialog) {
    return qs(dialog.GetDlgItemText(CKestrelDlg::StatusLine));
}

} // namespace

class TestUsersSwitch : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() { QTRY_VERIFY(visibleTopLevels().isEmpty()); }

    // Off keeps the items (disabled) and the name box; on reloads the list from the table as
    // it is now and selects item 0 without touching the name box.
    void switchingOffAndOn() {
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{QStringLiteral("a"), QStringLiteral("b")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QVERIFY(clickItem(dialog, 1));
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("b"));

            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QVERIFY(!isChecked(dialog));
            QCOMPARE(switchRows(fixture), QVariantList{kClose});
            QCOMPARE(userControlsEnabled(dialog), allControls(false));
            QCOMPARE(status(dialog), kClosedStatus);
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));
            QCOMPARE(selectedRow(dialog), 1);
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("b"));
            // The disabled list takes no click.
            QVERIFY(clickItem(dialog, 0));
            QCOMPARE(selectedRow(dialog), 1);
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("b"));

            insertUsers(fixture, QStringList{QStringLiteral("c")});
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QVERIFY(isChecked(dialog));
            QCOMPARE(switchRows(fixture), QVariantList{kOpen});
            QCOMPARE(userControlsEnabled(dialog), allControls(true));
            QCOMPARE(status(dialog), kOpenStatus);
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b", "c"}));
            QCOMPARE(selectedRow(dialog), 0);
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("b"));
            QVERIFY(clickItem(dialog, 2));
            QCOMPARE(nameEditOf(dialog)->text(), QStringLiteral("c"));
        });
        QVERIFY(recorder.boxes.isEmpty());
        QVERIFY(!dialog.databaseFailed);
    }

    // Start-up with the switch off, no users: switching on stores "open" and the reload
    // reports the empty table once.
    void switchingOnWithoutUsers() {
        ScannerFixture fixture;
        setSwitchRows(fixture, {kClose});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QCOMPARE(userControlsEnabled(dialog), allControls(false));
            QVERIFY(recorder.boxes.isEmpty());
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QVERIFY(isChecked(dialog));
            QCOMPARE(switchRows(fixture), QVariantList{kOpen});
            QCOMPARE(describe(recorder.boxes), QStringList{QStringLiteral("提示|无注册用户！")});
            QCOMPARE(userControlsEnabled(dialog), allControls(true));
            QCOMPARE(status(dialog), kOpenStatus);
            QVERIFY(listTexts(dialog).isEmpty());
            QCOMPARE(selectedRow(dialog), -1);
        });
        QCOMPARE(recorder.boxes.size(), 1);
    }

    // Only the first Switch row is read and written, whatever the others hold; a click writes
    // what the box shows without looking at the stored value.
    void onlyTheFirstRowIsReadAndWritten_data() {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<bool>("checkedAtStart");
        QTest::addColumn<QVariantList>("afterFirstClick");
        QTest::addColumn<QVariantList>("afterSecondClick");
        QTest::newRow("close, open, close")
            << QVariantList{kClose, kOpen, kClose} << false << QVariantList{kOpen, kOpen, kClose}
            << QVariantList{kClose, kOpen, kClose};
        QTest::newRow("open, close") << QVariantList{kOpen, kClose} << true
                                     << QVariantList{kClose, kClose} << QVariantList{kOpen, kClose};
        QTest::newRow("Open, close") << QVariantList{QStringLiteral("Open"), kClose} << false
                                     << QVariantList{kOpen, kClose} << QVariantList{kClose, kClose};
        QTest::newRow("null, open") << QVariantList{QVariant(), kOpen} << false
                                    << QVariantList{kOpen, kOpen} << QVariantList{kClose, kOpen};
    }
    void onlyTheFirstRowIsReadAndWritten() {
        QFETCH(QVariantList, rows);
        QFETCH(bool, checkedAtStart);
        QFETCH(QVariantList, afterFirstClick);
        QFETCH(QVariantList, afterSecondClick);
        ScannerFixture fixture;
        setSwitchRows(fixture, rows);
        insertUsers(fixture, QStringList{QStringLiteral("a")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        bool ran = false;
        runModal(dialog, [&] {
            QCOMPARE(isChecked(dialog), checkedAtStart);
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QCOMPARE(isChecked(dialog), !checkedAtStart);
            QCOMPARE(switchRows(fixture), afterFirstClick);
            QCOMPARE(userControlsEnabled(dialog), allControls(!checkedAtStart));
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QCOMPARE(isChecked(dialog), checkedAtStart);
            QCOMPARE(switchRows(fixture), afterSecondClick);
            QCOMPARE(userControlsEnabled(dialog), allControls(checkedAtStart));
            QCOMPARE(status(dialog), checkedAtStart ? kOpenStatus : kClosedStatus);
            QCOMPARE(listTexts(dialog), QStringList{QStringLiteral("a")});
            ran = true;
        });
        QVERIFY(ran);
        QVERIFY(recorder.boxes.isEmpty());
    }

    // Without a Switch row a click stores nothing and changes nothing: the check box goes back
    // to the state it had, so the window never shows a switch the file does not hold.
    void clickWithoutSwitchRow() {
        ScannerFixture fixture;
        setSwitchRows(fixture, {});
        insertUsers(fixture, QStringList{QStringLiteral("a")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QCOMPARE(describe(recorder.boxes),
                     QStringList{QStringLiteral("指纹开关|指纹开关未设置")});
            recorder.boxes.clear();
            for (int click = 0; click < 2; ++click) {
                QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
                QCOMPARE(isChecked(dialog), false);
                QCOMPARE(describe(recorder.boxes),
                         QStringList{QStringLiteral("指纹开关!|未设置指纹开关")});
                recorder.boxes.clear();
                QVERIFY(switchRows(fixture).isEmpty());
                QCOMPARE(userControlsEnabled(dialog), allControls(true));
                QCOMPARE(status(dialog), QString());
                QVERIFY(listTexts(dialog).isEmpty());
            }
        });
        QVERIFY(!dialog.databaseFailed);
    }

    // An open that failed (the file was away for a moment) ends only the action it happened
    // in: the next clicks try again, store what they show and report nothing.
    void clickAfterAFailedOpenStores() {
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{QStringLiteral("a"), QStringLiteral("b")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            QVERIFY(hideDatabase(fixture, true));
            QVERIFY(clickItem(dialog, 1));
            QVERIFY(hideDatabase(fixture, false));
            QCOMPARE(describe(recorder.boxes),
                     QStringList{QStringLiteral("framework:warning|数据库连接失败!")});
            QVERIFY(dialog.databaseFailed);
            recorder.boxes.clear();

            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox)); // off
            QVERIFY(!dialog.databaseFailed);
            QVERIFY(!isChecked(dialog));
            QCOMPARE(switchRows(fixture), QVariantList{kClose});
            QCOMPARE(userControlsEnabled(dialog), allControls(false));
            QCOMPARE(status(dialog), kClosedStatus);

            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox)); // on again
            QVERIFY(isChecked(dialog));
            QCOMPARE(switchRows(fixture), QVariantList{kOpen});
            QCOMPARE(userControlsEnabled(dialog), allControls(true));
            QCOMPARE(status(dialog), kOpenStatus);
            QVERIFY(recorder.boxes.isEmpty());
            QCOMPARE(listTexts(dialog), (QStringList{"a", "b"}));
        });
    }

    // Another program renames the switch column after start-up: the click's write fails and
    // is reported with the stop icon in Chinese, the check box goes back to what the file
    // holds, nothing else changes; once the column is back, clicks store again.
    void databaseErrorDuringClickIsReported() {
        ScannerFixture fixture;
        insertUsers(fixture, QStringList{QStringLiteral("a")});
        MessageRecorder recorder;
        CKestrelDlg dialog;
        runModal(dialog, [&] {
            fixture.exec(QStringLiteral("ALTER TABLE Switch RENAME COLUMN 指纹开关 TO x"));
            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox));
            QVERIFY(isChecked(dialog));
            QCOMPARE(recorder.boxes.size(), 1);
            QCOMPARE(recorder.boxes.first().kind, RecordedBox::Framework);
            QCOMPARE(recorder.boxes.first().icon, BoxIcon::Stop);
            QCOMPARE(recorder.boxes.first().text,
                     QStringLiteral("数据库中缺少程序所需的表或列，请联系扫描仪厂商。"
                                    "(SQLITE_ERROR: no such column: 指纹开关)"));
            QCOMPARE(userControlsEnabled(dialog), allControls(true));
            QCOMPARE(status(dialog), kOpenStatus);
            QVERIFY(!dialog.databaseFailed);
            fixture.exec(QStringLiteral("ALTER TABLE Switch RENAME COLUMN x TO 指纹开关"));
            QCOMPARE(switchRows(fixture), QVariantList{kOpen});

            QVERIFY(clickControl(dialog, CKestrelDlg::SwitchBox)); // off
            QVERIFY(!isChecked(dialog));
            QCOMPARE(switchRows(fixture), QVariantList{kClose});
            QCOMPARE(userControlsEnabled(dialog), allControls(false));
            QCOMPARE(status(dialog), kClosedStatus);
            QCOMPARE(recorder.boxes.size(), 1);
        });
    }
};

KESTREL_GUI_TEST_MAIN(TestUsersSwitch)
#include "test_users_switch.moc"
