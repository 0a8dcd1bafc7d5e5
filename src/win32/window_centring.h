#pragma once
// Where a dialog opens: its template places it at 0,0, so the host centres it as the dialog
// framework does, over its owner while the owner is visible and not minimised, otherwise on
// the work area of the screen (the first window has no owner). The window is then moved
// wholly into the work area where it would stick out.
#include <windows.h>

namespace kestrel {

// The top-left corner of a window of the given size centred on centre and kept inside area.
POINT centredPosition(SIZE window, const RECT& centre, const RECT& area);

// Moves window as above; its size, Z order and activation are left alone.
void centreOverOwner(HWND window);

} // namespace kestrel
