// kestrel: the program on real hardware (the module library loaded at first use, the reader
// probed through the Linux SCSI pass-through).
#include "app/kestrel_app.h"
#include "reader/hardware_reader.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    kestrel::installHardwareReader();
    kestrel::CKestrelApp app;
    app.InitInstance();
    return 0;
}
