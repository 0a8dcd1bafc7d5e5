// The Qt window system carries out each control verb on the real widget of that id, and the
// administrator's clicks, selections and typing on those widgets reach the dialog as commands;
// the handler tests rely on both, since they run against a window system without windows.
#include "gui_support.h"
#include "ui/cdialog.h"
#include "ui/dialog_template.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace kestrel;
using kestrel::test::qs;

namespace {

// The main window's template with every command and text change recorded, not acted on.
class RecordingMainTemplate : public CDialog {
  public:
    enum { StatusLine = 1010, SwitchBox = 1008, NameBox = 1006, UserList = 1005, AddButton = 1000 };
    RecordingMainTemplate() : CDialog(kMainTemplate) {}
    QStringList events;

  protected:
    void OnInitDialog() override {
        for (int id : {SwitchBox, UserList, AddButton})
            onCommand(id, [this, id] { events << QStringLiteral("command %1").arg(id); });
        limitEditText(NameBox);
    }
};

QStringList itemsOf(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

class TestQtDialogHost : public QObject {
    Q_OBJECT
  private slots:
    void cleanup() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), "a window was left open");
    }

    // What the program sets shows on the widgets and runs no handler.
    void programVerbsReachTheWidgets() {
        RecordingMainTemplate dialog;
        runModal(dialog, [&] {
            auto* list = qtControlAs<QListWidget>(dialog, dialog.UserList);
            auto* box = qtControlAs<QCheckBox>(dialog, dialog.SwitchBox);
            auto* edit = qtControlAs<QLineEdit>(dialog, dialog.NameBox);
            auto* status = qtControlAs<QLabel>(dialog, dialog.StatusLine);
            QVERIFY(list && box && edit && status);

            dialog.ListAddStrings(dialog.UserList, {u"张伟", u"李娜", u"王芳"});
            QCOMPARE(itemsOf(list), (QStringList{"张伟", "李娜", "王芳"}));
            dialog.ListSetCurSel(dialog.UserList, 2);
            QCOMPARE(list->currentRow(), 2);
            QCOMPARE(dialog.ListGetCurSel(dialog.UserList), 2);
            QCOMPARE(qs(dialog.ListGetText(dialog.UserList, 1)), QStringLiteral("李娜"));
            dialog.ListDeleteString(dialog.UserList, 0);
            QCOMPARE(itemsOf(list), (QStringList{"李娜", "王芳"}));
            QCOMPARE(dialog.ListGetCount(dialog.UserList), 2);
            dialog.ListSetCurSel(dialog.UserList, -1);
            QVERIFY(list->selectedItems().isEmpty());
            dialog.ListResetContent(dialog.UserList);
            QCOMPARE(list->count(), 0);

            dialog.CheckDlgButton(dialog.SwitchBox, true);
            QVERIFY(box->isChecked());
            QVERIFY(dialog.IsDlgButtonChecked(dialog.SwitchBox));
            dialog.EnableDlgItem(dialog.AddButton, false);
            QVERIFY(!qtControlOf(dialog, dialog.AddButton)->isEnabled());
            dialog.SetDlgItemText(dialog.StatusLine, u"指纹功能已开启!");
            QCOMPARE(status->text(), QStringLiteral("指纹功能已开启!"));
            // A text set on an edit box goes through its limit, as typing does.
            dialog.SetDlgItemText(dialog.NameBox, std::u16string(60, u'名'));
            QCOMPARE(edit->text(), QString(50, QChar(u'名')));
            QCOMPARE(dialog.GetDlgItemText(dialog.NameBox), std::u16string(50, u'名'));
        });
        QVERIFY(dialog.events.isEmpty());
    }

    // The administrator's own actions on the widgets run the dialog's commands.
    void administratorActionsReachTheDialog() {
        RecordingMainTemplate dialog;
        runModal(dialog, [&] {
            auto* list = qtControlAs<QListWidget>(dialog, dialog.UserList);
            auto* edit = qtControlAs<QLineEdit>(dialog, dialog.NameBox);
            QVERIFY(list && edit);
            dialog.ListAddStrings(dialog.UserList, {u"a", u"b"});
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(1)).center());
            QCOMPARE(dialog.ListGetCurSel(dialog.UserList), 1);
            QTest::mouseClick(qtControlOf(dialog, dialog.SwitchBox), Qt::LeftButton);
            QVERIFY(dialog.IsDlgButtonChecked(dialog.SwitchBox));
            QTest::mouseClick(qtControlOf(dialog, dialog.AddButton), Qt::LeftButton);
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("zhang"));
            QCOMPARE(dialog.GetDlgItemText(dialog.NameBox), std::u16string(u"zhang"));
            // A disabled button takes no click.
            dialog.EnableDlgItem(dialog.AddButton, false);
            QTest::mouseClick(qtControlOf(dialog, dialog.AddButton), Qt::LeftButton);
        });
        QCOMPARE(dialog.events, (QStringList{"command 1005", "command 1008", "command 1000"}));
    }
};

KESTREL_GUI_TEST_MAIN(TestQtDialogHost)
#include "qt_dialog_host_test.moc"
