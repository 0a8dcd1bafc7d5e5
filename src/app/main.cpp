// kestrel: the program on real hardware (the module library loaded at first use, the reader
// probed through the Linux SCSI pass-through), in the Qt window system.
#include "app/kestrel_app.h"
#include "db/scanner_store.h"
#include "linux/hardware_reader.h"
#include "linux/linux_services.h"
#include "qt/qt_window_system.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestrel::installQtWindowSystem();
    kestrel::installLinuxServices();
    kestrel::installHardwareReader();
    kestrel::ScannerStore store;
    kestrel::CKestrelApp app(store);
    app.InitInstance();
    return 0;
}
