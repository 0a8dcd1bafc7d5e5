#pragma once
// Helpers shared by the main-window tests: rows of USER as the other connection sees them,
// the window's list and selection as the administrator sees them, and message boxes as one
// line each so that a _data() table can name the boxes it expects.
#include "gui_support.h"
#include "scanner_fixture.h"
#include "users/main_window.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QLineEdit;
class QListWidget;

namespace kestrel::test {

// How a BLOB name is written in storedNames().
inline const QString kBlobMark = QStringLiteral("<blob>");

// Appends one USER row per value (null, text or bytes), all in one transaction. The template
// column gets a text of its own per row so that rows never look alike.
void insertUsers(ScannerFixture& fixture, const QVariantList& names);
// The same for plain text names.
void insertUsers(ScannerFixture& fixture, const QStringList& names);
// Replaces every Switch row by these values, in order (QVariant() for a null value).
void setSwitchRows(ScannerFixture& fixture, const QVariantList& values);
// The Switch values in rowid order; null as QVariant().
QVariantList switchRows(ScannerFixture& fixture);

// The names of USER in rowid order: a null name as the empty text (what the window shows for
// it), a BLOB as kBlobMark.
QStringList storedNames(ScannerFixture& fixture);

// The window's real name box and user list, for tests that drive the widgets themselves;
// null outside a modal run of the window.
QLineEdit* nameEditOf(const CKestrelDlg& window);
QListWidget* userListOf(const CKestrelDlg& window);

// The texts of the window's user list, in list order.
QStringList listTexts(const CKestrelDlg& window);
// The selected list item, -1 when no item is selected.
int selectedRow(const CKestrelDlg& window);
// A left click on list item row, as the administrator makes it; false when there is no such
// item (a test asserts on it, since nothing may be thrown inside a modal run).
bool clickItem(CKestrelDlg& window, int row);
// A left click on a control of the window; false when there is no such control.
bool clickControl(CKestrelDlg& window, int id);
// Whether each of the user controls 1000, 1002, 1004, 1005, 1007 and 1006 is enabled.
QList<bool> userControlsEnabled(const CKestrelDlg& window);

// The top-level widgets still visible (none may be left at the end of a test).
QWidgetList visibleTopLevels();

// Moves the database file away (true) or back (false), so that an open attempt fails and
// shows "数据库连接失败!": a witness that a handler did or did not try to open it. False when
// the file could not be moved.
bool hideDatabase(ScannerFixture& fixture, bool hidden);

} // namespace kestrel::test
