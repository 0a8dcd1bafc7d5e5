#pragma once
// The opener of the test runs on the ODBC path: a SQLite file opens through the ODBC engine
// and the SQLite ODBC driver standing in for the Access driver (named in the tests' own
// odbcinst.ini); every other format is refused as the product refuses it. Only tests and the
// test build of the program use it: the product picks its engine by the file's signature.
#include "db/store_engine.h"

#include <functional>
#include <string>

namespace kestrel::contract {

// driverName: the stand-in's name in the odbcinst.ini. toDriverPath turns the path the program
// opens into the path the driver is given (identity when empty; under Wine, the Unix path).
StoreOpener odbcStandInOpener(std::u16string driverName,
                              std::function<std::u16string(std::u16string_view)> toDriverPath = {});

} // namespace kestrel::contract
