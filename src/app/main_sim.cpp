// kestrel-sim: the same program with the simulated reader, for trying it without hardware.
#include "app/kestrel_app.h"
#include "db/scanner_store.h"
#include "linux/linux_services.h"
#include "qt/qt_window_system.h"
#include "sim/install_simulated_reader.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestrel::installQtWindowSystem();
    kestrel::installLinuxServices();
    kestrel::installSimulatedReader();
    kestrel::ScannerStore store;
    kestrel::CKestrelApp app(store);
    app.InitInstance();
    return 0;
}
