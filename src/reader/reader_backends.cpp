#include "reader/reader_backends.h"

#include "reader/hardware_reader.h"

namespace kestrel {

namespace {

// Null stands for the hardware backend, so a process that installs nothing uses the hardware.
ModuleLibrary* installedLibrary = nullptr;
StorageBus* installedBus = nullptr;

} // namespace

// Contract: the objects must outlive their use; a null pointer selects the hardware backend of
// that kind.
void installReaderBackends(ModuleLibrary* library, StorageBus* bus) {
    installedLibrary = library;
    installedBus = bus;
}

// Contract: the installed module library, else the hardware one.
ModuleLibrary& installedModuleLibrary() {
    return installedLibrary != nullptr ? *installedLibrary : hardwareModuleLibrary();
}

// Contract: the installed storage bus, else the hardware one.
StorageBus& installedStorageBus() {
    return installedBus != nullptr ? *installedBus : hardwareStorageBus();
}

} // namespace kestrel
