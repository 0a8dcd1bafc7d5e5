// kestrel-bench-startup-floor: a bare Qt Widgets program that shows one empty dialog modally
// and quits at its first paint, watched the same way as kestrel-bench-startup-app.
#include "first_paint.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestrel::bench::quitAtFirstPaint(
        [](QWidget* window) { return qobject_cast<QDialog*>(window) != nullptr; });
    QDialog dialog;
    dialog.exec();
    return 0;
}
