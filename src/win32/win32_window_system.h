#pragma once
// The Win32 window system (Windows): dialogs from in-memory templates, MessageBoxW message
// boxes, a sleeper that keeps the windows painted and the input for after the pause, the About
// item in the system menu.
#include <windows.h>

namespace kestrel {

class CDialog;

// Installs the Win32 window system for the process.
void installWin32WindowSystem();

// For tests: the window of a dialog's current modal run; null outside a run.
HWND win32WindowOf(const CDialog& dialog);

} // namespace kestrel
