// kestrel-bench-startup: the whole process of the program until its login dialog is first
// painted, then quit (kestrel-bench-startup-app), against a hand-written plain Qt program
// showing the same login dialog (texts, font, icon, sizes) the same way
// (kestrel-bench-startup-floor). Each run launches both, alternating which goes first; one run
// of each before the measured ones warms the disk cache.
#include "bench_report.h"
#include "child_process.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kestrel::bench;

namespace {

// Runs program as a child; a failed run ends the benchmark with its reason.
ChildRun runOrExit(const std::string& program) {
    ChildRun run = runChild(program);
    if (!run.ok) {
        std::fprintf(stderr, "kestrel-bench-startup: %s\n", run.failure.c_str());
        std::exit(1);
    }
    return run;
}

} // namespace

int main() {
    // The children show their windows on the offscreen platform unless told otherwise.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string folder = executableFolder();
    const std::string app = folder + "/kestrel-bench-startup-app";
    const std::string floor = folder + "/kestrel-bench-startup-floor";
    runOrExit(app); // warms the disk cache for both
    runOrExit(floor);

    std::vector<double> appMs, floorMs, appKib, floorKib;
    const int runs = repeat([&](int run) {
        const bool appFirst = run % 2 == 0;
        const ChildRun first = runOrExit(appFirst ? app : floor);
        const ChildRun second = runOrExit(appFirst ? floor : app);
        const ChildRun& a = appFirst ? first : second;
        const ChildRun& f = appFirst ? second : first;
        appMs.push_back(a.milliseconds);
        floorMs.push_back(f.milliseconds);
        appKib.push_back(a.peakKib);
        floorKib.push_back(f.peakKib);
    });

    printTitle("start-up: process start to first paint of the login dialog, then quit, vs the "
               "same dialog written by hand in plain Qt");
    const double timeRatio = median(appMs) / median(floorMs);
    printRow({"start-up, time", milliseconds(median(appMs)), milliseconds(median(floorMs)),
              times(timeRatio), "<= 1.10x", timeRatio <= 1.10, runs});
    const double rssRatio = median(appKib) / median(floorKib);
    printRow({"start-up, peak RSS", mebibytes(median(appKib)), mebibytes(median(floorKib)),
              times(rssRatio), "<= 1.10x", rssRatio <= 1.10, runs});
    return 0;
}
