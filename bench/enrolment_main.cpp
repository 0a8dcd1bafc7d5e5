// kestrel-bench-enrolment: CaptureTemplate with the simulator's cooperative script, its pauses
// recorded instead of waited. The figure is the measured time plus the recorded pauses (what
// an enrolment takes when the pauses are served), the floor the recorded pauses alone; the
// difference is the program's own overhead. Two windows: the real main window, its pauses
// going to a recording sleeper, and a window that only records.
#include "bench_report.h"
#include "first_paint.h"
#include "quiet_services.h"
#include "stopwatch.h"
#include "user_table.h"

#include "db/scanner_store.h"
#include "db/template_text.h"
#include "linux/linux_services.h"
#include "qt/qt_text.h"
#include "qt/qt_window_system.h"
#include "reader/capture_template.h"
#include "sim/install_simulated_reader.h"
#include "ui/commands.h"
#include "users/main_window.h"

#include <QApplication>
#include <QDialog>
#include <cstdio>
#include <cstring>

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// An enrolment window that keeps nothing but the sum of its pauses.
class RecordingWindow final : public EnrolmentWindow {
  public:
    int pausedMs = 0;
    void setStatusText(std::u16string_view) override {}
    void showReaderMessage(std::u16string_view text, std::u16string_view) override {
        fail(QStringLiteral("unexpected reader message: %1").arg(toQString(text)));
    }
    void pause(int milliseconds) override { pausedMs += milliseconds; }
};

struct Enrolment {
    double measuredMs = 0;
    int pausedMs = 0;
};

// One enrolment with a fresh simulator (its first template, seed 1); checks the template.
Enrolment enrol(EnrolmentWindow& window, const std::function<int()>& paused) {
    const SimulatedReader& reader = installSimulatedReader(SimScript{});
    TemplateBytes area{};
    const int before = paused();
    ModuleState module;
    const Stopwatch clock;
    const int result = CaptureTemplate(window, module, area.data());
    const double measured = clock.elapsedMs();
    const SimTemplate expected = reader.module.expectedTemplate(0);
    if (result != 1 || std::memcmp(area.data(), expected.data(), area.size()) != 0)
        fail(QStringLiteral("the enrolment did not give the simulator's template"));
    return {measured, paused() - before};
}

// Three decimals even for seconds: the difference is a few microseconds.
std::string precise(const char* format, double ms) {
    char text[40];
    std::snprintf(text, sizeof text, format, ms);
    return text;
}

void report(const std::string& name, const std::vector<Enrolment>& runs) {
    std::vector<double> figure, floor, overhead;
    for (const Enrolment& run : runs) {
        figure.push_back(run.measuredMs + run.pausedMs);
        floor.push_back(run.pausedMs);
        overhead.push_back(run.measuredMs);
    }
    const double extra = median(overhead);
    printRow({name, precise("%.3f ms", median(figure)), precise("%.3f ms", median(floor)),
              precise("+%.3f ms", extra), "overhead < 5 ms", extra < 5.0,
              static_cast<int>(runs.size())});
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    installQtWindowSystem();
    installLinuxServices();
    const DataFolder folder;
    writeUserDatabase(folder.databasePath(), 3);
    AnsweringBoxes boxes;
    RecordingPauses pauses;
    printTitle("enrolment: CaptureTemplate, cooperative simulator, pauses recorded");

    std::vector<Enrolment> inMainWindow;
    ScannerStore store;
    CKestrelDlg window(store);
    const FirstPaint watch(
        [&window](QWidget* w) { return w == qtWindowOf(window); },
        [&](QWidget*) {
            const auto paused = [&] { return pauses.totalMilliseconds; };
            enrol(window.enrolmentView, paused); // warm-up
            repeat([&](int) { inMainWindow.push_back(enrol(window.enrolmentView, paused)); });
            window.EndDialog(IDCANCEL);
        });
    window.DoModal();
    report("enrolment, main window", inMainWindow);

    std::vector<Enrolment> recorded;
    RecordingWindow recorder;
    const auto paused = [&] { return recorder.pausedMs; };
    enrol(recorder, paused);
    repeat([&](int) { recorded.push_back(enrol(recorder, paused)); });
    report("enrolment, recording window", recorded);
    if (!boxes.texts.isEmpty())
        fail(QStringLiteral("unexpected message: %1").arg(boxes.texts.first()));
    return 0;
}
