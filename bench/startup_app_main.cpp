// kestrel-bench-startup-app: the start-up of `kestrel` (src/app/main.cpp) as it is, plus a
// watch that quits at the first paint of the login dialog. The start-up benchmark runs it as a
// child.
#include "app/kestrel_app.h"
#include "db/scanner_store.h"
#include "first_paint.h"
#include "linux/hardware_reader.h"
#include "linux/linux_services.h"
#include "qt/qt_window_system.h"
#include "ui/dialog_template.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The window builder tags each window with its template; the login dialog is the first.
    kestrel::bench::quitAtFirstPaint([](QWidget* window) {
        return window->property("templateId").toInt() == kestrel::kLoginTemplate;
    });
    kestrel::installQtWindowSystem();
    kestrel::installLinuxServices();
    kestrel::installHardwareReader();
    kestrel::ScannerStore store;
    kestrel::CKestrelApp app(store);
    app.InitInstance();
    return 0;
}
