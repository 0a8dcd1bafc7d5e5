// kestrel-sim-odbc.exe, built in the test tree only: kestrel-sim.exe whose database opens
// through the ODBC engine, with the SQLite ODBC driver standing in for the Access driver, so
// that the whole program can be driven under Wine on the ODBC path. The product itself picks
// its engine by the file's signature alone; nothing a user sets or places changes that.
#include "app/kestrel_app.h"
#include "db/scanner_store.h"
#include "db/utf8_text.h"
#include "sim/install_simulated_reader.h"
#include "standin_opener.h"
#include "win32/win32_startup.h"
#include "wine_unix_name.h"

#include <optional>
#include <string>
#include <windows.h>

namespace {

// Under Wine, connection strings reach the host's driver untranslated: it is given the Unix
// path of the file the program opens (Wine's own kernel32 export says which).
std::u16string wineUnixPath(std::u16string_view path) {
    const std::optional<std::string> unixName =
        kestrel_test::wineUnixName(std::wstring(path.begin(), path.end()));
    // Not Wine: the path is the driver's already.
    return unixName ? kestrel::fromUtf8(*unixName) : std::u16string(path);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    kestrel::ScannerStore store;
    kestrel::prepareWin32Process(store);
    kestrel::installSimulatedReader();
    store.database.setStoreOpener(kestrel::contract::odbcStandInOpener(
        kestrel::fromUtf8(KESTREL_ODBC_STANDIN_DRIVER), wineUnixPath));
    kestrel::CKestrelApp app(store);
    app.InitInstance();
    return 0;
}
