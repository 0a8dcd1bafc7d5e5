// kestrel.exe: the program on real hardware (SynoAPIEx.dll loaded at the first enrolment, the
// reader probed among the drive letters), in the Win32 window system.
#include "app/kestrel_app.h"
#include "db/scanner_store.h"
#include "win32/win32_startup.h"
#include "windows/windows_services.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    kestrel::ScannerStore store;
    kestrel::prepareWin32Process(store);
    kestrel::installWindowsHardwareReader();
    kestrel::CKestrelApp app(store);
    app.InitInstance();
    return 0;
}
