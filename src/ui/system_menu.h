#pragma once
// The main window's About item. On Linux the window manager owns the system menu, so the item
// lives in the window's context menu; it carries command 16 like the system-menu item would.
#include <QString>
#include <functional>

class QWidget;

namespace kestrel {

inline constexpr int kAboutCommand = 16;

// Appends a separator and the item (command kAboutCommand, the given text) to the window's
// context menu; with an empty text it appends nothing. The item calls onSysCommand(16).
void setupSystemMenu(QWidget* window, const QString& aboutText,
                     std::function<void(int)> onSysCommand);

// True for the commands that open the About box: 16 to 31.
inline bool isAboutCommand(int command) {
    return (command & 0xFFF0) == kAboutCommand;
}

} // namespace kestrel
