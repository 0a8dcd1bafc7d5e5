// The contract suite against Windows' Access driver on fresh Jet4 files with the scanner's
// database password, opened by the product's own opener; jet_main.cpp runs it only where that
// driver is installed.
#include "contract_engine.h"
#include "odbc_file_connection.h"

#include "db/connect_text.h"
#include "db/scanner_store.h"
#include "odbc/odbc_store.h"

#include <stdexcept>
#include <windows.h>

namespace kestrel::contract {

namespace {

std::u16string temporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    if (::GetTempPathW(MAX_PATH, folder) == 0)
        throw std::runtime_error("no temporary folder");
    return std::u16string(reinterpret_cast<const char16_t*>(folder)) + u"kestrel-jet-suite";
}

std::u16string accessDriverName() {
    const std::optional<OdbcDriver> driver = findAccessDriver(FileFormat::Jet4);
    if (!driver)
        throw std::runtime_error("no Access driver for Jet4 files");
    return driver->name;
}

} // namespace

const ContractEngine& contractEngine() {
    static const ContractEngine engine = [] {
        const std::u16string driver = accessDriverName();
        // The suite's files carry the password of the program's own connect text.
        const std::u16string password = parseConnectText(kConnectText).password;
        return ContractEngine{.name = "jet",
                              .opener = openStoreWithOdbc,
                              .makeFixture =
                                  [driver, password](const std::u16string& path) {
                                      createJetFile(driver, path, password);
                                  },
                              .connect =
                                  [driver, password](const std::u16string& path) {
                                      return connectOdbcFile(driver,
                                                             u"DBQ=" + path + u";PWD=" + password);
                                  },
                              .folder = temporaryFolder(),
                              .rechecksRows = true,
                              .refuseDeleteOf = {}};
    }();
    return engine;
}

} // namespace kestrel::contract
