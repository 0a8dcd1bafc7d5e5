// Start-up and window flow: the login dialog is the only first window, every way of
// cancelling it ends the program without a main window, and the About item of the main
// window opens the About box and leaves the window as it was.
#include "admin/login_dialog.h"
#include "app/kestrel_app.h"
#include "gui_support.h"
#include "qt/qt_system_menu.h"
#include "scanner_fixture.h"
#include "ui/dialog_template.h"
#include "ui/system_menu.h"
#include "users/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Records the template of every dialog window that is shown.
struct ShownWindows : QObject {
    // The templates are recorded in the order their windows receive Show events.
    QList<int> templates;
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    // Only top-level widgets carrying a templateId property are counted. Returning false lets
    // every event go on to its widget.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && object->isWidgetType() &&
            static_cast<QWidget*>(object)->isWindow() && object->property("templateId").isValid())
            templates << object->property("templateId").toInt();
        return false;
    }
};

} // namespace

class TestWindowFlow : public QObject {
    Q_OBJECT
  private slots:
    void cancellingTheLoginEndsTheProgram_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "esc";
        QTest::newRow("close button") << "close";
        QTest::newRow("hidden Cancel command") << "cancel";
    }
    void cancellingTheLoginEndsTheProgram() {
        QFETCH(QString, how);
        ScannerFixture db;
        ShownWindows shown;
        bool ran = false;
        whenDialogShown(
            kLoginTemplate,
            [&](QWidget* window) {
                // When the login is shown it must be the only visible top-level widget.
                const auto windows = QApplication::topLevelWidgets();
                QCOMPARE(std::count_if(windows.begin(), windows.end(),
                                       [](QWidget* w) { return w->isVisible(); }),
                         1);
                if (how == "esc")
                    QTest::keyClick(window, Qt::Key_Escape);
                else if (how == "close")
                    window->close();
                else
                    qobject_cast<QAbstractButton*>(controlIn(window, IDCANCEL))->click();
            },
            &ran);
        // The app runs on the fixture's store, and InitInstance returns false when the login is
        // cancelled in any of the three ways.
        CKestrelApp app(db.store());
        QCOMPARE(app.InitInstance(), false);
        QVERIFY(ran);
        QCOMPARE(shown.templates, QList<int>{kLoginTemplate});
    }

    void acceptedLoginRunsTheMainWindowOnce() {
        ScannerFixture db;
        MessageRecorder boxes;
        ShownWindows shown;
        whenDialogShown(kLoginTemplate, [&](QWidget* login) {
            qobject_cast<QLineEdit*>(controlIn(login, Login::NameBox))->insert("admin");
            qobject_cast<QLineEdit*>(controlIn(login, Login::PasswordBox))->insert("123456");
            // The main-window probe is armed only once the login window is up and filled in.
            whenDialogShown(kMainTemplate, [&](QWidget* main) {
                QVERIFY(!login->isVisible());
                QTest::keyClick(main, Qt::Key_Escape);
            });
            // Return in the password box stands for the login button here.
            QTest::keyClick(controlIn(login, Login::PasswordBox), Qt::Key_Return);
        });
        CKestrelApp app(db.store());
        app.InitInstance();
        // After the accepted login the main window is shown exactly once, and no other window is
        // shown.
        QCOMPARE(shown.templates, (QList<int>{kLoginTemplate, kMainTemplate}));
    }

    void aboutItemOpensTheAboutBox() {
        ScannerFixture db;
        MessageRecorder boxes;
        CKestrelDlg main(db.store());
        bool aboutShown = false;
        runModal(main, [&] {
            // The main window's system menu is exposed as two widget actions: a separator, then
            // the About item.
            const QList<QAction*> actions = qtWindowOf(main)->actions();
            QCOMPARE(actions.size(), 2);
            QVERIFY(actions[0]->isSeparator());
            QCOMPARE(actions[1]->text(), QStringLiteral("关于 Kestrel(&A)..."));
            const QString status = test::qs(main.GetDlgItemText(CKestrelDlg::StatusLine));
            whenDialogShown(kAboutTemplate, [&](QWidget* about) {
                aboutShown = true;
                auto labels = about->findChildren<QLabel*>();
                QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel* l) {
                    return l->text() == QStringLiteral("Kestrel，1.0 版");
                }));
                QTest::mouseClick(controlIn(about, IDOK), Qt::LeftButton);
            });
            actions[1]->trigger();
            QVERIFY(aboutShown);
            QVERIFY(qtWindowOf(main)->isVisible());
            // Closing the About box leaves the main window visible with an unchanged status line.
            QCOMPARE(test::qs(main.GetDlgItemText(CKestrelDlg::StatusLine)), status);
        });
    }

    void sysCommands_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("opensAbout");
        // 16 and 31 expect the About box; their outer neighbours 15 and 32 must open nothing.
        QTest::newRow("16") << 16 << true;
        QTest::newRow("31") << 31 << true;
        QTest::newRow("15") << 15 << false;
        QTest::newRow("32") << 32 << false;
    }
    // A probe armed before the command fires only inside a modal loop that the command runs
    // (the About box's); when the command opens nothing, the probe dies unfired at the end of
    // the step. So a command that must open nothing fails the test if it opens the box.
    void sysCommands() {
        QFETCH(int, command);
        QFETCH(bool, opensAbout);
        ScannerFixture db;
        MessageRecorder boxes;
        CKestrelDlg main(db.store());
        bool aboutShown = false;
        runModal(main, [&] {
            QTimer probe;
            probe.setSingleShot(true);
            QObject::connect(&probe, &QTimer::timeout, [&aboutShown] {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal && modal->property("templateId").toInt() == kAboutTemplate) {
                    aboutShown = true;
                    QTest::keyClick(modal, Qt::Key_Escape);
                }
            });
            // The probe is started before the command, so it can fire inside the modal loop that
            // the command runs.
            probe.start(0);
            main.OnSysCommand(command);
        });
        QCOMPARE(aboutShown, opensAbout);
    }

    // An empty About text adds neither the separator nor the item; any non-empty text adds both.
    void emptyAboutTextAddsNothing() {
        QWidget window;
        setupSystemMenu(&window, QString(), [](int) {});
        QVERIFY(window.actions().isEmpty());
        setupSystemMenu(&window, QStringLiteral("关于"), [](int) {});
        QCOMPARE(window.actions().size(), 2);
    }
};

KESTREL_GUI_TEST_MAIN(TestWindowFlow)
#include "window_flow_test.moc"
