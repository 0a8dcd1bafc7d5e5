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
        MessageBoxW(ownerWindow(owner), wide(text).c_str(), wide(applicationTitle()).c_str(),
                    type);
    }

    int windowBox(const CDialog* owner, std::u16string_view text, std::u16string_view caption,
                  BoxButtons buttons) override {
        const UINT type = buttons == BoxButtons::OkCancel ? MB_OKCANCEL : MB_OK;
        const int answer =
            MessageBoxW(ownerWindow(owner), wide(text).c_str(), wide(caption).c_str(), type);
        return answer == IDOK ? IDOK : IDCANCEL;
    }
};

bool isUserInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
           message == WM_NCMOUSEHOVER || message == WM_NCMOUSELEAVE;
}

/*
** Waits while pumping the thread's messages: painting, timers and everything else the windows
** need are handled, so a status text set before the pause shows during it; keyboard and mouse
** input is dropped, as the administrator's clicks must not start anything while a handler
** holds the thread. A WM_QUIT is put back for the loop that owns it.
*/
class PumpingSleeper final : public Sleeper {
  public:
    void pause(int milliseconds) override {
        const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
        for (;;) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(msg.wParam));
                    return;
                }
                if (isUserInput(msg.message))
                    continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= end)
                return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now),
                                      QS_ALLINPUT);
        }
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
            const DWORD length = GetModuleFileNameW(nullptr, path.data(),
                                                    static_cast<DWORD>(path.size()));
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
