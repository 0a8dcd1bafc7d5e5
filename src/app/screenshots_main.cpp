// kestrel-screenshots <folder>: renders each dialog of the program to a PNG in folder, the
// main window with a few users listed, so that a person can look at them without a display.
#include "admin/login_dialog.h"
#include "admin/login_modify_dialog.h"
#include "db/database_location.h"
#include "db/scanner_objects.h"
#include "tools/sample_database.h"
#include "ui/about_dialog.h"
#include "ui/message_service.h"
#include "users/main_window.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace kestrel;

namespace {

// Saves the dialog's window once it is shown, after `prepare`, then ends the run.
bool capture(CDialog& dialog, const QString& file, const std::function<void()>& prepare = {}) {
    bool saved = false;
    QTimer::singleShot(50, [&] {
        if (prepare)
            prepare();
        QApplication::processEvents();
        saved = dialog.window()->grab().save(file);
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
    return saved;
}

// Message boxes of the main window's start-up are not wanted in a picture.
class SilentBoxes final : public MessageService {
  public:
    void frameworkBox(QWidget*, const QString& text, BoxIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    int windowBox(QWidget*, const QString& text, const QString&, BoxButtons) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return IDOK;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrel-screenshots <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    QTemporaryDir data;
    QString error;
    if (!data.isValid() || !writeSampleDatabase(databasePathIn(data.path()), &error)) {
        std::fprintf(stderr, "kestrel-screenshots: no sample database: %s\n", qPrintable(error));
        return 1;
    }
    setCommonDataFolderLookup([folder = data.path()] { return std::optional<QString>(folder); });
    {
        Database db;
        db.Open(databasePathIn(data.path()), false, false, QString::fromUtf8(kConnectText));
        Recordset users(db);
        users.Open(Recordset::dbOpenDynaset, QString::fromUtf8(kUserStatement), 0);
        for (const char* name : {"张伟", "李娜", "王芳", "Zhao Lei", "陈静"}) {
            users.AddNew();
            users.SetFieldValue(QString::fromUtf8(kNameColumn), QString::fromUtf8(name));
            users.SetFieldValue(QString::fromUtf8(kTemplateColumn), QString(1024, QChar('0')));
            users.Update();
        }
        db.Close();
    }
    SilentBoxes silent;
    setMessageService(&silent);

    bool ok = true;
    Login login;
    ok &= capture(login, out.filePath("login.png"), [&] {
        login.controlAs<QLineEdit>(Login::NameBox)->setText("admin");
        login.controlAs<QLineEdit>(Login::PasswordBox)->setText("123456");
        login.SetDlgItemText(Login::StatusLine, QStringLiteral("登录失败!"));
    });
    LoginModify modify;
    ok &= capture(modify, out.filePath("login-modify.png"), [&] {
        modify.SetDlgItemText(LoginModify::StatusLine,
                              QStringLiteral("两次输入新密码不一致！\n请重新输入！"));
    });
    CKestrelDlg main;
    ok &= capture(main, out.filePath("main-window.png"), [&] {
        main.userList->setCurrentRow(1);
        main.nameEdit->setText(main.userList->item(1)->text());
    });
    CAboutDlg about;
    ok &= capture(about, out.filePath("about.png"));
    ScannerDatabase.Close();
    return ok ? 0 : 1;
}
