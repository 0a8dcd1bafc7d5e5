// The login check through the real dialog on real database files.
#include "admin/login_dialog.h"
#include "db/database_location.h"
#include "db/scanner_store.h"
#include "gui_support.h"
#include "login_test_helpers.h"
#include "scanner_fixture.h"
#include "ui/dialog_template.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <thread>

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Rows = QList<QVariantList>; // each {name, password}; QVariant() for null

// Runs the login dialog, types name and password, presses "登录". Returns the status line
// after the press and whether the main window came up (it is closed again at once).
struct Attempt {
    QString status;
    bool mainWindowShown = false;
    int result = 0;
};

// presses is how many times the login button is pressed with the same typed text; openFailures
// uses 2 to get one report per press. The loop stops at the first press that brings the main
// window up.
Attempt attemptLogin(const QString& name, const QString& password, int presses = 1) {
    Attempt attempt;
    Login login;
    // The lambda drives the dialog while runModal has it open, and runModal's return value is
    // stored as the dialog's result.
    attempt.result = runModal(login, [&] {
        typeInto(login, Login::NameBox, name);
        typeInto(login, Login::PasswordBox, password);
        for (int i = 0; i < presses; ++i) {
            // The probe is armed anew before each press because any press may open the main
            // window. Ending that window with IDCANCEL at once lets the press return to this loop.
            whenDialogShown(kMainTemplate, [&](QWidget*) {
                attempt.mainWindowShown = true;
                QVERIFY(!qtWindowOf(login)->isVisible()); // hidden while the main window runs
                login.mainWindow.EndDialog(IDCANCEL);
            });
            press(login, Login::LoginButton);
            // Once the main window has run, the status line is not read, so status stays empty for
            // an accepted login.
            if (attempt.mainWindowShown)
                return;
        }
        attempt.status = test::qs(login.GetDlgItemText(Login::StatusLine));
    });
    return attempt;
}

