// The entry point of a test program written with a narrow main (the Windows build links with
// -municode, so the system calls wmain): its arguments become UTF-8, as SQLite takes paths.
#include "wide_utf8.h"

#include <string>
#include <vector>

int narrowMain(int argc, char** argv);

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(kestrel_test::wideToUtf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return narrowMain(argc, pointers.data());
}
