// kestrel-bench-startup-floor: the login dialog written by hand in plain Qt Widgets, as a
// program without Kestrel's templates, dialog layer, store or reader would show it: the same
// caption, texts, font, icon, window flags and pixel sizes (dialog units turned into pixels
// the same way). It quits at its first paint, watched like kestrel-bench-startup-app.
#include "first_paint.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Dialog units to pixels: x * cx / 4, y * cy / 8, with cx the average advance of A-Z a-z
// rounded half up and cy the font's height.
class Units {
  public:
    explicit Units(const QFont& font) {
        const QFontMetrics metrics(font);
        const int sample = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        cx_ = (sample / 26 + 1) / 2;
        cy_ = metrics.height();
    }
    QRect rect(int x, int y, int width, int height) const {
        return {x * cx_ / 4, y * cy_ / 8, width * cx_ / 4, height * cy_ / 8};
    }

  private:
    int cx_ = 0;
    int cy_ = 0;
};

QLabel* label(QDialog* dialog, const QString& text, const QRect& geometry, Qt::Alignment align) {
    auto* label = new QLabel(text, dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(align | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

QLineEdit* edit(QDialog* dialog, const QRect& geometry, bool password) {
    auto* edit = new QLineEdit(dialog);
    edit->setMaxLength(50);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    edit->setGeometry(geometry);
    return edit;
}

QPushButton* button(QDialog* dialog, const QString& text, const QRect& geometry) {
    auto* button = new QPushButton(text, dialog);
    button->setAutoDefault(false);
    button->setGeometry(geometry);
    return button;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestrel::bench::quitAtFirstPaint(
        [](QWidget* window) { return qobject_cast<QDialog*>(window) != nullptr; });
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/kestrel/kestrel.png")));

    QDialog dialog;
    QFont font; // the platform's dialog font family, which carries the CJK glyphs
    font.setPointSize(8);
    const Units units(font);
    dialog.setFont(font);
    dialog.setWindowTitle(QStringLiteral("管理员登录"));
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog.setFixedSize(units.rect(0, 0, 316, 168).size());

    label(&dialog, QString(), units.rect(77, 22, 151, 26), Qt::AlignHCenter);
    label(&dialog, QStringLiteral("用户名："), units.rect(84, 59, 33, 8), Qt::AlignLeft);
    QLineEdit* name = edit(&dialog, units.rect(129, 58, 93, 14), false);
    label(&dialog, QStringLiteral("密    码："), units.rect(84, 86, 33, 8), Qt::AlignLeft);
    edit(&dialog, units.rect(129, 83, 93, 14), true);
    button(&dialog, QStringLiteral("登录"), units.rect(80, 120, 58, 14))->setDefault(true);
    button(&dialog, QStringLiteral("修改登录信息"), units.rect(166, 120, 58, 14));
    button(&dialog, QStringLiteral("取消"), units.rect(243, 138, 58, 14))->hide();
    name->setFocus(Qt::OtherFocusReason);

    dialog.exec();
    return 0;
}
