// The Linux services a Kestrel executable installs at start-up (linux_services.h).
#include "linux/linux_services.h"

#include "db/database_location.h"
#include "linux/xdg_data_folder.h"

namespace kestrel {

void installLinuxServices() {
    setPlatformDataFolderLookup(xdgCommonDataFolder);
}

} // namespace kestrel
