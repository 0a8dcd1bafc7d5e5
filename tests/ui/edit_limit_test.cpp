// The 50-character limit of the edit boxes, through a real box of the login dialog.
#include "gui_support.h"
#include "ui/cdialog.h"
#include "ui/dialog_template.h"
#include "ui/edit_limit.h"

#include <QLineEdit>
#include <QtTest>

using namespace kestrel;

namespace {

// The login dialog with the limit on its name box, as the dialog binds it.
class LimitedDialog : public CDialog {
  public:
    LimitedDialog() : CDialog(kLoginTemplate) {}

  protected:
    // Binds the limit on control 1012, the login dialog's name box, which every test below fetches
    // and edits.
    void OnInitDialog() override { limitEditText(1012); }
};

// Builds n ASCII digits that cycle 0 to 9: digits(12) is "012345678901". Every character is one
// UTF-16 unit, so a cut at 50 shows as a plain prefix.
QString digits(int n) {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar('0' + i % 10);
    return s;
}

} // namespace

class TestEditLimit : public QObject {
    Q_OBJECT
  private slots:
    void limit_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caretAfter");

        const QString fifty = digits(50);
        QTest::newRow("type at the end") << fifty << 50 << "x" << false << fifty << 50;
        // With the box full, a typed x at caret 10 goes in and the last original character drops
        // out: left(10) + "x" + mid(10, 39) is 10 + 1 + 39 = 50 characters, and the caret moves to
        // 11.
        QTest::newRow("type in the middle")
            << fifty << 10 << "x" << false << (fifty.left(10) + "x" + fifty.mid(10, 39)) << 11;
        QTest::newRow("type at the start")
            << fifty << 0 << "x" << false << ("x" + fifty.left(49)) << 1;
        // An 80-character paste into an empty box keeps its first 50 characters and leaves the
        // caret at the end.
        QTest::newRow("paste 80 into empty") << "" << 0 << digits(80) << true << fifty << 50;
        QTest::newRow("exactly 50") << "" << 0 << fifty << true << fifty << 50;
        QTest::newRow("49 plus one typed")
            << digits(49) << 49 << "x" << false << (digits(49) + "x") << 50;
        // 49 characters then an emoji: the 50th unit would be half a character.
        QTest::newRow("no half surrogate pair")
            << digits(49) << 49 << QString::fromUtf8("😀") << true << digits(49) << 49;
    }

    void limit() {
        QFETCH(QString, start);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(bool, paste);
        QFETCH(QString, result);
        QFETCH(int, caretAfter);

        LimitedDialog dialog;
        runModal(dialog, [&] {
            auto* box = qtControlAs<QLineEdit>(dialog, 1012);
            box->setText(start);
            box->setCursorPosition(caret);
            // A paste goes through insert() as one string, while typing sends key clicks one
            // character at a time, so both paths meet the limit.
            if (paste)
                box->insert(typed);
            else
                QTest::keyClicks(box, typed);
            QCOMPARE(box->text(), result);
            QCOMPARE(box->cursorPosition(), caretAfter);
        });
    }

    void megabytePasteLeavesFiftyAndStaysResponsive() {
        LimitedDialog dialog;
        runModal(dialog, [&] {
            auto* box = qtControlAs<QLineEdit>(dialog, 1012);
            // 1 << 20 is 1,048,576 copies of one BMP character. The box must keep only 50 of them,
            // and a Backspace afterwards must still edit it, leaving 49.
            box->insert(QString(1 << 20, QChar(u'指')));
            QCOMPARE(box->text(), QString(50, QChar(u'指')));
            QTest::keyClick(box, Qt::Key_Backspace);
            QCOMPARE(box->text().size(), 49);
        });
    }

    void handlersReadTheWholeBox() {
        LimitedDialog dialog;
        runModal(dialog, [&] {
            // Sets exactly the limit and reads it back whole, so a handler that calls
            // GetDlgItemText gets all 50 characters.
            dialog.SetDlgItemText(1012, test::u16(digits(50)));
            QCOMPARE(test::qs(dialog.GetDlgItemText(1012)), digits(50));
        });
    }
};

KESTREL_GUI_TEST_MAIN(TestEditLimit)
#include "edit_limit_test.moc"
