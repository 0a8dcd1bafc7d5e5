// kestrel-screenshots <folder>: renders each dialog of the program to a PNG in folder, the
// main window with a few users listed, so that a person can look at them without a display.
#include "admin/login_dialog.h"
#include "admin/login_modify_dialog.h"
#include "db/database_location.h"
#include "db/scanner_store.h"
#include "linux/linux_services.h"
#include "qt/qt_text.h"
#include "qt/qt_window_system.h"
#include "sim/install_simulated_reader.h"
#include "tools/sample_database.h"
#include "ui/about_dialog.h"
#include "ui/message_service.h"
#include "users/main_window.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace kestrel;

namespace {

// Saves the dialog's window once it is shown, after `prepare`, then ends the run.
bool capture(CDialog& dialog, const QString& file, const std::function<void()>& prepare = {}) {
    bool saved = false;
    // The timer fires about 50 ms into the modal run, when the window exists. Capturing by
    // reference holds because DoModal blocks until EndDialog.
    QTimer::singleShot(50, [&] {
        if (prepare)
            prepare();
        // Lets the texts set by prepare be painted before the grab.
        QApplication::processEvents();
        saved = qtWindowOf(dialog)->grab().save(file);
        // Ending the dialog returns control from DoModal, so capture can report whether the PNG
        // was saved.
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(file));
    return saved;
}

// Message boxes of the main window's start-up are not wanted in a picture.
class SilentBoxes final : public MessageService {
  public:
    void frameworkBox(const CDialog*, std::u16string_view text, BoxIcon) override {
        // The text goes to stderr instead of a box, so no modal box stops the run or shows up in a
        // picture.
        std::fprintf(stderr, "message: %s\n", qPrintable(toQString(text)));
    }
    int windowBox(const CDialog*, std::u16string_view text, std::u16string_view,
                  BoxButtons) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(toQString(text)));
        // Answers as if OK were pressed.
        return IDOK;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    installQtWindowSystem();
    installLinuxServices();
    installSimulatedReader();
    // The argument is checked only after the window system and services are installed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrel-screenshots <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());

    // The temporary folder, with the sample database in it, is removed when data goes out of scope
    // at the end of main.
    QTemporaryDir data;
    std::u16string error;
    const std::u16string folder = toU16(data.path());
    // Exits with 1 when the folder cannot be made or the sample database cannot be written.
    if (!data.isValid() || !writeSampleDatabase(databasePathIn(folder), &error)) {
        std::fprintf(stderr, "kestrel-screenshots: no sample database: %s\n",
                     qPrintable(toQString(error)));
        return 1;
    }
    // The store then finds its database in the temporary folder.
    setCommonDataFolderLookup([folder] { return std::optional<std::u16string>(folder); });
    addSampleUsers(databasePathIn(folder), {u"张伟", u"李娜", u"王芳", u"Zhao Lei", u"陈静"});
    SilentBoxes silent;
    // silent must outlive every dialog below, since all their boxes go through it.
    setMessageService(&silent);

    bool ok = true;
    ScannerStore store;
    Login login(store);
    // Each capture runs even after an earlier one failed; any failure makes the exit status 1.
    ok &= capture(login, out.filePath("login.png"), [&] {
        login.SetDlgItemText(Login::NameBox, u"admin");
        login.SetDlgItemText(Login::PasswordBox, u"123456");
        login.SetDlgItemText(Login::StatusLine, u"登录失败!");
    });
    LoginModify modify(store);
    ok &= capture(modify, out.filePath("login-modify.png"), [&] {
        modify.SetDlgItemText(LoginModify::StatusLine, u"两次输入新密码不一致！\n请重新输入！");
    });
    CKestrelDlg main(store);
    ok &= capture(main, out.filePath("main-window.png"), [&] {
        // Selects the second listed user and copies that user's name into the name box.
        main.ListSetCurSel(CKestrelDlg::UserList, 1);
        main.SetDlgItemText(CKestrelDlg::NameBox, main.ListGetText(CKestrelDlg::UserList, 1));
    });
    CAboutDlg about;
    ok &= capture(about, out.filePath("about.png"));
    // The database is closed before main returns and the temporary folder is removed.
    store.database.Close();
    return ok ? 0 : 1;
}
