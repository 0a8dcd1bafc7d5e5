#pragma once
// The hardware build's backends: the vendor module library loaded by name and the Linux
// storage bus, one of each for the process.
namespace kestrel {

class ModuleLibrary;
class StorageBus;

// The process's hardware module library (DlModuleLibrary with the default name).
ModuleLibrary& hardwareModuleLibrary();
// The process's Linux storage bus on the real sysfs and /dev.
StorageBus& hardwareStorageBus();
// Installs both (installReaderBackends).
void installHardwareReader();

} // namespace kestrel
