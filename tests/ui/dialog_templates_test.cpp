// Every dialog as the administrator sees it: each control's id, kind, text, visibility and
// tab order, its position from the template, the fixed frame and the initial focus.
#include "gui_support.h"
#include "qt/qt_dialog_builder.h"
#include "ui/cdialog.h"
#include "ui/dialog_template.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace kestrel;

namespace {

// One expected control: its id, its class name as metaObject reports it, its text in UTF-8, and
// whether it is visible once the dialog is shown.
struct Expected {
    int id;
    const char* className;
    const char* text;
    bool visible;
};

// One table for all four dialogs: controls with an id, in tab order for those that take focus.
const QList<Expected> kLogin = {
    {1013, "QLabel", "", true},
    {1007, "QLabel", "用户名：", true},
    {1012, "QLineEdit", "", true},
    {1009, "QLabel", "密    码：", true},
    {1011, "QLineEdit", "", true},
    {1, "QPushButton", "登录", true},
    {3, "QPushButton", "修改登录信息", true},
    {2, "QPushButton", "取消", false},
};
// Listed in tab order. Button 1 comes before 2, so the chain check needs 2 to follow 1.
const QList<Expected> kModify = {
    {1022, "QLabel", "", true},       {1014, "QLabel", "输入新用户名    ：", true},
    {1018, "QLineEdit", "", true},    {1015, "QLabel", "输入旧密码        ：", true},
    {1019, "QLineEdit", "", true},    {1016, "QLabel", "输入新密码        ：", true},
    {1020, "QLineEdit", "", true},    {1017, "QLabel", "再次输入新密码：", true},
    {1021, "QLineEdit", "", true},    {1, "QPushButton", "确定", true},
    {2, "QPushButton", "取消", true},
};
// Rows with visible false must still exist as controls, only hidden.
const QList<Expected> kMain = {
    {1010, "QLabel", "", true},
    {1008, "QCheckBox", "指纹扫描", true},
    {1007, "QLabel", "姓名：", true},
    {1006, "QLineEdit", "", true},
    {1005, "QListWidget", "", true},
    {1000, "QPushButton", "添加", true},
    {1002, "QPushButton", "删除单个用户", true},
    {1004, "QPushButton", "删除全部用户", true},
    {1003, "QPushButton", "测试", false},
    {1, "QPushButton", "确定", false},
    {2, "QPushButton", "取消", false},
};
// The about dialog has a single control with an id, and it is also the initial focus.
const QList<Expected> kAbout = {{1, "QPushButton", "确定", true}};

// QCheckBox is a QAbstractButton, so its text is read as well. Any other kind, such as
// QListWidget, gives empty, which is why its expected text is "".
QString widgetText(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    return {};
}

} // namespace

// Registers the type so a QTest data column can hold a table of controls.
Q_DECLARE_METATYPE(QList<Expected>)

