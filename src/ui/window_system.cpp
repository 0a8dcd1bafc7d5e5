// A window system (window_system.h).
#include "ui/window_system.h"

#include <cassert>

namespace kestrel {

namespace {
// Not owned, and nullptr until start-up installs one; sleeper() checks hasWindowSystem first, so
// pauses still work without it.
WindowSystem* installed = nullptr;
} // namespace

WindowSystem& windowSystem() {
    assert(installed != nullptr && "the program's start-up installs its window system");
    return *installed;
}

bool hasWindowSystem() {
    return installed != nullptr;
}

void setWindowSystem(WindowSystem* system) {
    installed = system;
}

} // namespace kestrel
