// The command conventions every dialog shares: Enter, Esc, the close button, default ends,
// and the sleeper that keeps windows painted without taking input.
#include "gui_support.h"
#include "ui/cdialog.h"
#include "ui/dialog_template.h"
#include "ui/sleeper.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kestrel;

namespace {

// The change dialog's template with no handlers of its own: OK and Cancel end it.
class PlainDialog : public CDialog {
  public:
    // There is no OnInitDialog override, so every command takes CDialog's default handling, which
    // the first test case relies on.
    PlainDialog() : CDialog(kLoginModifyTemplate) {}
};

// The login template with every command recorded instead of acted on.
class RecordingDialog : public CDialog {
  public:
    RecordingDialog() : CDialog(kLoginTemplate) {}
    QList<int> commands;

  protected:
    // The handlers for commands 1, 2 and 3 only append their id, so none of them ends the dialog.
    void OnInitDialog() override {
        for (int id : {1, 2, 3})
            onCommand(id, [this, id] { commands << id; });
    }
};

// Counts the paint events of the object it watches and returns false, so each event still reaches
// the widget.
struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

class TestDialogCommands : public QObject {
    Q_OBJECT
  private slots:
    // Each row pairs a way of ending the dialog with what runModal must return: Enter and the OK
    // button expect IDOK, while Esc, the Cancel button and the close button expect IDCANCEL.
    void defaultCommandsEndTheDialog_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter in an edit box") << "enter" << IDOK;
        QTest::newRow("OK button") << "ok" << IDOK;
        QTest::newRow("Esc") << "esc" << IDCANCEL;
        QTest::newRow("Cancel button") << "cancel" << IDCANCEL;
        QTest::newRow("close button") << "close" << IDCANCEL;
    }
    void defaultCommandsEndTheDialog() {
        QFETCH(QString, how);
        QFETCH(int, result);
        PlainDialog dialog;
        QWidget* seenWindow = nullptr;
        // The window must already be hidden right after the action, while still inside the run.
        // Afterwards the dialog has no window at all.
        const int got = runModal(dialog, [&] {
            QDialog* w = qtWindowOf(dialog);
            seenWindow = w;
            // Enter and Esc go to an edit box, so they test the dialog's default keys rather than
            // a button's own press.
            if (how == "enter")
                QTest::keyClick(qtControlOf(dialog, 1018), Qt::Key_Return);
            else if (how == "ok")
                QTest::mouseClick(qtControlOf(dialog, 1), Qt::LeftButton);
            else if (how == "esc")
                QTest::keyClick(qtControlOf(dialog, 1018), Qt::Key_Escape);
            else if (how == "cancel")
                QTest::mouseClick(qtControlOf(dialog, 2), Qt::LeftButton);
            else
                w->close();
            QVERIFY(!w->isVisible());
        });
        QVERIFY(seenWindow);
        QCOMPARE(got, result);
        QVERIFY(!qtWindowOf(dialog)); // the window of the run is gone
    }

    // Return on focused button 3 records 3. The keypad Enter in edit 1012 records 1. Esc records
    // 2, and the close button records 2 again, giving {3,1,2,2}. No handler ends the dialog, so
    // the window stays visible.
    void enterOnAFocusedButtonPressesThatButton() {
        RecordingDialog dialog;
        runModal(dialog, [&] {
            qtControlOf(dialog, 3)->setFocus();
            QTest::keyClick(qtControlOf(dialog, 3), Qt::Key_Return);
            qtControlOf(dialog, 1012)->setFocus();
            QTest::keyClick(qtControlOf(dialog, 1012), Qt::Key_Enter);
            QTest::keyClick(qtControlOf(dialog, 1012), Qt::Key_Escape);
            qtWindowOf(dialog)->close();
            QCOMPARE(dialog.commands, (QList<int>{3, 1, 2, 2}));
            QVERIFY(qtWindowOf(dialog)->isVisible()); // the handlers chose not to end it
        });
    }

    // Text set in one run must be gone in the next, so both controls must read empty when the
    // second run starts.
    void eachRunStartsFromTheTemplate() {
        PlainDialog dialog;
        runModal(dialog, [&] {
            dialog.SetDlgItemText(1022, u"旧的");
            dialog.SetDlgItemText(1018, u"abc");
        });
        runModal(dialog, [&] {
            QCOMPARE(dialog.GetDlgItemText(1022), std::u16string());
            QCOMPARE(dialog.GetDlgItemText(1018), std::u16string());
        });
    }

    // The pause must last at least 140 of its 150 ms. Meanwhile a 20 ms timer must fire and the
    // label must get paint events, which shows that the pause keeps handling events instead of
    // blocking.
    void pauseKeepsTheEventLoopTurning() {
        PlainDialog dialog;
        runModal(dialog, [&] {
            auto* box = qtControlAs<QLineEdit>(dialog, 1018);
            box->setFocus();
            bool timerRan = false;
            QTimer::singleShot(20, [&] { timerRan = true; });
            // The status text set before the pause is painted during it.
            auto* status = qtControlAs<QLabel>(dialog, 1022);
            status->setText(QStringLiteral("请离开手指"));
            PaintCounter paints;
            status->installEventFilter(&paints);
            QElapsedTimer clock;
            clock.start();
            sleeper().pause(150);
            QVERIFY(clock.elapsed() >= 140);
            QVERIFY(timerRan);
            QVERIFY(paints.count > 0);
            status->removeEventFilter(&paints);
        });
    }
};

KESTREL_GUI_TEST_MAIN(TestDialogCommands)
#include "dialog_commands_test.moc"
