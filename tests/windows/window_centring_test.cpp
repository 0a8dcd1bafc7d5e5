// Where the dialogs open on the real dialog manager: the first window centred on the work area,
// a dialog opened over another centred over it, one whose owner is hidden (the main window
// after the login dialog ended) on the work area, and always wholly inside the work area.
#include "ui/cdialog.h"
#include "ui/dialog_template.h"
#include "win32/win32_window_system.h"
#include "win32/window_centring.h"

#include "modal_steps.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace kestrel;
using kestrel_test::RunOutcome;
using kestrel_test::runWithSteps;

namespace {

RECT windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT primaryWorkArea() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcWork;
}

// Contract: the corner a window of rect's size has when centred on centre: the centres agree,
// the odd pixel of an odd difference going left and up.
POINT centredCorner(const RECT& rect, const RECT& centre) {
    return POINT{(centre.left + centre.right) / 2 - (rect.right - rect.left) / 2,
                 (centre.top + centre.bottom) / 2 - (rect.bottom - rect.top) / 2};
}

void checkCentredOn(HWND window, const RECT& centre) {
    const RECT rect = windowRect(window);
    const POINT expected = centredCorner(rect, centre);
    CHECK(rect.left == expected.x);
    CHECK(rect.top == expected.y);
    CHECK(rect.left != 0); // the template's own 0,0 would be a dialog nobody placed
}

} // namespace

TEST_CASE("a centred position keeps the window inside the work area") {
    struct Case {
        const char* name;
        SIZE window;
        RECT centre;
        RECT area;
        POINT expected;
    };
    const RECT screen{0, 0, 1280, 1024};
    const std::vector<Case> cases = {
        {"centred on the area", {300, 200}, screen, screen, {490, 412}},
        {"odd sizes round the corner left and up", {301, 201}, screen, screen, {490, 412}},
        {"over an owner", {100, 50}, {200, 100, 600, 400}, screen, {350, 225}},
        {"an owner at the right and bottom edges",
         {400, 300},
         {1100, 900, 1280, 1024},
         screen,
         {880, 724}},
        {"an owner partly off the left and top", {400, 300}, {-150, -100, 50, 100}, screen, {0, 0}},
        {"a work area that does not start at 0,0",
         {100, 100},
         {0, 0, 100, 100},
         {40, 30, 1280, 1000},
         {40, 30}},
        {"a window larger than the area keeps its corner in it",
         {2000, 1500},
         screen,
         screen,
         {0, 0}},
    };
    for (const Case& c : cases) {
        const std::string caseName = c.name;
        CAPTURE(caseName);
        const POINT corner = centredPosition(c.window, c.centre, c.area);
        CHECK(corner.x == c.expected.x);
        CHECK(corner.y == c.expected.y);
    }
}

TEST_CASE("the first window opens centred on the work area, a dialog over it centred over it") {
    installWin32WindowSystem();
    CDialog login(kLoginTemplate);
    CDialog change(kLoginModifyTemplate);
    RECT loginRect{};
    RunOutcome changeRun;
    const RunOutcome loginRun = runWithSteps(login, [&](HWND loginWindow) {
        CHECK(GetWindow(loginWindow, GW_OWNER) == nullptr);
        checkCentredOn(loginWindow, primaryWorkArea());
        loginRect = windowRect(loginWindow);
        changeRun = runWithSteps(change, [&](HWND changeWindow) {
            CHECK(GetWindow(changeWindow, GW_OWNER) == loginWindow);
            checkCentredOn(changeWindow, loginRect);
        });
    });
    CHECK(loginRun.stepsRan);
    CHECK(changeRun.stepsRan);
}

TEST_CASE("the main window opens on the work area once the login dialog is hidden, the About "
          "box over the main window") {
    installWin32WindowSystem();
    CDialog login(kLoginTemplate);
    CDialog mainWindow(kMainTemplate);
    CDialog about(kAboutTemplate);
    RunOutcome mainRun;
    RunOutcome aboutRun;
    const RunOutcome loginRun = runWithSteps(login, [&](HWND loginWindow) {
        // Moved off the centre, so that a main window centred over the hidden login dialog
        // would show it.
        SetWindowPos(loginWindow, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // As an accepted login does: the login dialog ends (hidden at once), then the main
        // window runs from inside its handler.
        login.EndDialog(IDOK);
        CHECK(!IsWindowVisible(loginWindow));
        mainRun = runWithSteps(mainWindow, [&](HWND mainHandle) {
            checkCentredOn(mainHandle, primaryWorkArea());
            const RECT mainRect = windowRect(mainHandle);
            aboutRun = runWithSteps(about, [&](HWND aboutWindow) {
                CHECK(GetWindow(aboutWindow, GW_OWNER) == mainHandle);
                checkCentredOn(aboutWindow, mainRect);
            });
        });
    });
    CHECK(loginRun.stepsRan);
    CHECK(mainRun.stepsRan);
    CHECK(aboutRun.stepsRan);
}

TEST_CASE("a dialog over an owner near the screen's corner stays wholly on the work area") {
    installWin32WindowSystem();
    CDialog login(kLoginTemplate);
    CDialog change(kLoginModifyTemplate);
    RunOutcome changeRun;
    const RunOutcome loginRun = runWithSteps(login, [&](HWND loginWindow) {
        const RECT area = primaryWorkArea();
        const RECT rect = windowRect(loginWindow);
        // The owner's bottom-right quarter off the screen.
        SetWindowPos(loginWindow, nullptr, area.right - (rect.right - rect.left) / 2,
                     area.bottom - (rect.bottom - rect.top) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        changeRun = runWithSteps(change, [&](HWND changeWindow) {
            const RECT changeRect = windowRect(changeWindow);
            CHECK(changeRect.right == area.right);
            CHECK(changeRect.bottom == area.bottom);
        });
    });
    CHECK(changeRun.stepsRan);
    CHECK(loginRun.stepsRan);
}
