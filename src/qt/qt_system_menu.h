#pragma once
// The About item on Linux: the window manager owns the system menu, so the item lives in the
// window's context menu; it carries command 16 like the system-menu item would.
#include <QString>
#include <functional>

class QWidget;

namespace kestrel {

// Appends a separator and the item (command kAboutCommand, the given text) to the window's
// context menu; with an empty text it appends nothing. The item calls onSysCommand(16).
void setupSystemMenu(QWidget* window, const QString& aboutText,
                     std::function<void(int)> onSysCommand);

} // namespace kestrel
