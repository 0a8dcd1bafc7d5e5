#include "windows/windows_services.h"

#include "db/database_location.h"
#include "reader/reader_backends.h"
#include "windows/common_data_folder.h"
#include "windows/windows_module_library.h"
#include "windows/windows_storage_bus.h"

namespace kestrel {

void installWindowsServices() {
    setPlatformDataFolderLookup([] { return windowsCommonDataFolder(); });
}

// The same objects for the whole process; nothing is loaded before the first open.
void installWindowsHardwareReader() {
    static WindowsModuleLibrary library;
    static WindowsStorageBus bus;
    installReaderBackends(&library, &bus);
}

} // namespace kestrel
