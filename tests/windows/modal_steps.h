#pragma once
// Runs a dialog's modal run on the real dialog manager and carries out a test's steps inside
// it, once its window exists; steps may run further dialogs the same way, one inside another.
#include <functional>
#include <windows.h>

namespace kestrel {
class CDialog;
}

namespace kestrel_test {

// Runs dialog modally; once its window is shown, steps(window) run inside the run, then the run
// ends with IDCANCEL unless the steps hid the window (ended it) themselves. A window that does
// not come within 10 s is given up, so a test cannot hang. Returns true when the steps ran.
bool runWithSteps(kestrel::CDialog& dialog, const std::function<void(HWND window)>& steps);

} // namespace kestrel_test
