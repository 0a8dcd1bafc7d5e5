// Test steps inside a dialog's modal run (modal_steps.h), started by a thread timer that the
// dialog manager's own message loop dispatches.
#include "modal_steps.h"

#include "ui/cdialog.h"
#include "win32/win32_window_system.h"

#include <map>

namespace kestrel_test {

namespace {

struct PendingRun {
    kestrel::CDialog* dialog;
    const std::function<void(HWND)>* steps;
    DWORD waited = 0;
    bool ran = false;
};

// The runs waiting for their window, by the id of the timer that watches each.
std::map<UINT_PTR, PendingRun*>& pendingRuns() {
    static std::map<UINT_PTR, PendingRun*> runs;
    return runs;
}

constexpr UINT kTickMs = 20;
constexpr DWORD kGiveUpMs = 10000;

void CALLBACK onTick(HWND, UINT, UINT_PTR timer, DWORD) {
    const auto found = pendingRuns().find(timer);
    if (found == pendingRuns().end())
        return;
    PendingRun& run = *found->second;
    // The dialog manager shows a dialog once its queue is first empty, after the window exists.
    HWND window = kestrel::win32WindowOf(*run.dialog);
    if (window != nullptr && !IsWindowVisible(window))
        window = nullptr;
    if (window == nullptr && (run.waited += kTickMs) < kGiveUpMs)
        return;
    KillTimer(nullptr, timer);
    pendingRuns().erase(found);
    if (window != nullptr) {
        run.ran = true;
        (*run.steps)(window);
    }
    if (window == nullptr || IsWindowVisible(window))
        run.dialog->EndDialog(IDCANCEL);
}

} // namespace

bool runWithSteps(kestrel::CDialog& dialog, const std::function<void(HWND window)>& steps) {
    PendingRun run{&dialog, &steps};
    const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, onTick);
    if (timer == 0)
        return false;
    pendingRuns()[timer] = &run;
    dialog.DoModal();
    if (pendingRuns().erase(timer) > 0)
        KillTimer(nullptr, timer);
    return run.ran;
}

} // namespace kestrel_test
