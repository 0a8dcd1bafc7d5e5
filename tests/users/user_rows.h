#pragma once
// The tables of a scanner folder as the other program sees them, and the main window's user
// controls as the administrator sees them, for the main window's handler tests.
#include "fake_window_system.h"
#include "scanner_folder.h"

#include <string>
#include <vector>

namespace kestrel::test {

// How a BLOB name is written in storedNames().
inline const std::u16string kBlobMark = u"<blob>";

// The texts as a row of values.
Row textRow(const std::vector<std::u16string>& texts);

// Appends one USER row per value (null, text or bytes), all in one transaction. The template
// column gets a text of its own per row so that rows never look alike.
void insertUsers(ScannerFolder& folder, const Row& names);
// The same for plain text names.
void insertUsers(ScannerFolder& folder, const std::vector<std::u16string>& names);
// Replaces every Switch row by these values, in order (std::monostate for a null value).
void setSwitchRows(ScannerFolder& folder, const Row& values);
// The Switch values in rowid order.
Row switchRows(ScannerFolder& folder);
// The names of USER in rowid order: a null name as the empty text (what the window shows for
// it), a BLOB as kBlobMark.
std::vector<std::u16string> storedNames(ScannerFolder& folder);

// Whether each of the user controls 1000, 1002, 1004, 1005, 1007 and 1006 is enabled.
std::vector<bool> userControlsEnabled(const FakeDialogHost& window);

} // namespace kestrel::test
