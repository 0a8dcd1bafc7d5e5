#pragma once
// A check for the main window's handler tests that need no other window: the main window ran
// alone and is closed, no other dialog was opened along the way.
#include "doctest_values.h"
#include "fake_window_system.h"
#include "ui/dialog_template.h"

#include <doctest/doctest.h>
#include <vector>

namespace kestrel::test {

inline void checkOnlyTheMainWindowRan(const FakeWindowSystem& system) {
    CHECK(system.current() == nullptr);
    CHECK(system.runs == std::vector<int>{kMainTemplate});
}

} // namespace kestrel::test
