// kestrel-bench-delete-all: OnDeleteAllUsers, confirmed, on a main window listing USER with
// 100 and 10,000 rows (the handler only is timed: it opens the file, deletes every row, reloads
// the list and closes), against opening the same file, one DELETE FROM USER and closing. Each
// run starts from a fresh copy of the filled file, flushed to the disk first.
#include "bench_report.h"
#include "first_paint.h"
#include "quiet_services.h"
#include "stopwatch.h"
#include "user_table.h"

#include "db/scanner_store.h"
#include "linux/linux_services.h"
#include "qt/qt_window_system.h"
#include "ui/commands.h"
#include "users/main_window.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <sqlite3.h>

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// The floor opens the file with the flags the program's store uses, so that the engine's own
// locking costs the same on both sides.
constexpr int kRawOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// The goal of the ratio: deleting a big table must cost little more than the one DELETE;
// for a small one the handler's reload and its message weigh more.
double goalFor(int rows) {
    return rows >= 10000 ? 1.5 : 3.0;
}

void expectEmpty(const QString& path, const char* who) {
    if (const int left = countUsers(path); left != 0)
        fail(QStringLiteral("%1 left %2 rows").arg(who).arg(left));
}

// store: the program's store, one for the whole run as the program has one.
double deleteAllHandler(ScannerStore& store, const QString& path, int rows, AnsweringBoxes& boxes) {
    double elapsed = 0;
    CKestrelDlg window(store);
    const FirstPaint watch(
        [&window](QWidget* w) { return w == qtWindowOf(window); },
        [&](QWidget*) {
            if (window.ListGetCount(CKestrelDlg::UserList) != rows)
                fail(QStringLiteral("the main window listed %1 rows")
                         .arg(window.ListGetCount(CKestrelDlg::UserList)));
            boxes.texts.clear();
            const Stopwatch clock;
            window.sendCommand(CKestrelDlg::DeleteAllButton);
            elapsed = clock.elapsedMs();
            // The confirmation, then the reload's "no users" note.
            if (boxes.texts.size() != 2 || window.ListGetCount(CKestrelDlg::UserList) != 0)
                fail(QStringLiteral("delete-all ended with: %1").arg(boxes.texts.join('|')));
            window.EndDialog(IDCANCEL);
        });
    window.DoModal();
    expectEmpty(path, "OnDeleteAllUsers");
    return elapsed;
}

double deleteStatement(const QString& path) {
    const Stopwatch clock;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, kRawOpenFlags, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, "DELETE FROM USER", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_close(db);
    const double elapsed = clock.elapsedMs();
    expectEmpty(path, "DELETE FROM USER");
    return elapsed;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    installQtWindowSystem();
    installLinuxServices();
    const DataFolder folder;
    const QString path = folder.databasePath();
    const QString filled = folder.filePath(QStringLiteral("filled.db"));
    AnsweringBoxes boxes;
    ScannerStore store;

    printTitle("delete all: OnDeleteAllUsers confirmed vs one DELETE FROM USER");
    for (const int rows : rowCounts({100, 10000})) {
        QFile::remove(filled);
        writeUserDatabase(filled, rows);
        std::vector<double> figure, floor;
        const auto measure = [&](bool program) {
            copyDatabase(filled, path);
            return program ? deleteAllHandler(store, path, rows, boxes) : deleteStatement(path);
        };
        measure(true); // warms up, not counted
        measure(false);
        const int runs = repeat([&](int run) {
            for (const bool program : {run % 2 == 0, run % 2 != 0})
                (program ? figure : floor).push_back(measure(program));
        });
        const double ratio = median(figure) / median(floor);
        const double goal = goalFor(rows);
        printRow({sizedLabel("delete all", rows), milliseconds(median(figure)),
                  milliseconds(median(floor)), times(ratio), goalText(goal), ratio <= goal, runs});
    }
    return 0;
}
