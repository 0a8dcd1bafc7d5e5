// Fixed pauses (1000 ms, 100 ms) go through one replaceable sleeper (sleeper.h).
#include "ui/sleeper.h"

#include "ui/window_system.h"

#include <chrono>
#include <thread>

namespace kestrel {
namespace {

// Without a window system there is no window to keep painted: the thread simply waits.
class ThreadSleeper final : public Sleeper {
  public:
    void pause(int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

Sleeper* installedSleeper = nullptr;

} // namespace

Sleeper& sleeper() {
    if (installedSleeper)
        return *installedSleeper;
    if (hasWindowSystem())
        return windowSystem().pauses();
    static ThreadSleeper plain;
    return plain;
}

void setSleeper(Sleeper* s) {
    installedSleeper = s;
}

} // namespace kestrel
