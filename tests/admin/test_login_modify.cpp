// The change of login information through the real dialog on real database files.
#include "admin/login_dialog.h"
#include "admin/login_modify_dialog.h"
#include "gui_support.h"
#include "login_test_helpers.h"
#include "scanner_fixture.h"
#include "ui/dialog_template.h"

#include <QtTest>

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Rows = QList<QVariantList>;

// These are the four texts typed into the dialog's boxes in order. As an aggregate, data rows can
// write Boxes{"boss", …}, and Boxes{} leaves all four empty.
struct Boxes {
    QString newName, oldPassword, newPassword, repeat;
};

} // namespace

// This registers Boxes with Qt's meta-type system so that QTest::addColumn<Boxes> and QFETCH can
// carry it. The macro has to stand at global namespace, which is why the anonymous namespace is
// closed around it.
Q_DECLARE_METATYPE(Boxes)

namespace {

// Fills the four boxes and presses "确定"; returns the status line afterwards (empty when
// the dialog closed) and the dialog's result.
QString applyChange(const Boxes& boxes, int* result = nullptr) {
    LoginModify dialog;
    QString status;
    const int r = runModal(dialog, [&] {
        typeInto(dialog, LoginModify::NewNameBox, boxes.newName);
        typeInto(dialog, LoginModify::OldPasswordBox, boxes.oldPassword);
        typeInto(dialog, LoginModify::NewPasswordBox, boxes.newPassword);
        typeInto(dialog, LoginModify::RepeatPasswordBox, boxes.repeat);
        press(dialog, IDOK);
        // The status line is read only while the dialog window is still shown. On success the
        // dialog closes itself and status stays empty.
        if (qtWindowOf(dialog) && qtWindowOf(dialog)->isVisible())
            status = test::qs(dialog.GetDlgItemText(LoginModify::StatusLine));
    });
    // result is optional; callers that pass nothing only get the status text.
    if (result)
        *result = r;
    return status;
}

} // namespace

