#include "ui/sleeper.h"

#include <QEventLoop>
#include <QTimer>

namespace kestrel {
namespace {

// Waits in a local event loop that excludes user input: paint and timer events are still
// delivered, so a status text set before the pause is visible during it, while clicks and
// key presses wait until the handler is done, as they would behind a blocked thread.
class EventLoopSleeper final : public Sleeper {
  public:
    void pause(int milliseconds) override {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
};

EventLoopSleeper realSleeper;
Sleeper* currentSleeper = &realSleeper;

} // namespace

Sleeper& sleeper() {
    return *currentSleeper;
}

void setSleeper(Sleeper* s) {
    currentSleeper = s ? s : &realSleeper;
}

} // namespace kestrel
