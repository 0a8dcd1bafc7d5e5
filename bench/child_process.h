#pragma once
// Runs a program as a child process and measures it from outside: wall-clock time from just
// before the fork to the end of the wait, and the child's peak resident set (wait4's
// ru_maxrss), which counts only that child.
#include <string>

namespace kestrel::bench {

struct ChildRun {
    bool ok = false;         // exited normally with status 0
    double milliseconds = 0; // fork to reaped
    double peakKib = 0;      // ru_maxrss
    std::string failure;     // why not ok
};

// Runs program without arguments, its output discarded. A child still running after
// timeoutSeconds is ended by its own alarm, so a hang cannot stall the benchmark.
ChildRun runChild(const std::string& program, unsigned timeoutSeconds = 60);

// The folder holding the running executable (from /proc/self/exe).
std::string executableFolder();

} // namespace kestrel::bench
