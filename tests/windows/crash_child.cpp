// The child of the Windows crash test: the real main window on the Win32 window system, with the
// simulated reader and recorded message boxes and pauses, runs the crash scenario on the
// database under a data folder. Every point of its SQLite work is numbered; at the chosen one
// it stops and waits to be killed.
//
//   kestrel-crash-child.exe <data folder> <point>
//
// Point 0 runs the whole scenario and lists every point ("POINT n<TAB>kind<TAB>where"), the
// message boxes ("BOX caption|text") and anything that went otherwise than planned
// ("PROBLEM ..."), then "DONE". Point n > 0 prints "STOP n<TAB>kind<TAB>where" on reaching
// point n and blocks reading its standard input; at its end it exits 0 or 2.
// First, before the Windows headers rename its GetDlgItemText and SetDlgItemText.
#include "db/scanner_store.h"
#include "users/main_window.h"

#include "db/database_location.h"
#include "db/utf8_text.h"
#include "e2e_scenario.h"
#include "modal_steps.h"
#include "recording_services.h"
#include "sim/install_simulated_reader.h"
#include "tests/e2e/io_checkpoints.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"
#include "win32/win32_window_system.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

#undef GetDlgItemText
#undef SetDlgItemText

using namespace kestrel;
using namespace kestrel::e2e;
using kestrel::test::RecordedBox;
using kestrel_test::click;

namespace {

// What the run is doing, for the points' descriptions, and where it is to stop.
struct RunState {
    std::string phase = "before the window";
    int stopAt = 0;
};

void printLine(const char* tag, const std::string& text) {
    std::printf("%s %s\n", tag, text.c_str());
}

void addUser(RunState& state, CKestrelDlg& dialog, HWND window, const std::u16string& name) {
    state.phase = "add " + toUtf8(name);
    dialog.SetDlgItemText(CKestrelDlg::NameBox, name);
    click(window, CKestrelDlg::AddButton);
    const std::u16string status = dialog.GetDlgItemText(CKestrelDlg::StatusLine);
    if (status != u"注册成功!")
        printLine("PROBLEM",
                  "adding " + toUtf8(name) + " ended with status \"" + toUtf8(status) + "\"");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrel-crash-child <data folder> <point>\n");
        return 64;
    }
    const std::u16string folder(argv[1], argv[1] + wcslen(argv[1]));
    RunState state;
    state.stopAt = _wtoi(argv[2]);

    installWin32WindowSystem();
    setCommonDataFolderLookup([folder] { return std::optional<std::u16string>(folder); });
    installIoCheckpoints([&state](const Point& point) {
        const std::string line = std::to_string(point.number) + "\t" + pointKindName(point.kind) +
                                 "\t" + state.phase + ": " + point.what;
        if (state.stopAt == 0) {
            printLine("POINT", line);
            return;
        }
        if (point.number != state.stopAt)
            return;
        printLine("STOP", line);
        std::fflush(stdout);
        // The parent kills us here; a parent that went away closes our input.
        char byte = 0;
        DWORD got = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
        }
        std::_Exit(3);
    });
    kestrel::test::RecordingServices recorder;
    installSimulatedReader(SimScript{});

    ScannerStore store;
    CKestrelDlg dialog(store);
    state.phase = "window start-up";
    const kestrel_test::RunOutcome run = kestrel_test::runWithSteps(dialog, [&](HWND window) {
        for (const std::u16string& name : kestrel_test::kAddedBefore)
            addUser(state, dialog, window, name);
        state.phase = "delete-all";
        click(window, CKestrelDlg::DeleteAllButton);
        addUser(state, dialog, window, kestrel_test::kAddedAfter);
        state.phase = "window closing";
    });
    state.phase = "after the window";
    if (!run.stepsRan)
        printLine("PROBLEM", "the main window never showed");

    for (const RecordedBox& box : recorder.boxes)
        printLine("BOX", (box.kind == RecordedBox::Framework ? std::string("framework")
                                                             : toUtf8(box.caption)) +
                             "|" + toUtf8(box.text));
    printLine("DONE", "");
    std::fflush(stdout);
    return state.stopAt == 0 ? 0 : 2;
}
