// The entry point of every Windows test executable: doctest's runner behind wmain, because
// the Windows build links with -municode.
#include "doctest_runner.h"

int wmain(int argc, wchar_t** argv) {
    return runDoctest(argc, argv);
}
