// kestrel-probe: runs the presence probe on this machine's storage devices, as the program does
// before an enrolment, and says what it found: the node the reader answered on, or the text of
// the no-reader box (with the nodes the user may not use). Linux only. Exit status 0 when the
// reader was found, 1 when not, 2 on wrong use.
#include "db/utf8_text.h"
#include "linux/linux_storage_bus.h"
#include "reader/presence_probe.h"
#include "reader/reader_missing_text.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr,
                     "usage: %s\n(finds the fingerprint reader among the removable and "
                     "optical drives; takes no arguments)\n",
                     argv[0]);
        return 2;
    }
    kestrel::LinuxStorageBus bus;
    const int handle = kestrel::FindReaderDrive(bus);
    if (handle == kestrel::StorageBus::kInvalidHandle) {
        std::printf("%s\n", kestrel::toUtf8(kestrel::readerMissingText(bus.refusals())).c_str());
        return 1;
    }
    std::printf("%s\n", bus.nodeOf(handle).c_str());
    bus.close(handle);
    return 0;
}
