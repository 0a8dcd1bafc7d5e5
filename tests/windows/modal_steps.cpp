// Test steps inside the dialog manager's modal loops (modal_steps.h), called by thread timers
// that every such loop dispatches.
#include "modal_steps.h"

#include "ui/cdialog.h"
#include "win32/win32_window_system.h"

#include <map>
#include <utility>

namespace kestrel_test {

namespace {

constexpr UINT kTickMs = 20;
constexpr ULONGLONG kGiveUpMs = 10000;

// The steps still repeating, by the id of their timer.
std::map<UINT_PTR, RepeatedStep*>& repeatingSteps() {
    static std::map<UINT_PTR, RepeatedStep*> steps;
    return steps;
}

} // namespace

RepeatedStep::RepeatedStep(std::function<bool()> step, DWORD giveUpMs)
    : step_(std::move(step)), giveUpMs_(giveUpMs) {
    start();
}

RepeatedStep::~RepeatedStep() {
    stop();
}

void RepeatedStep::start() {
    timer_ = SetTimer(nullptr, 0, kTickMs, &RepeatedStep::onTick);
    if (timer_ != 0)
        repeatingSteps()[timer_] = this;
}

void RepeatedStep::stop() {
    if (timer_ == 0)
        return;
    KillTimer(nullptr, timer_);
    repeatingSteps().erase(timer_);
    timer_ = 0;
}

void CALLBACK RepeatedStep::onTick(HWND, UINT, UINT_PTR timer, DWORD) {
    const auto found = repeatingSteps().find(timer);
    if (found == repeatingSteps().end())
        return;
    RepeatedStep& self = *found->second;
    // Stopped first: the step may run a loop of its own, which would call it again.
    self.waited_ += kTickMs;
    const bool giveUp = self.giveUpMs_ != 0 && self.waited_ >= self.giveUpMs_;
    self.stop();
    self.done_ = self.step_();
    if (!self.done_ && !giveUp) {
        self.start();
    }
}

RunOutcome runWithSteps(kestrel::CDialog& dialog, const std::function<void(HWND window)>& steps,
                        Ending ending) {
    RunOutcome outcome;
    bool stepsDone = false;
    // The dialog manager shows a dialog once its queue is first empty, after the window exists.
    RepeatedStep start([&] {
        const HWND window = kestrel::win32WindowOf(dialog);
        if (window == nullptr || !IsWindowVisible(window))
            return false;
        outcome.stepsRan = true;
        steps(window);
        stepsDone = true;
        if (ending == Ending::AfterSteps && IsWindowVisible(window))
            dialog.EndDialog(IDCANCEL);
        return true;
    });
    // Ends a run whose window never showed, or that is still going 10 s after steps that
    // were to end it.
    ULONGLONG deadline = 0;
    RepeatedStep watchdog(
        [&] {
            if (!outcome.stepsRan && start.repeating())
                return false;
            if (outcome.stepsRan && !stepsDone)
                return false; // the steps are running (perhaps a dialog of their own)
            if (deadline == 0)
                deadline = GetTickCount64() + (outcome.stepsRan ? kGiveUpMs : 0);
            if (GetTickCount64() < deadline)
                return false;
            dialog.EndDialog(kGaveUpResult);
            return true;
        },
        0);
    outcome.result = dialog.DoModal();
    return outcome;
}

void click(HWND window, int id) {
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

} // namespace kestrel_test
