// kestrel-bench-list-fill: the main window's start-up (its list filled from USER through the
// program's record set) until the window is first painted, against a bare dialog holding one
// QListWidget of the same size and font, filled by a raw sqlite3 loop over 用户名 and shown
// the same way. USER holds 100, 10,000 and 100,000 rows written straight into the file.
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
#include <QListWidget>
#include <sqlite3.h>

using namespace kestrel;
using namespace kestrel::bench;

namespace {

// The floor opens the file with the flags the program's store uses, so that the engine's own
// locking costs the same on both sides.
constexpr int kRawOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// What the floor copies from the main window so that it paints the same list.
struct ListLook {
    QSize windowSize;
    QRect listGeometry;
    QFont font;
};

// The goal of the ratio: the big table's fill, where the store's work shows, must come close
// to its floor; for small tables the main window's other controls weigh more.
double goalFor(int rows) {
    return rows >= 100000 ? 1.5 : 2.0;
}

void expectRows(int shown, int expected, const char* who) {
    if (shown != expected)
        fail(QStringLiteral("%1 listed %2 rows, not %3").arg(who).arg(shown).arg(expected));
}

// store: the program's store, one for the whole run as the program has one.
double mainWindowStartUp(ScannerStore& store, int rows, ListLook* look) {
    const Stopwatch clock;
    double elapsed = 0;
    CKestrelDlg window(store);
    const FirstPaint watch(
        [&window](QWidget* w) { return w == qtWindowOf(window); },
        [&](QWidget* painted) {
            elapsed = clock.elapsedMs();
            expectRows(window.ListGetCount(CKestrelDlg::UserList), rows, "the main window");
            const QListWidget* list = qtControlAs<QListWidget>(window, CKestrelDlg::UserList);
            if (list == nullptr)
                fail(QStringLiteral("the main window has no list widget"));
            *look = {painted->size(), list->geometry(), list->font()};
            window.EndDialog(IDCANCEL);
        });
    window.DoModal();
    return elapsed;
}

QStringList readNames(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, kRawOpenFlags, nullptr) !=
        SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT 用户名 FROM USER", -1, &select, nullptr);
    QStringList names;
    while (sqlite3_step(select) == SQLITE_ROW) {
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                                   sqlite3_column_bytes(select, 0));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return names;
}

double rawListStartUp(const QString& path, int rows, const ListLook& look) {
    const Stopwatch clock;
    double elapsed = 0;
    QDialog dialog;
    dialog.setFixedSize(look.windowSize);
    auto* list = new QListWidget(&dialog);
    list->setGeometry(look.listGeometry);
    list->setFont(look.font);
    list->setUniformItemSizes(true);
    list->addItems(readNames(path));
    list->setCurrentRow(0);
    const FirstPaint watch([&](QWidget* w) { return w == &dialog; },
                           [&](QWidget*) {
                               elapsed = clock.elapsedMs();
                               expectRows(list->count(), rows, "the floor");
                               dialog.done(0);
                           });
    dialog.exec();
    return elapsed;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    installQtWindowSystem();
    installLinuxServices();
    const DataFolder folder;
    const QString path = folder.databasePath();
    AnsweringBoxes boxes;
    ScannerStore store;

    printTitle("list fill: main-window start-up to first paint vs raw sqlite3 loop into a "
               "QListWidget");
    for (const int rows : rowCounts({100, 10000, 100000})) {
        QFile::remove(path);
        writeUserDatabase(path, rows);
        ListLook look;
        mainWindowStartUp(store, rows, &look); // warms the file cache, fonts and the list's look
        rawListStartUp(path, rows, look);
        std::vector<double> figure, floor;
        const int runs = repeat([&](int run) {
            if (run % 2 == 0) {
                figure.push_back(mainWindowStartUp(store, rows, &look));
                floor.push_back(rawListStartUp(path, rows, look));
            } else {
                floor.push_back(rawListStartUp(path, rows, look));
                figure.push_back(mainWindowStartUp(store, rows, &look));
            }
        });
        if (!boxes.texts.isEmpty())
            fail(QStringLiteral("unexpected message: %1").arg(boxes.texts.first()));
        const double ratio = median(figure) / median(floor);
        const double goal = goalFor(rows);
        printRow({sizedLabel("list fill", rows), milliseconds(median(figure)),
                  milliseconds(median(floor)), times(ratio), goalText(goal), ratio <= goal, runs});
    }
    return 0;
}
