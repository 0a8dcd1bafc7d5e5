#pragma once
// Turns a dialog template into Qt widgets: one widget per control, found again by its id,
// sized from dialog units through the dialog font's average character width and height.
#include <QRect>
#include <QSize>

class QDialog;
class QFont;
class QWidget;

namespace kestrel {

struct DialogTemplate;

// The font of a template's dialogs at the template's point size.
QFont dialogFont(int pointSize);
// The dialog base units of a font: average character width and height in pixels.
QSize dialogBaseUnits(const QFont& font);
// x * cx / 4, y * cy / 8 for the rectangle's position and size.
QRect dialogUnitsToPixels(const QRect& units, const QSize& baseUnits);

// Builds every control of the template onto the dialog, sets caption, font, fixed size,
// window icon and tab order. Control widgets are named "ctl_<id>".
void buildDialog(QDialog* dialog, const DialogTemplate& tmpl);
// The control with that id below parent, or null.
QWidget* findControl(const QWidget* parent, int id);
// Gives the focus to the first control in template order that takes the keyboard focus.
void focusFirstControl(QDialog* dialog, const DialogTemplate& tmpl);

} // namespace kestrel
