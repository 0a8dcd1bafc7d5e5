// The Win32 window system's real sleeper on Wine: during a pause the window is painted, timers
// run and posted and sent messages are handled; keyboard and mouse input, posted or typed
// through the system's input queue, waits and is handled after the pause.
#include "ui/sleeper.h"
#include "ui/window_system.h"
#include "win32/win32_window_system.h"

#include <doctest/doctest.h>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

using namespace kestrel;

namespace {

constexpr UINT kStartTimer = 1;
constexpr UINT kPostedMessage = WM_APP + 1;
constexpr UINT kSentMessage = WM_APP + 2;
constexpr int kPauseMs = 1000;

// What the probe window saw, each message with whether a pause was going on.
struct Seen {
    UINT message;
    bool duringPause;
};

struct Probe {
    HWND window = nullptr;
    bool pausing = false;
    std::vector<Seen> seen;
    std::function<void(HWND)> actionAtFirstTimer;

    bool saw(UINT message, bool duringPause) const {
        for (const Seen& s : seen) {
            if (s.message == message && s.duringPause == duringPause)
                return true;
        }
        return false;
    }
};

LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* probe = reinterpret_cast<Probe*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (probe == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_TIMER:
        if (wParam == kStartTimer) {
            KillTimer(window, kStartTimer);
            probe->seen.push_back({message, probe->pausing});
            if (probe->actionAtFirstTimer)
                probe->actionAtFirstTimer(window);
            return 0;
        }
        break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        probe->seen.push_back({message, probe->pausing});
        return 0;
    }
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case kPostedMessage:
    case kSentMessage:
        probe->seen.push_back({message, probe->pausing});
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A visible, focused top-level window of the test's own class, with nothing left to paint.
HWND createProbeWindow(Probe& probe) {
    static const ATOM atom = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = probeProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KestrelPauseProbe";
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
        return RegisterClassW(&windowClass);
    }();
    REQUIRE(atom != 0);
    HWND window =
        CreateWindowExW(0, L"KestrelPauseProbe", L"pause probe", WS_OVERLAPPEDWINDOW, 100, 100, 320,
                        240, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    REQUIRE(window != nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&probe));
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    SetFocus(window);
    UpdateWindow(window);
    probe.window = window;
    return window;
}

// Handles whatever is queued; with a wanted message, goes on until it has been handled outside a
// pause or 5 s have passed.
void pumpAfterPause(Probe& probe, std::optional<UINT> wanted) {
    const ULONGLONG giveUp = GetTickCount64() + 5000;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!wanted || probe.saw(*wanted, false) || GetTickCount64() >= giveUp)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

void typeKey(WORD key) {
    INPUT input[2]{};
    input[0].type = INPUT_KEYBOARD;
    input[0].ki.wVk = key;
    input[1] = input[0];
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

void clickInside(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    POINT centre{client.right / 2, client.bottom / 2};
    ClientToScreen(window, &centre);
    SetCursorPos(centre.x, centre.y);
    INPUT input[2]{};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1] = input[0];
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

} // namespace

TEST_CASE("a pause handles painting, timers, posted and sent messages and keeps input for after") {
    installWin32WindowSystem();
    struct Case {
        const char* name;
        std::function<void(HWND)> action; // done from a timer that fires during the pause
        UINT handled;                     // the message the action leads to
        bool duringPause;                 // handled during the pause, or only after it
    };
    std::thread sender;
    const std::vector<Case> cases = {
        {"a window invalidated is painted", [](HWND w) { InvalidateRect(w, nullptr, TRUE); },
         WM_PAINT, true},
        {"a posted message is handled", [](HWND w) { PostMessageW(w, kPostedMessage, 0, 0); },
         kPostedMessage, true},
        {"a message sent from another thread is handled",
         [&sender](HWND w) { sender = std::thread([w] { SendMessageW(w, kSentMessage, 0, 0); }); },
         kSentMessage, true},
        {"a posted key waits", [](HWND w) { PostMessageW(w, WM_KEYDOWN, 'A', 1); }, WM_KEYDOWN,
         false},
        {"a posted character waits", [](HWND w) { PostMessageW(w, WM_CHAR, 'a', 1); }, WM_CHAR,
         false},
        {"a posted click waits",
         [](HWND w) { PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10)); },
         WM_LBUTTONDOWN, false},
        {"a posted click on the frame waits",
         [](HWND w) { PostMessageW(w, WM_NCLBUTTONDOWN, HTCAPTION, 0); }, WM_NCLBUTTONDOWN, false},
        {"a key typed waits", [](HWND) { typeKey('B'); }, WM_KEYDOWN, false},
        {"a click made with the mouse waits", [](HWND w) { clickInside(w); }, WM_LBUTTONDOWN,
         false},
    };
    for (const Case& c : cases) {
        const std::string caseName = c.name;
        CAPTURE(caseName);
        Probe probe;
        HWND window = createProbeWindow(probe);
        pumpAfterPause(probe, WM_PAINT); // the first painting, before anything is looked at
        probe.seen.clear();
        probe.actionAtFirstTimer = c.action;
        SetTimer(window, kStartTimer, 10, nullptr);

        probe.pausing = true;
        windowSystem().pauses().pause(kPauseMs);
        probe.pausing = false;
        // What was handled during the pause is not waited for again.
        pumpAfterPause(probe, c.duringPause ? std::nullopt : std::optional<UINT>(c.handled));
        if (sender.joinable())
            sender.join();

        CHECK(probe.saw(WM_TIMER, true)); // the timers ran during the pause
        CHECK(probe.saw(c.handled, c.duringPause));
        CHECK_FALSE(probe.saw(c.handled, !c.duringPause));
        DestroyWindow(window);
    }
}

TEST_CASE("a WM_QUIT ends the pause and stays for the loop that owns it") {
    installWin32WindowSystem();
    PostQuitMessage(7);
    windowSystem().pauses().pause(60000);
    MSG msg;
    REQUIRE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    CHECK(msg.wParam == 7);
}
