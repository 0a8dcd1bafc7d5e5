// Concurrent use under Wine: while a second process standing in for the scanner's software
// inserts, updates and deletes USER rows of its own and rewrites the Switch row on the same
// file, holding its locks for short times, the administrator adds users in the real Win32 main
// window (simulated reader, recorded pauses). Afterwards every row of the other process and
// every user the window added stands as it was written, and the administrator saw no box:
// no busy error, no database error.

// First, before the Windows headers rename its GetDlgItemText and SetDlgItemText.
#include "users/main_window.h"

#include "beside_this_test.h"
#include "child_process.h"
#include "db/database_location.h"
#include "modal_steps.h"
#include "recording_services.h"
#include "scanner_file.h"
#include "sim/install_simulated_reader.h"
#include "ui/message_service.h"
#include "ui/sleeper.h"
#include "win32/win32_window_system.h"

#include <doctest/doctest.h>
#include <map>
#include <string>
#include <vector>
#include <windows.h>

#undef GetDlgItemText
#undef SetDlgItemText

using namespace kestrel;
using namespace kestrel_test;
using kestrel::test::RecordedBox;
using kestrel::test::RecordingServices;

namespace {

// How long the other process works; the administrator keeps adding until it has finished, or
// has added so many users that, with the other process's 15 at most and the 5 of before, the
// table stays under the program's limit of 100.
constexpr int kWriterMs = 5000;
constexpr int kMostRounds = 60;

// What the other process reported at its end.
struct WriterReport {
    std::map<long long, UserRow> rows;
    std::vector<std::u16string> deleted;
    std::string stats;
    bool done = false;
    std::vector<std::string> errors;
};

void readReportLine(WriterReport& report, const std::string& line) {
    const std::string rest = line.substr(line.find(' ') + 1);
    if (line.rfind("ROW ", 0) == 0) {
        const std::size_t tab1 = rest.find('\t');
        const std::size_t tab2 = rest.find('\t', tab1 + 1);
        report.rows[std::stoll(rest.substr(0, tab1))] =
            UserRow{utf16(rest.substr(tab1 + 1, tab2 - tab1 - 1)), utf16(rest.substr(tab2 + 1))};
    } else if (line.rfind("DELETED ", 0) == 0) {
        report.deleted.push_back(utf16(rest));
    } else if (line.rfind("STATS ", 0) == 0) {
        report.stats = rest;
    } else if (line == "DONE") {
        report.done = true;
    } else if (line.rfind("ERROR", 0) == 0) {
        report.errors.push_back(line);
    }
}

} // namespace

TEST_CASE("the window adds users while the scanner's software writes the same file") {
    installWin32WindowSystem();
    ScannerFile file;
    RecordingServices recorder;
    SimulatedReader& reader = installSimulatedReader(SimScript{});

    ChildProcess writer(
        besideThisTest(L"kestrel-scanner-writer.exe"),
        {std::wstring(file.path().begin(), file.path().end()), std::to_wstring(kWriterMs), L"6"});
    REQUIRE(writer.ok());
    std::string line;
    REQUIRE(writer.readLine(line));
    REQUIRE(line == "READY");

    std::vector<UserRow> added;
    std::vector<std::string> problems; // what went otherwise than planned, and where
    CKestrelDlg window(file.store());
    const RunOutcome run = runWithSteps(window, [&](HWND w) {
        for (int round = 0; round < kMostRounds && problems.empty(); ++round) {
            if (!writer.running() && round >= 5)
                break;
            const std::u16string name = u"管理员添加" + utf16(std::to_string(round));
            window.SetDlgItemText(CKestrelDlg::NameBox, name);
            click(w, CKestrelDlg::AddButton);
            const std::u16string status = window.GetDlgItemText(CKestrelDlg::StatusLine);
            for (const RecordedBox& box : recorder.boxes)
                problems.push_back("round " + std::to_string(round) + " showed " + utf8(box.text));
            recorder.boxes.clear();
            if (status != u"注册成功!")
                problems.push_back("round " + std::to_string(round) + " ended with " +
                                   utf8(status));
            else
                added.push_back(enrolled(name, reader.module.uploads() - 1));
        }
    });
    CHECK(run.stepsRan);

    WriterReport report;
    while (writer.readLine(line))
        readReportLine(report, line);
    CHECK(writer.wait() == 0);
    CHECK(report.errors.empty());
    CHECK(report.done);
    MESSAGE("the other process: " << report.stats << "; the administrator added " << added.size()
                                  << " users");

    CHECK(file.rows("PRAGMA integrity_check") == std::vector<std::vector<std::string>>{{"ok"}});
    std::map<long long, UserRow> stored;
    std::map<std::u16string, UserRow> byName;
    for (const auto& row : file.rows("SELECT rowid, 用户名, 指纹信息 FROM USER ORDER BY rowid")) {
        const UserRow user{utf16(row[1]), utf16(row[2])};
        stored[std::stoll(row[0])] = user;
        byName[user.name] = user;
    }
    CHECK(byName.size() == stored.size()); // no name twice
    // Every row the other process wrote and did not delete, unchanged, at its rowid.
    for (const auto& [rowid, row] : report.rows) {
        CAPTURE(rowid);
        REQUIRE(stored.count(rowid) == 1);
        CHECK(stored[rowid] == row);
    }
    for (const std::u16string& name : report.deleted)
        CHECK(byName.count(name) == 0);
    // The users stored beforehand and every user the window added, unchanged; nothing else.
    std::vector<UserRow> expectedOthers = originalUsers();
    expectedOthers.insert(expectedOthers.end(), added.begin(), added.end());
    for (const UserRow& row : expectedOthers) {
        const std::string name = utf8(row.name);
        CAPTURE(name);
        REQUIRE(byName.count(row.name) == 1);
        CHECK(byName[row.name] == row);
    }
    CHECK(stored.size() == report.rows.size() + expectedOthers.size());
    CHECK(added.size() >= 5);
    // Checked last, so that a wrong box does not hide the state of the table.
    for (const std::string& problem : problems)
        FAIL_CHECK(problem);
}
