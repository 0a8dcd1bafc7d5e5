// The Jet suite's entry point: the suite runs only where Windows' own Access driver is
// installed (findAccessDriver). Anywhere else, Wine included, it says why and exits with the
// code CTest reports as skipped: it never passes without having run.
#include "doctest_runner.h"

#include "db/store_engine.h"
#include "odbc/odbc_store.h"

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    if (!kestrel::findAccessDriver(kestrel::FileFormat::Jet4)) {
        std::puts("SKIPPED: no ODBC driver for Jet (.mdb) files is installed; the Jet suite needs "
                  "the Access driver of a real Windows (32-bit), which Wine does not have");
        return KESTREL_JET_SKIPPED;
    }
    return runDoctest(argc, argv);
}
