// Turns a dialog template into Qt widgets (qt_dialog_builder.h).
#include "qt/qt_dialog_builder.h"

#include "qt/qt_icon.h"
#include "qt/qt_text.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVariant>

namespace kestrel {
namespace {

// Every control widget carries its template id under this property, also those with kNoControlId,
// which get no object name.
const char* const kIdProperty = "controlId";

// findControl looks widgets up by the same name, so id 1001 is named "ctl_1001" on both sides.
QString controlName(int id) {
    return QStringLiteral("ctl_%1").arg(id);
}

// Every widget is created as a direct child of the dialog, which owns and deletes it; findControl
// searches direct children only, so a group box is never made a control's parent.
QWidget* makeControl(const ControlTemplate& c, QDialog* dialog) {
    const QString text = toQString(c.text);
    switch (c.kind) {
    case ControlKind::Static: {
        auto* label = new QLabel(text, dialog);
        // Plain text so template captions are shown as written, not read as rich text; word wrap
        // because the label gets a fixed size from the template.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment((c.style & StyleCentre) ? Qt::AlignHCenter | Qt::AlignTop
                                                    : Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, dialog);
        if (c.style & StylePassword)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, dialog);
        // Enter is routed by the dialog itself: a focused button is pressed, anything else
        // sends the OK command. Qt's auto-default would press buttons on its own.
        button->setAutoDefault(false);
        button->setDefault(c.style & StyleDefault);
        return button;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, dialog);
    case ControlKind::ListBox: {
        // Sorting stays off so a row's index is the order in which items were added, which
        // listText, listDelete and listSetCurSel rely on.
        auto* list = new QListWidget(dialog);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSortingEnabled(false);
        list->setUniformItemSizes(true);
        return list;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(text, dialog);
    case ControlKind::Icon: {
        // The picture is set in buildDialog, once the label has its final pixel size.
        auto* picture = new QLabel(dialog);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return picture;
    }
    }
    // Reached only by a kind that none of the cases names.
    return nullptr;
}

} // namespace

QFont dialogFont(int pointSize) {
    QFont font; // the platform's dialog font family, which carries the CJK glyphs
    // Only the size comes from the template; the family stays QFont's default.
    font.setPointSize(pointSize);
    return font;
}

// Measuring the sample shapes 52 characters; every modal run builds its window afresh, so the
// units are kept per font.
QSize dialogBaseUnits(const QFont& font) {
    // Shared by every dialog of the process and never emptied; fonts with the same key share one
    // measured entry.
    static QHash<QString, QSize> measured;
    const QString key = font.key();
    if (auto found = measured.constFind(key); found != measured.constEnd())
        return *found;
    const QFontMetrics metrics(font);
    const int sample = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const QSize units(averageCharWidth(sample), metrics.height());
    measured.insert(key, units);
    return units;
}

QRect dialogUnitsToPixels(const QRect& units, const QSize& base) {
    const DialogRect pixels = kestrel::dialogUnitsToPixels(
        DialogRect{units.x(), units.y(), units.width(), units.height()},
        BaseUnits{base.width(), base.height()});
    return {pixels.x, pixels.y, pixels.width, pixels.height};
}

void buildDialog(QDialog* dialog, const DialogTemplate& tmpl) {
    const QFont font = dialogFont(tmpl.pointSize);
    const QSize base = dialogBaseUnits(font);

    dialog->setFont(font);
    dialog->setWindowTitle(toQString(tmpl.caption));
    dialog->setWindowIcon(applicationIcon());
    dialog->setProperty("templateId", tmpl.id);
    // Caption, system menu with a close button, fixed frame; the main window is an
    // application window of its own in the task bar.
    const Qt::WindowFlags kind = tmpl.id == kMainTemplate ? Qt::Window : Qt::Dialog;
    dialog->setWindowFlags(
        kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
        Qt::WindowCloseButtonHint |
        (tmpl.id == kMainTemplate ? Qt::WindowMinimizeButtonHint : Qt::WindowFlags()));
    // Only the size is taken from the converted rectangle; the user cannot resize the dialog
    // afterwards.
    dialog->setFixedSize(dialogUnitsToPixels(QRect(0, 0, tmpl.width, tmpl.height), base).size());

    QWidget* previous = nullptr;
    // Controls are made in template order, which also becomes the tab order.
    for (const ControlTemplate& c : tmpl.controls) {
        QWidget* widget = makeControl(c, dialog);
        widget->setObjectName(c.id == kNoControlId ? QString() : controlName(c.id));
        widget->setProperty(kIdProperty, c.id);
        // Geometry comes before the icon pixmap so widget->size() is already the pixel size the
        // picture is drawn at.
        widget->setGeometry(dialogUnitsToPixels(QRect(c.x, c.y, c.width, c.height), base));
        if (c.kind == ControlKind::Icon)
            static_cast<QLabel*>(widget)->setPixmap(applicationIcon().pixmap(widget->size()));
        // Hidden controls keep their place in the tab chain; focusFirstControl skips them by their
        // style.
        if (c.style & StyleHidden)
            widget->hide();
        // Labels and icons take no focus and stay out of the chain; each focusable widget is
        // chained after the one before it.
        if (widget->focusPolicy() != Qt::NoFocus) {
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

// Controls with kNoControlId were given no object name, so they are never returned.
QWidget* findControl(const QWidget* parent, int id) {
    if (id == kNoControlId)
        return nullptr;
    return parent->findChild<QWidget*>(controlName(id), Qt::FindDirectChildrenOnly);
}

void focusFirstControl(QDialog* dialog, const DialogTemplate& tmpl) {
    for (const ControlTemplate& c : tmpl.controls) {
        QWidget* widget = findControl(dialog, c.id);
        // The style, not isVisible, is tested because this runs before the window is shown, when
        // every widget is still invisible; a disabling made by hostInitDialog, which runModal
        // calls first, is honoured.
        if (widget && !(c.style & StyleHidden) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

} // namespace kestrel
