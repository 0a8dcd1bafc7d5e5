// doctest's runner behind wmain (doctest_runner.h): the options arrive as UTF-16 and doctest
// reads them narrow.
#define DOCTEST_CONFIG_IMPLEMENT
#include "doctest_runner.h"

#include <doctest/doctest.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

// Contract: the UTF-8 form of one command-line argument; doctest reads narrow options.
std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string result(static_cast<std::size_t>(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

} // namespace

int runDoctest(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(utf8(argv[i]));
    }
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    doctest::Context context;
    context.applyCommandLine(argc, pointers.data());
    return context.run();
}
