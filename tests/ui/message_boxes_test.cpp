// The two kinds of message box as the real service shows them, and the dispatch wrapper
// that turns an escaped database error into a stop box.
#include "db/database_error.h"
#include "gui_support.h"
#include "ui/cdialog.h"
#include "ui/dialog_template.h"
#include "ui/message_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

using namespace kestrel;

namespace {

// Filled by answerNextBox while the box is open, so the test can compare these fields after the
// show call has returned.
struct SeenBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Inspects the next message box that opens, then closes it by `answer`; fails the test when
// none opens within the wait limit.
void answerNextBox(SeenBox* seen, std::function<void(QMessageBox*)> answer) {
    // The predicate looks for a QMessageBox as the active modal widget. The handler copies the
    // box's title, text, icon and button labels before `answer` closes it.
    whenShown(
        QStringLiteral("a message box"),
        [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
        [=](QWidget* widget) {
            auto* box = static_cast<QMessageBox*>(widget);
            seen->caption = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            // Labels are taken in the order buttons() gives them; windowBox compares that order
            // against {"确定", "取消"}.
            for (QAbstractButton* b : box->buttons())
                seen->buttons << b->text();
            answer(box);
        });
}

// A framework box offers only this button, as frameworkBox checks through its button list.
void pressOk(QMessageBox* box) {
    box->button(QMessageBox::Ok)->click();
}

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT
  private slots:
    void frameworkBox_data() {
        QTest::addColumn<BoxIcon>("icon");
        QTest::addColumn<QMessageBox::Icon>("shown");
        QTest::newRow("warning") << BoxIcon::Warning << QMessageBox::Warning;
        QTest::newRow("stop") << BoxIcon::Stop << QMessageBox::Critical;
    }
    void frameworkBox() {
        QFETCH(BoxIcon, icon);
        QFETCH(QMessageBox::Icon, shown);
        SeenBox seen;
        answerNextBox(&seen, pressOk);
        // There is no parent window, and the caption must be the application name. It is pinned to
        // "ui_message_boxes", so a renamed test target shows up here.
        showFrameworkMessage(nullptr, u"数据库连接失败!", icon);
        QCOMPARE(seen.caption, QCoreApplication::applicationName());
        QCOMPARE(seen.caption, QStringLiteral("ui_message_boxes"));
        QCOMPARE(seen.text, QStringLiteral("数据库连接失败!"));
        QCOMPARE(seen.icon, shown);
        QCOMPARE(seen.buttons, QStringList{"确定"});
    }

    void windowBox_data() {
        QTest::addColumn<BoxButtons>("buttons");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        // Every way of leaving an OK/Cancel box other than OK (the Cancel button, Esc or the close
        // button) must give IDCANCEL.
        QTest::newRow("OK alone") << BoxButtons::Ok << "ok" << IDOK;
        QTest::newRow("OK of two") << BoxButtons::OkCancel << "ok" << IDOK;
        QTest::newRow("Cancel") << BoxButtons::OkCancel << "cancel" << IDCANCEL;
        QTest::newRow("Esc") << BoxButtons::OkCancel << "esc" << IDCANCEL;
        QTest::newRow("close button") << BoxButtons::OkCancel << "close" << IDCANCEL;
    }
    void windowBox() {
        QFETCH(BoxButtons, buttons);
        QFETCH(QString, how);
        QFETCH(int, result);
        SeenBox seen;
        answerNextBox(&seen, [how](QMessageBox* box) {
            if (how == "ok")
                box->button(QMessageBox::Ok)->click();
            else if (how == "cancel")
                box->button(QMessageBox::Cancel)->click();
            else if (how == "esc")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        const int answer =
            showWindowMessage(nullptr, u"您确定要删除该用户吗？", u"删除用户", buttons);
        QCOMPARE(answer, result);
        QCOMPARE(seen.caption, QStringLiteral("删除用户"));
        // A window box shows no icon, whichever buttons it has.
        QCOMPARE(seen.icon, QMessageBox::NoIcon);
        const QStringList expectedButtons =
            buttons == BoxButtons::Ok ? QStringList{"确定"} : QStringList{"确定", "取消"};
        QCOMPARE(seen.buttons, expectedButtons);
    }

    void markupIsShownAsText() {
        SeenBox seen;
        answerNextBox(&seen, [](QMessageBox* box) {
            // Checked while the box is still open: plain text format makes the markup appear
            // literally and not as bold.
            QCOMPARE(box->textFormat(), Qt::PlainText);
            box->button(QMessageBox::Ok)->click();
        });
        showFrameworkMessage(nullptr, u"<b>no such column</b>");
        QCOMPARE(seen.text, QStringLiteral("<b>no such column</b>"));
    }

    void dispatchReportsErrorsAndTheDialogStaysUsable_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        // kind selects what the handler throws. A database error with text shows a Chinese
        // explanation followed by the engine code and text in parentheses; one with empty text
        // (kind 1) and a non-database exception (kind 2) both show the same generic message.
        QTest::newRow("database error") << 0
                                        << "数据库中缺少程序所需的表或列，请联系扫描仪厂商。("
                                           "SQLITE_ERROR: no such table: USER)";
        QTest::newRow("database error without text") << 1 << "内部应用程序出错。";
        QTest::newRow("any other exception") << 2 << "内部应用程序出错。";
    }
    void dispatchReportsErrorsAndTheDialogStaysUsable() {
        QFETCH(int, kind);
        QFETCH(QString, shown);

        // A dialog whose button 3 throws on its first press and counts on its second.
        struct Throwing : CDialog {
            int kind, presses = 0;
            explicit Throwing(int k) : CDialog(kLoginTemplate), kind(k) {}
            void OnInitDialog() override {
                // Every press is counted. Only the first throws; the second returns at once, which
                // shows that commands still run after the reported error.
                onCommand(3, [this] {
                    if (++presses > 1)
                        return;
                    if (kind == 0)
                        throw DatabaseError(1, u"no such table: USER");
                    if (kind == 1)
                        throw DatabaseError(1, u"");
                    throw std::runtime_error("unexpected");
                });
            }
        } dialog(kind);

        // Collects the boxes shown while it exists, so the test reads their kind, icon and text
        // from recorder.boxes.
        MessageRecorder recorder;
        runModal(dialog, [&] {
            auto* button = qobject_cast<QPushButton*>(qtControlOf(dialog, 3));
            QTest::mouseClick(button, Qt::LeftButton);
            // One escaped exception gives exactly one framework box with the stop icon. The dialog
            // window stays visible, so the modal run did not end.
            QCOMPARE(recorder.boxes.size(), 1);
            QCOMPARE(recorder.boxes[0].kind, RecordedBox::Framework);
            QCOMPARE(recorder.boxes[0].icon, BoxIcon::Stop);
            QCOMPARE(recorder.boxes[0].text, shown);
            QVERIFY(qtWindowOf(dialog)->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            // Two presses counted means the second click reached the handler through the same
            // button after the error.
            QCOMPARE(dialog.presses, 2);
        });
    }
};

KESTREL_GUI_TEST_MAIN(TestMessageBoxes)
#include "message_boxes_test.moc"
