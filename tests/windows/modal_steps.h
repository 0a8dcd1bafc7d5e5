#pragma once
// Test steps carried out inside the modal loops of the real dialog manager (a dialog's run, a
// message box): a thread timer calls them from whichever loop is running. A dialog's run with
// steps may run further dialogs the same way, one inside another.
#include <functional>
#include <windows.h>

namespace kestrel {
class CDialog;
}

namespace kestrel_test {

// Calls step every 20 ms from the thread's message loop, whichever loop that is, until it
// returns true or giveUpMs have passed (0: never); the first call comes once a loop runs. Stops
// at the end of its life.
class RepeatedStep {
  public:
    explicit RepeatedStep(std::function<bool()> step, DWORD giveUpMs = 10000);
    ~RepeatedStep();
    RepeatedStep(const RepeatedStep&) = delete;
    RepeatedStep& operator=(const RepeatedStep&) = delete;

    // True once the step returned true.
    bool done() const { return done_; }
    // True while it is still being called.
    bool repeating() const { return timer_ != 0; }

  private:
    static void CALLBACK onTick(HWND, UINT, UINT_PTR timer, DWORD);
    void start();
    void stop();

    std::function<bool()> step_;
    DWORD giveUpMs_;
    UINT_PTR timer_ = 0;
    DWORD waited_ = 0;
    bool done_ = false;
};

// How a run with steps ends: the helper ends it with IDCANCEL once the steps return (unless they
// ended it), or the steps set off what ends it (a key, the close button) and the helper ends
// it only if it still runs 10 s later, with kGaveUpResult.
enum class Ending { AfterSteps, LeftToSteps };
inline constexpr int kGaveUpResult = 0x7AB;

struct RunOutcome {
    bool stepsRan = false;
    int result = 0; // what DoModal returned
};

// Runs dialog modally; once its window is shown, steps(window) run inside the run. A window
// that is not shown within 10 s is given up, so a test cannot hang.
RunOutcome runWithSteps(kestrel::CDialog& dialog, const std::function<void(HWND window)>& steps,
                        Ending ending = Ending::AfterSteps);

// A click on the button id of window as the button reports it: WM_COMMAND with BN_CLICKED.
void click(HWND window, int id);

} // namespace kestrel_test
