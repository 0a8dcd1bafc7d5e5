#include "win32/win32_startup.h"

#include "db/scanner_store.h"
#include "odbc/odbc_store.h"
#include "win32/win32_window_system.h"
#include "windows/windows_services.h"

#include <commctrl.h>
#include <ole2.h>

namespace kestrel {

void prepareWin32Process(ScannerStore& store) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls; // 8
    controls.dwICC = 0xFF;             // all the classic common-control classes
    InitCommonControlsEx(&controls);
    // Start-up goes on whether OLE could be initialised or not.
    (void)OleInitialize(nullptr);
    installWin32WindowSystem();
    installWindowsServices();
    // The scanner's own Jet file opens through the system's Access driver; SQLite files as
    // everywhere. The file's signature decides, never its name.
    store.database.setStoreOpener(openStoreWithOdbc);
}

} // namespace kestrel
