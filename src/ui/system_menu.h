#pragma once
// The main window's About item: command 16 in the window's system menu (on Linux, where the
// window manager owns that menu, in the window's context menu). Commands 16 to 31 open the
// About box.
namespace kestrel {

inline constexpr int kAboutCommand = 16;

// True for the commands that open the About box: 16 to 31.
inline bool isAboutCommand(int command) {
    return (command & 0xFFF0) == kAboutCommand;
}

} // namespace kestrel
