#pragma once
// The module library and storage bus this process uses: the hardware ones in `kestrel`, the
// simulated ones in `kestrel-sim` and the tests. main() installs them before any window opens;
// none is installed by default.
namespace kestrel {

class ModuleLibrary;
class StorageBus;

void installReaderBackends(ModuleLibrary* library, StorageBus* bus);
ModuleLibrary& installedModuleLibrary();
StorageBus& installedStorageBus();

} // namespace kestrel
