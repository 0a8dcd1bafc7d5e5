// kestrel-sim.exe: the same program with the simulated reader, for trying it without hardware.
#include "app/kestrel_app.h"
#include "app/win32_startup.h"
#include "sim/install_simulated_reader.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    kestrel::prepareWin32Process();
    kestrel::installSimulatedReader();
    kestrel::CKestrelApp app;
    app.InitInstance();
    return 0;
}
