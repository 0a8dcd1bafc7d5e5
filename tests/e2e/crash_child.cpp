// The child of the crash test: the real main window, headless, with the simulated reader and
// recorded message boxes and pauses, runs the crash scenario on the database under a data
// folder. Every point of its SQLite work is numbered; at the chosen one it stops and waits to
// be killed.
//
//   kestrel-e2e-crash-child <data folder> <point>
//
// Point 0 runs the whole scenario and lists every point ("POINT n<TAB>kind<TAB>where"), the
// message boxes ("BOX ...") and anything that went otherwise than planned ("PROBLEM ..."),
// then "DONE". Point n > 0 prints "STOP n<TAB>kind<TAB>where" on reaching point n and blocks
// reading its standard input; at its end it exits 0 or 2.
#include "crash_scenario.h"
#include "db/scanner_store.h"
#include "gui_support.h"
#include "io_checkpoints.h"
#include "sim/install_simulated_reader.h"
#include "users/main_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace kestrel;
using namespace kestrel::e2e;

namespace {

std::string phase = "before the window";
int stopAt = 0;

void printLine(const char* tag, const QString& text) {
    std::printf("%s %s\n", tag, text.toUtf8().constData());
}

void onPoint(const Point& point) {
    const QString line =
        QStringLiteral("%1\t%2\t%3: %4")
            .arg(point.number)
            .arg(QString::fromUtf8(pointKindName(point.kind)), QString::fromStdString(phase),
                 QString::fromStdString(point.what));
    if (stopAt == 0) {
        printLine("POINT", line);
        return;
    }
    if (point.number != stopAt)
        return;
    printLine("STOP", line);
    std::fflush(stdout);
    // The parent kills us here; a parent that went away closes our input.
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    std::_Exit(3);
}

void problem(const QString& text) {
    printLine("PROBLEM", text);
}

void click(CKestrelDlg& window, int id) {
    if (QWidget* control = qtControlOf(window, id))
        QTest::mouseClick(control, Qt::LeftButton);
    else
        problem(QStringLiteral("no control %1").arg(id));
}

void addUser(CKestrelDlg& window, const QString& name) {
    phase = "add " + name.toStdString();
    QLineEdit* nameEdit = qtControlAs<QLineEdit>(window, CKestrelDlg::NameBox);
    if (!nameEdit) {
        problem(QStringLiteral("no name box"));
        return;
    }
    nameEdit->setText(name);
    click(window, CKestrelDlg::AddButton);
    const QString status = test::qs(window.GetDlgItemText(CKestrelDlg::StatusLine));
    if (status != QStringLiteral("注册成功!"))
        problem(QStringLiteral("adding %1 ended with status \"%2\"").arg(name, status));
}

// The short form the crash test expects: no icon, no buttons.
QString boxLine(const RecordedBox& box) {
    if (box.kind == RecordedBox::Framework)
        return QStringLiteral("framework|") + box.text;
    return box.caption + QLatin1Char('|') + box.text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <data folder> <point>\n", argv[0]);
        return 64;
    }
    qputenv("XDG_DATA_DIRS", argv[1]);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        // A private runtime folder of our own, so the platform does not warn on every start.
        const QString runtime = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    stopAt = std::atoi(argv[2]);

    QApplication app(argc, argv);
    // The Qt window system and the Linux services, as the program's executables install them.
    installTestPlatform();
    installIoCheckpoints(onPoint);
    MessageRecorder boxes; // confirms every question with OK
    RecordingSleeper pauses;
    installSimulatedReader(SimScript{});

    ScannerStore store;
    CKestrelDlg window(store);
    phase = "window start-up";
    runModal(window, [&] {
        for (const QString& name : kAddedBefore)
            addUser(window, name);
        phase = "delete-all";
        click(window, CKestrelDlg::DeleteAllButton);
        addUser(window, kAddedAfter);
        phase = "window closing";
    });
    phase = "after the window";

    for (const RecordedBox& box : boxes.boxes)
        printLine("BOX", boxLine(box));
    printLine("DONE", QString());
    std::fflush(stdout);
    return stopAt == 0 ? 0 : 2;
}
