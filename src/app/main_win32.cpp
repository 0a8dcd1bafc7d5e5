// kestrel.exe: the program on real hardware (SynoAPIEx.dll loaded at the first enrolment, the
// reader probed among the drive letters), in the Win32 window system.
#include "app/kestrel_app.h"
#include "app/win32_startup.h"
#include "windows/windows_services.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    kestrel::prepareWin32Process();
    kestrel::installWindowsHardwareReader();
    kestrel::CKestrelApp app;
    app.InitInstance();
    return 0;
}
