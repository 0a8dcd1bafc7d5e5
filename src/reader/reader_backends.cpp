// The module library and storage bus this process uses (reader_backends.h).
#include "reader/reader_backends.h"

#include <cassert>

namespace kestrel {

namespace {

ModuleLibrary* installedLibrary = nullptr;
StorageBus* installedBus = nullptr;

} // namespace

// Contract: the objects must outlive their use.
void installReaderBackends(ModuleLibrary* library, StorageBus* bus) {
    installedLibrary = library;
    installedBus = bus;
}

// Contract: one was installed (the program's start-up installs the hardware or the simulated
// reader).
ModuleLibrary& installedModuleLibrary() {
    assert(installedLibrary != nullptr);
    return *installedLibrary;
}

// Contract: as for the module library.
StorageBus& installedStorageBus() {
    assert(installedBus != nullptr);
    return *installedBus;
}

} // namespace kestrel
