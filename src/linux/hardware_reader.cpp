// The hardware build's backends (hardware_reader.h).
#include "linux/hardware_reader.h"

#include "linux/dl_module_library.h"
#include "linux/linux_storage_bus.h"
#include "reader/reader_backends.h"

namespace kestrel {

// Contract: the same object at every call, built at the first; nothing is loaded before an open.
ModuleLibrary& hardwareModuleLibrary() {
    static DlModuleLibrary library;
    return library;
}

// Contract: the same object at every call, built at the first.
StorageBus& hardwareStorageBus() {
    static LinuxStorageBus bus;
    return bus;
}

// Contract: afterwards the installed backends are the hardware ones.
void installHardwareReader() {
    installReaderBackends(&hardwareModuleLibrary(), &hardwareStorageBus());
}

} // namespace kestrel
