// doctest's runner behind wmain (doctest_runner.h): the options arrive as UTF-16 and doctest
// reads them narrow.
#define DOCTEST_CONFIG_IMPLEMENT
#include "doctest_runner.h"
#include "wide_utf8.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>

int runDoctest(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(kestrel_test::wideToUtf8(argv[i]));
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    doctest::Context context;
    context.applyCommandLine(argc, pointers.data());
    return context.run();
}
