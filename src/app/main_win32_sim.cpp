// kestrel-sim.exe: the same program with the simulated reader, for trying it without hardware.
#include "app/kestrel_app.h"
#include "db/scanner_store.h"
#include "sim/install_simulated_reader.h"
#include "win32/win32_startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    kestrel::ScannerStore store;
    kestrel::prepareWin32Process(store);
    kestrel::installSimulatedReader();
    kestrel::CKestrelApp app(store);
    app.InitInstance();
    return 0;
}