class TestLoginModify : public QObject {
    Q_OBJECT
  private slots:
    void refusals_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Boxes>("boxes");
        QTest::addColumn<QString>("status");
        const Rows admin{{"admin", "123456"}};
        // The checks run in order, with the name first, so four empty boxes report the empty name.
        QTest::newRow("all empty") << admin << Boxes{} << "用户名不能为空！";
        QTest::newRow("old password empty")
            << admin << Boxes{"boss", "", "n", "n"} << "旧密码不能为空！";
        QTest::newRow("new password empty")
            << admin << Boxes{"boss", "123456", "", "n"} << "新密码不能为空！";
        // An empty repetition gets the same text as an empty new password.
        QTest::newRow("repetition empty")
            << admin << Boxes{"boss", "123456", "n", ""} << "新密码不能为空！";
        // The new password and its repetition are compared with letter case counted.
        QTest::newRow("repetition differs in case")
            << admin << Boxes{"boss", "123456", "secret", "Secret"}
            << "两次输入新密码不一致！\n请重新输入！";
        QTest::newRow("wrong old password")
            << admin << Boxes{"boss", "654321", "n", "n"} << "旧密码输入错误！\n请重新输入！";
        QTest::newRow("empty Login table") << Rows{} << Boxes{"boss", "123456", "n", "n"}
                                           << "管理员登录信息有误，请联系扫描仪厂商！";
        // The old password is the empty text, which can never be typed.
        QTest::newRow("null stored password")
            << Rows{{"admin", QVariant()}} << Boxes{"boss", "admin", "n", "n"}
            << "旧密码输入错误！\n请重新输入！";
    }
    // Every refusal shows its status text only: no message box, no pause, and the Login rows stay
    // exactly as inserted.
    void refusals() {
        QFETCH(Rows, rows);
        QFETCH(Boxes, boxes);
        QFETCH(QString, status);
        ScannerFixture db;
        db.exec("DELETE FROM Login");
        for (const QVariantList& row : rows)
            db.exec("INSERT INTO Login VALUES (?, ?)", row);
        MessageRecorder messages;
        RecordingSleeper sleeper;
        QCOMPARE(applyChange(boxes), status);
        QVERIFY(messages.boxes.isEmpty());
        QVERIFY(sleeper.pauses.isEmpty());
        QCOMPARE(db.rows("SELECT * FROM Login ORDER BY rowid"), rows);
    }

    // The fixture already holds one admin row and a second identical one is added. Only the first
    // in rowid order may change, to the new name and password.
    void successRewritesOnlyTheFirstRow() {
        ScannerFixture db;
        db.exec("INSERT INTO Login VALUES ('admin', '123456')"); // a second, identical row
        MessageRecorder messages;
        RecordingSleeper sleeper;
        QString statusDuringPause;
        LoginModify* running = nullptr;
        // The hook reads the status line during the pause, the only time the success text can be
        // seen before the dialog closes itself.
        sleeper.onPause = [&](int) {
            if (running)
                statusDuringPause = test::qs(running->GetDlgItemText(LoginModify::StatusLine));
        };
        LoginModify dialog;
        // running is set only once the dialog exists; before that, the hook reads nothing.
        running = &dialog;
        bool closedByItself = false;
        const int result = runModal(dialog, [&] {
            typeInto(dialog, LoginModify::NewNameBox, "新管理员😀");
            typeInto(dialog, LoginModify::OldPasswordBox, "123456");
            typeInto(dialog, LoginModify::NewPasswordBox, "'; DROP TABLE Login; --");
            typeInto(dialog, LoginModify::RepeatPasswordBox, "'; DROP TABLE Login; --");
            press(dialog, IDOK);
            // The press alone must close the dialog; nothing in the test ends it.
            closedByItself = !qtWindowOf(dialog)->isVisible();
        });
        QVERIFY(closedByItself);
        QCOMPARE(result, IDOK);
        QCOMPARE(statusDuringPause, QStringLiteral("登录信息修改成功！"));
        // Exactly one pause of 1000 is requested, after the rows are written.
        QCOMPARE(sleeper.pauses, QList<int>{1000});
        QVERIFY(messages.boxes.isEmpty());
        QCOMPARE(db.rows("SELECT * FROM Login ORDER BY rowid"),
                 (Rows{{"新管理员😀", "'; DROP TABLE Login; --"}, {"admin", "123456"}}));
    }

    void cancelChangesNothing() {
        ScannerFixture db;
        LoginModify dialog;
        const int result = runModal(dialog, [&] {
            typeInto(dialog, LoginModify::NewNameBox, "boss");
            typeInto(dialog, LoginModify::OldPasswordBox, "123456");
            typeInto(dialog, LoginModify::NewPasswordBox, "n");
            typeInto(dialog, LoginModify::RepeatPasswordBox, "n");
            press(dialog, IDCANCEL);
        });
        QCOMPARE(result, IDCANCEL);
        QCOMPARE(db.rows("SELECT * FROM Login"), (Rows{{"admin", "123456"}}));
    }

    void unreadableOldPasswordChangesNothing() {
        ScannerFixture db;
        // A single raw byte replaces the stored password. The dialog reports a type mismatch in a
        // box, does not pause, and leaves the name unchanged.
        db.exec("UPDATE Login SET 密码 = ?", {QByteArray("\xff", 1)});
        MessageRecorder messages;
        RecordingSleeper sleeper;
        applyChange({"boss", "123456", "n", "n"});
        QCOMPARE(messages.texts(), QStringList{"类型不匹配。"});
        QVERIFY(sleeper.pauses.isEmpty());
        QCOMPARE(db.rows("SELECT 用户名 FROM Login"), (Rows{{"admin"}}));
    }

    // From the login dialog: change the login, then log in with the new name and password.
    void loginAcceptsTheNewCredentials() {
        ScannerFixture db;
        MessageRecorder messages;
        RecordingSleeper sleeper;
        Login login;
        bool changed = false, mainShown = false;
        runModal(login, [&] {
            typeInto(login, Login::NameBox, "old text");
            // The modify dialog is opened by the login dialog, not by the test, so its boxes are
            // reached through the shown window. type only inserts, relying on the boxes being
            // empty when shown.
            whenDialogShown(kLoginModifyTemplate, [&](QWidget* window) {
                auto type = [&](int id, const QString& text) {
                    auto* box = qobject_cast<QLineEdit*>(controlIn(window, id));
                    box->insert(text);
                };
                type(LoginModify::NewNameBox, "boss");
                type(LoginModify::OldPasswordBox, "123456");
                type(LoginModify::NewPasswordBox, "s3cret");
                type(LoginModify::RepeatPasswordBox, "s3cret");
                QTest::mouseClick(controlIn(window, IDOK), Qt::LeftButton);
                changed = true;
            });
            press(login, Login::ModifyButton);
            QVERIFY(changed);
            // Changing the login leaves the login dialog's name box as it was.
            QCOMPARE(test::qs(login.GetDlgItemText(Login::NameBox)), QStringLiteral("old text"));
            typeInto(login, Login::NameBox, "admin");
            typeInto(login, Login::PasswordBox, "123456");
            press(login, Login::LoginButton);
            // After the change the old name and password are refused.
            QCOMPARE(test::qs(login.GetDlgItemText(Login::StatusLine)), QStringLiteral("登录失败!"));
            typeInto(login, Login::NameBox, "boss");
            typeInto(login, Login::PasswordBox, "s3cret");
            whenDialogShown(kMainTemplate, [&](QWidget*) {
                mainShown = true;
                login.mainWindow.EndDialog(IDCANCEL);
            });
            press(login, Login::LoginButton);
        });
        QVERIFY(mainShown);
    }
};

KESTREL_GUI_TEST_MAIN(TestLoginModify)
#include "test_login_modify.moc"