class TestDialogTemplates : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives the template id, the window title, the control table, and the id that must
    // hold focus first.
    void controls_data() {
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<Expected>>("expected");
        QTest::addColumn<int>("initialFocus");
        QTest::newRow("login") << kLoginTemplate << "管理员登录" << kLogin << 1012;
        QTest::newRow("change") << kLoginModifyTemplate << "修改登录信息" << kModify << 1018;
        QTest::newRow("main") << kMainTemplate << "指纹管理软件" << kMain << 1008;
        QTest::newRow("about") << kAboutTemplate << "关于 Kestrel" << kAbout << 1;
    }

    void controls() {
        QFETCH(int, templateId);
        QFETCH(QString, caption);
        QFETCH(QList<Expected>, expected);
        QFETCH(int, initialFocus);

        // A plain CDialog with no handlers, so the window shows only what the template gives.
        CDialog dialog(templateId);
        runModal(dialog, [&] {
            QDialog* window = qtWindowOf(dialog);
            QCOMPARE(window->windowTitle(), caption);
            // A fixed frame: the size cannot change.
            QCOMPARE(window->minimumSize(), window->maximumSize());
            // Equal minimum and maximum sizes could both be zero; a width above 100 rules out a
            // collapsed frame.
            QVERIFY(window->maximumSize().width() > 100);

            QWidget* previousFocusable = nullptr;
            for (const Expected& e : expected) {
                QWidget* w = qtControlOf(dialog, e.id);
                QVERIFY2(w, qPrintable(QString("control %1 missing").arg(e.id)));
                QCOMPARE(QString(w->metaObject()->className()), QString(e.className));
                QCOMPARE(widgetText(w), QString::fromUtf8(e.text));
                QCOMPARE(w->isVisible(), e.visible);
                // Only controls that take tab focus are chained; labels are skipped. The walk from
                // the previous one skips any non-tab widget and must land on w.
                if (w->focusPolicy() & Qt::TabFocus) {
                    if (previousFocusable) {
                        // Template order is tab order: the next focusable control in the
                        // chain after the previous one is this one.
                        QWidget* next = previousFocusable->nextInFocusChain();
                        while (next && !(next->focusPolicy() & Qt::TabFocus))
                            next = next->nextInFocusChain();
                        QCOMPARE(next, w);
                    }
                    previousFocusable = w;
                }
            }
            // Polls, because focus can arrive through events after the window is shown.
            QTRY_COMPARE(window->focusWidget(), qtControlOf(dialog, initialFocus));

            // Positions come from the template through the dialog font's base units, measured
            // here from the font itself (average width of A-Z a-z, rounded half up; height).
            const QFontMetrics metrics(window->font());
            // Half the integer average of pairs, plus one, rounds half up. If the 52 letters
            // measure 390 pixels, 390/26 is 15, and (15+1)/2 is 8, which is 7.5 rounded up. At 364
            // pixels it gives 7.
            const int cx = (metrics.horizontalAdvance(QStringLiteral(
                                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                                26 +
                            1) /
                           2;
            const int cy = metrics.height();
            QVERIFY(cx > 0 && cy > 0);
            const DialogTemplate& tmpl = dialogTemplate(templateId);
            // Horizontal units scale by cx/4 and vertical units by cy/8, multiplied before the
            // integer divide. With cx 7, a width of 200 units is 350 pixels; with cy 16, a height
            // of 100 units is 200 pixels.
            QCOMPARE(window->size(), QSize(tmpl.width * cx / 4, tmpl.height * cy / 8));
            for (const ControlTemplate& c : tmpl.controls) {
                // Template entries with no widget for their id are skipped, so only built controls
                // are checked.
                if (QWidget* w = qtControlOf(dialog, c.id))
                    QCOMPARE(w->geometry(), QRect(c.x * cx / 4, c.y * cy / 8, c.width * cx / 4,
                                                  c.height * cy / 8));
            }
        });
        // Once runModal returns, the dialog has no window left.
        QVERIFY(!qtWindowOf(dialog));
    }

    // All four templates are shown in turn. Each button's text must be no wider than the button.
    // Each non-empty label must fit in width, and its font height may be at most 2 pixels over the
    // label's height.
    void everyTextFitsItsControl() {
        // No static text or button text is clipped in the dialog font.
        for (int id : {kLoginTemplate, kLoginModifyTemplate, kMainTemplate, kAboutTemplate}) {
            CDialog dialog(id);
            runModal(dialog, [&] {
                for (auto* b : qtWindowOf(dialog)->findChildren<QPushButton*>())
                    QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) <= b->width(),
                             qPrintable(b->text()));
                for (auto* l : qtWindowOf(dialog)->findChildren<QLabel*>()) {
                    // An empty label has nothing that could be clipped.
                    if (l->text().isEmpty())
                        continue;
                    QVERIFY2(l->fontMetrics().horizontalAdvance(l->text()) <= l->width() &&
                                 l->fontMetrics().height() <= l->height() + 2,
                             qPrintable(l->text()));
                }
            });
        }
    }
};

KESTREL_GUI_TEST_MAIN(TestDialogTemplates)
#include "dialog_templates_test.moc"
