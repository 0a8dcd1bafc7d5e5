#include "win32/win32_window_system.h"

#include "ui/cdialog.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"
#include "ui/window_system.h"
#include "win32/win32_dialog_host.h"

#include <string>

namespace kestrel {

namespace {

std::wstring wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

HWND ownerWindow(const CDialog* owner) {
    HWND window = owner ? win32WindowOf(*owner) : nullptr;
    return window ? window : Win32DialogHost::activeDialogWindow();
}

// Framework box: the application title as caption, OK, the warning icon (or the stop icon
// from the handler dispatch). Window box: the handler's caption, no icon, OK or OK and
// Cancel; only OK confirms.
class Win32MessageService final : public MessageService {
  public:
    void frameworkBox(const CDialog* owner, std::u16string_view text, BoxIcon icon) override {
        const UINT type = MB_OK | (icon == BoxIcon::Stop ? MB_ICONHAND : MB_ICONEXCLAMATION);
        MessageBoxW(ownerWindow(owner), wide(text).c_str(), wide(applicationTitle()).c_str(), type);
    }

    int windowBox(const CDialog* owner, std::u16string_view text, std::u16string_view caption,
                  BoxButtons buttons) override {
        const UINT type = buttons == BoxButtons::OkCancel ? MB_OKCANCEL : MB_OK;
        const int answer =
            MessageBoxW(ownerWindow(owner), wide(text).c_str(), wide(caption).c_str(), type);
        return answer == IDOK ? IDOK : IDCANCEL;
    }
};

// The message numbers a pause leaves queued: keyboard, mouse (in the client and in the frame)
// and mouse hover and leave. The ranges between them are what a pause takes from the queue.
struct MessageRange {
    UINT first;
    UINT last;
};
constexpr MessageRange kTakenDuringPause[] = {
    {0, WM_NCMOUSEMOVE - 1},
    {WM_NCXBUTTONDBLCLK + 1, WM_KEYFIRST - 1},
    {WM_KEYLAST + 1, WM_MOUSEFIRST - 1},
    {WM_MOUSELAST + 1, WM_NCMOUSEHOVER - 1},
    {WM_MOUSELEAVE + 1, 0xFFFFFFFF},
};
// Sent messages, painting, timers and posted messages; the keyboard and mouse input the system
// queues stays in the queue.
constexpr UINT kPauseQueues = PM_QS_SENDMESSAGE | PM_QS_PAINT | PM_QS_POSTMESSAGE;
constexpr DWORD kPauseWakeMask = QS_SENDMESSAGE | QS_PAINT | QS_POSTMESSAGE | QS_TIMER;

// Waits while handling the thread's messages: painting, timers and everything else the windows
// need are handled, so a status text set before the pause shows during it; keyboard and mouse
// input stays queued and is handled after the pause, as by a thread that was blocked, so the
// administrator's clicks never start anything while a handler holds the thread. A WM_QUIT is
// put back for the loop that owns it.
class PumpingSleeper final : public Sleeper {
  public:
    void pause(int milliseconds) override {
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
        for (;;) {
            if (!handleWaitingMessages())
                return;
            const ULONGLONG now = GetTickCount64();
            if (now >= end)
                return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now),
                                      kPauseWakeMask);
        }
    }

  private:
    // Contract: false when a WM_QUIT came (it is posted again).
    static bool handleWaitingMessages() {
        bool handled = true;
        while (handled) {
            handled = false;
            for (const MessageRange& range : kTakenDuringPause) {
                MSG msg;
                if (!PeekMessageW(&msg, nullptr, range.first, range.last, PM_REMOVE | kPauseQueues))
                    continue;
                if (msg.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    return false;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
                handled = true;
            }
        }
        return true;
    }
};

class Win32WindowSystem final : public WindowSystem {
  public:
    std::unique_ptr<DialogHost> createHost(CDialog& owner, const DialogTemplate& tmpl) override {
        return std::make_unique<Win32DialogHost>(owner, tmpl);
    }
    MessageService& messageBoxes() override { return boxes_; }
    Sleeper& pauses() override { return sleeper_; }

    // The executable's file name without its folder and extension.
    std::u16string applicationTitle() override {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length =
                GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
            if (length < path.size()) {
                path.resize(length);
                break;
            }
            path.resize(path.size() * 2);
        }
        const std::size_t slash = path.find_last_of(L"\\/");
        std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
        const std::size_t dot = name.find_last_of(L'.');
        if (dot != std::wstring::npos && dot > 0)
            name.resize(dot);
        return std::u16string(name.begin(), name.end());
    }

  private:
    Win32MessageService boxes_;
    PumpingSleeper sleeper_;
};

} // namespace

void installWin32WindowSystem() {
    static Win32WindowSystem system;
    setWindowSystem(&system);
}

HWND win32WindowOf(const CDialog& dialog) {
    auto* host = dynamic_cast<Win32DialogHost*>(dialog.host());
    return host ? host->window() : nullptr;
}

} // namespace kestrel
