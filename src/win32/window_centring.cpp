// Centring a dialog over its owner or on the screen's work area (window_centring.h).
#include "win32/window_centring.h"

namespace kestrel {

namespace {

// Contract: the owner's window when it can be centred on (visible, not minimised), else null.
HWND visibleOwner(HWND window) {
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner == nullptr)
        return nullptr;
    const LONG style = GetWindowLongW(owner, GWL_STYLE);
    return (style & WS_VISIBLE) && !(style & WS_MINIMIZE) ? owner : nullptr;
}

// Contract: the work area of the monitor showing window, or of the primary monitor for null;
// the whole primary screen if the monitor cannot be asked.
RECT workAreaFor(HWND window) {
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)
                              : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Contract: start moved so that [start, start + length) lies in [low, high); a window longer
// than the range keeps its start at low, so its caption stays reachable.
LONG keepInside(LONG start, LONG length, LONG low, LONG high) {
    if (start + length > high)
        start = high - length;
    if (start < low)
        start = low;
    return start;
}

} // namespace

POINT centredPosition(SIZE window, const RECT& centre, const RECT& area) {
    const LONG x = (centre.left + centre.right) / 2 - window.cx / 2;
    const LONG y = (centre.top + centre.bottom) / 2 - window.cy / 2;
    return POINT{keepInside(x, window.cx, area.left, area.right),
                 keepInside(y, window.cy, area.top, area.bottom)};
}

void centreOverOwner(HWND window) {
    RECT frame;
    if (!GetWindowRect(window, &frame))
        return;
    const HWND owner = visibleOwner(window);
    RECT centre{};
    const RECT area = workAreaFor(owner);
    if (owner == nullptr || !GetWindowRect(owner, &centre))
        centre = area;
    const POINT corner =
        centredPosition(SIZE{frame.right - frame.left, frame.bottom - frame.top}, centre, area);
    SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace kestrel
