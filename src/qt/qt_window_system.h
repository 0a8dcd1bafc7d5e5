#pragma once
// The Qt window system (Linux): dialog windows built from their templates as Qt widgets,
// QMessageBox message boxes, an event-loop sleeper, the About item in the context menu.
#include <QDialog>
#include <QWidget>

namespace kestrel {

class CDialog;

// Installs the Qt window system for the process and prepares the application (no quit when
// the last window closes, the icon, no display name). Call with a QApplication constructed.
void installQtWindowSystem();

// For the screenshot tool and tests: the window of a dialog's current modal run and one of
// its controls; null outside a run.
QDialog* qtWindowOf(const CDialog& dialog);
QWidget* qtControlOf(const CDialog& dialog, int id);
template <class T> T* qtControlAs(const CDialog& dialog, int id) {
    return qobject_cast<T*>(qtControlOf(dialog, id));
}

} // namespace kestrel
