// kestrel-bench-startup-win32.exe <program.exe> <floor.exe>: the program's start-up until its
// login window shows, against the minimal Win32 program showing the same login template
// (kestrel-bench-startup-floor.exe). Each run starts both, alternating which goes first, and
// measures from just before CreateProcessW until a visible top-level window of the new process
// exists; the process is then ended. One start of each before the measured ones warms the
// caches. Every start counts: one that shows no window (the process ends first, or none comes
// within 60 s) ends the benchmark with a failure naming the start and the process's exit code.
#include "bench_report.h"
#include "stopwatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

using namespace kestrel::bench;

namespace {

constexpr ULONGLONG kNoWindowAfterMs = 60000;

struct WindowSearch {
    DWORD processId;
    bool found = false;
};

BOOL CALLBACK matchVisibleWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.processId || !IsWindowVisible(window))
        return TRUE;
    search.found = true;
    return FALSE;
}

std::string narrow(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Milliseconds from the start of program to its first visible top-level window; a start that
// shows none ends the benchmark.
double timeToWindow(const std::wstring& program, int start) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const Stopwatch watch;
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        std::fprintf(stderr, "start %d of %s: CreateProcessW failed (error %lu)\n", start,
                     narrow(program).c_str(), GetLastError());
        std::exit(1);
    }
    CloseHandle(info.hThread);
    WindowSearch search{info.dwProcessId};
    double shownAt = 0;
    const ULONGLONG giveUp = GetTickCount64() + kNoWindowAfterMs;
    for (;;) {
        EnumWindows(matchVisibleWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            shownAt = watch.elapsedMs();
            break;
        }
        DWORD exitCode = STILL_ACTIVE;
        const bool ended = WaitForSingleObject(info.hProcess, 1) == WAIT_OBJECT_0;
        if (ended || GetTickCount64() >= giveUp) {
            GetExitCodeProcess(info.hProcess, &exitCode);
            std::fprintf(stderr,
                         "start %d of %s showed no window: %s (exit code %lu); the run fails\n",
                         start, narrow(program).c_str(),
                         ended ? "the process ended first" : "none within 60 s", exitCode);
            TerminateProcess(info.hProcess, 1);
            std::exit(1);
        }
    }
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    return shownAt;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrel-bench-startup-win32 <program.exe> <floor.exe>\n");
        return 64;
    }
    const std::wstring program = argv[1];
    const std::wstring floor = argv[2];
    int start = 0;
    timeToWindow(program, ++start); // warms the caches for both
    timeToWindow(floor, ++start);

    std::vector<double> programMs, floorMs;
    const int runs = repeat(
        [&](int run) {
            const bool programFirst = run % 2 == 0;
            const double first = timeToWindow(programFirst ? program : floor, ++start);
            const double second = timeToWindow(programFirst ? floor : program, ++start);
            programMs.push_back(programFirst ? first : second);
            floorMs.push_back(programFirst ? second : first);
        },
        0);

    printTitle("start-up under Wine: process start to the login window shown, vs a minimal "
               "Win32 program showing the same login template");
    const double ratio = median(programMs) / median(floorMs);
    printRow({"start-up (Windows), time", milliseconds(median(programMs)),
              milliseconds(median(floorMs)), times(ratio), "<= 1.10x", ratio <= 1.10, runs});
    std::printf("every start showed its window: %d starts\n", start);
    return 0;
}