// Login is emptied first, so each data row starts from exactly the rows it lists, including none
// at all.
void setLoginRows(ScannerFixture& db, const Rows& rows) {
    db.exec("DELETE FROM Login");
    for (const QVariantList& row : rows)
        db.exec("INSERT INTO Login(用户名, 密码) VALUES (?, ?)", row);
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives the Login table, the typed name and password, and the status line expected
    // after one press.
    void check_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("status"); // empty: accepted

        const Rows admin{{"admin", "123456"}};
        // Fifty copies of one CJK character, stored and typed alike, must be accepted in full.
        const QString fifty(50, QChar(u'名'));
        QTest::newRow("accepted") << admin << "admin"
                                  << "123456"
                                  << "";
        QTest::newRow("both boxes empty") << admin << ""
                                          << ""
                                          << "用户名不能为空!";
        QTest::newRow("password empty") << admin << "admin"
                                        << ""
                                        << "密码不能为空!";
        QTest::newRow("wrong name") << admin << "root"
                                    << "123456"
                                    << "登录失败!";
        QTest::newRow("wrong password") << admin << "admin"
                                        << "654321"
                                        << "登录失败!";
        // Matching is exact: a changed letter case, like the trailing blank below, is refused.
        QTest::newRow("letter case") << admin << "Admin"
                                     << "123456"
                                     << "登录失败!";
        QTest::newRow("trailing blank") << admin << "admin "
                                        << "123456"
                                        << "登录失败!";
        // With no row at all, the dialog shows its own status text rather than the plain failure.
        QTest::newRow("empty Login table") << Rows{} << "admin"
                                           << "123456"
                                           << "管理员登录信息有误，请联系扫描仪厂商!";
        // The first row here matches the typed text, yet the login is refused; three identical
        // rows below are accepted. So acceptance depends on the other rows too, not on the first
        // row alone.
        QTest::newRow("two differing rows")
            << Rows{{"admin", "123456"}, {"boss", "123456"}} << "admin"
            << "123456"
            << "登录失败!";
        QTest::newRow("identical rows")
            << Rows{{"admin", "1"}, {"admin", "1"}, {"admin", "1"}} << "admin"
            << "1"
            << "";
        // A null password is the empty text; the user name never stands in for it.
        QTest::newRow("null password") << Rows{{"admin", QVariant()}} << "admin"
                                       << "admin"
                                       << "登录失败!";
        // A null name matches no typed text, here "x".
        QTest::newRow("null name") << Rows{{QVariant(), "123456"}} << "x"
                                   << "123456"
                                   << "登录失败!";
        QTest::newRow("50-character name") << Rows{{fifty, "pw"}} << fifty << "pw"
                                           << "";
        // Quotes and statement text must be compared as plain text. check confirms afterwards that
        // the Login rows are unchanged and that USER still exists.
        QTest::newRow("quotes and SQL") << Rows{{"a'b\"c", "'; DROP TABLE USER; --"}} << "a'b\"c"
                                        << "'; DROP TABLE USER; --"
                                        << "";
        // Text outside any single code page must match as typed. The next row shows that a
        // question mark in place of the emoji is refused.
        QTest::newRow("emoji and CJK beyond any code page")
            << Rows{{"管理员😀", "密码Ω"}} << "管理员😀"
            << "密码Ω"
            << "";
        QTest::newRow("emoji replaced by a question mark") << Rows{{"管理员😀", "1"}} << "管理员?"
                                                           << "1"
                                                           << "登录失败!";
    }

    void check() {
        QFETCH(Rows, rows);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, status);

        ScannerFixture db;
        setLoginRows(db, rows);
        MessageRecorder boxes;
        const Attempt attempt = attemptLogin(name, password);
        // The main window comes up exactly for the rows whose expected status is empty.
        QCOMPARE(attempt.mainWindowShown, status.isEmpty());
        // An accepted login ends the dialog with IDOK; every refusal leaves it to end with
        // IDCANCEL.
        QCOMPARE(attempt.result, status.isEmpty() ? IDOK : IDCANCEL);
        if (!status.isEmpty())
            QCOMPARE(attempt.status, status);
        // The main window's start-up (switch "open", no users) is the only box.
        if (status.isEmpty())
            QCOMPARE(boxes.texts(), QStringList{"无注册用户！"});
        else
            QVERIFY(boxes.boxes.isEmpty());
        // The attempt must leave the Login rows exactly as set, compared in insertion (rowid)
        // order.
        QCOMPARE(db.rows("SELECT 用户名, 密码 FROM Login ORDER BY rowid"), rows);
        // USER must survive every row, including the one whose password text reads "DROP TABLE
        // USER".
        QVERIFY(db.rows("SELECT name FROM sqlite_master WHERE name = 'USER'").size() == 1);
    }

    // This test uses the fixture's default admin row. After a refused press the name box keeps its
    // text, and a second press with the right password is accepted in the same dialog.
    void retryStartsFromTheFirstRow() {
        ScannerFixture db;
        MessageRecorder boxes;
        Login login;
        bool accepted = false;
        runModal(login, [&] {
            typeInto(login, Login::NameBox, "admin");
            typeInto(login, Login::PasswordBox, "wrong");
            press(login, Login::LoginButton);
            QCOMPARE(test::qs(login.GetDlgItemText(Login::StatusLine)), QStringLiteral("登录失败!"));
            QCOMPARE(test::qs(login.GetDlgItemText(Login::NameBox)), QStringLiteral("admin")); // kept
            typeInto(login, Login::PasswordBox, "123456");
            whenDialogShown(kMainTemplate, [&](QWidget*) {
                accepted = true;
                login.mainWindow.EndDialog(IDCANCEL);
            });
            press(login, Login::LoginButton);
        });
        QVERIFY(accepted);
    }

    void openFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not a database") << "text";
    }
    void openFailures() {
        QFETCH(QString, fault);
        ScannerFixture db;
        // With the file removed, "missing" leaves nothing at the path and "text" writes plain text
        // there instead of a database.
        QFile::remove(db.path());
        if (fault == "text") {
            QFile file(db.path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Halden user list\nadmin;123456\n");
        }
        // The folder listing taken before the attempts proves that the failed opens add no entry
        // beside the file.
        const QStringList before =
            QDir(QFileInfo(db.path()).path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
        MessageRecorder boxes;
        const Attempt attempt = attemptLogin("admin", "123456", 2);
        QVERIFY(!attempt.mainWindowShown);
        // Each press clears the flag and tries afresh: one report per press.
        QCOMPARE(boxes.texts(), (QStringList{"数据库连接失败!", "数据库连接失败!"}));
        // The first report is a framework box with a warning icon, not a status line text.
        QCOMPARE(boxes.boxes[0].kind, RecordedBox::Framework);
        QCOMPARE(boxes.boxes[0].icon, BoxIcon::Warning);
        // A failed open leaves the status line empty.
        QCOMPARE(attempt.status, QString());
        QCOMPARE(
            QDir(QFileInfo(db.path()).path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            before);
        // The attempts do not create the missing file, and they leave the text file in place.
        QCOMPARE(QFile::exists(db.path()), fault == "text");
    }

    // The fixture's own connection holds an exclusive transaction with a pending write for the
    // whole attempt, so the login sees the file locked past its busy timeout and reports a
    // connection failure. The rollback afterwards releases the lock.
    void lockedPastTheBusyTimeout() {
        ScannerFixture db;
        db.exec("BEGIN EXCLUSIVE");
        db.exec("UPDATE Login SET 密码 = 'x'");
        MessageRecorder boxes;
        const Attempt attempt = attemptLogin("admin", "123456");
        db.exec("ROLLBACK");
        QVERIFY(!attempt.mainWindowShown);
        QCOMPARE(boxes.texts(), QStringList{"数据库连接失败!"});
    }

    void failedFolderLookupShowsNothing() {
        ScannerFixture db;
        // The folder lookup is replaced by one that yields no folder. Two presses then produce no
        // box and no status text.
        setCommonDataFolderLookup([] { return std::optional<std::u16string>(); });
        MessageRecorder boxes;
        const Attempt attempt = attemptLogin("admin", "123456", 2);
        // The override is cleared before the checks, so a failing QVERIFY, which returns early,
        // cannot leave it in place for later tests.
        setCommonDataFolderLookup({});
        QVERIFY(!attempt.mainWindowShown);
        QVERIFY(boxes.boxes.isEmpty());
        QCOMPARE(attempt.status, QString());
    }

    void unreadablePasswordLetsNobodyIn() {
        ScannerFixture db;
        // The password is stored as two raw bytes instead of text. The login then raises a single
        // framework type-mismatch box and never shows the main window.
        db.exec("UPDATE Login SET 密码 = ?", {QByteArray("\x01\x02", 2)});
        MessageRecorder boxes;
        const Attempt attempt = attemptLogin("admin", "123456");
        QVERIFY(!attempt.mainWindowShown);
        QCOMPARE(boxes.boxes.size(), 1);
        QCOMPARE(boxes.boxes[0].kind, RecordedBox::Framework);
        QCOMPARE(boxes.boxes[0].text, QStringLiteral("类型不匹配。"));
    }
};

KESTREL_GUI_TEST_MAIN(TestLogin)
#include "test_login.moc"
