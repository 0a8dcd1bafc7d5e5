#pragma once
// The UTF-8 form of a Windows wide string, for the tests' own plumbing (narrow command lines,
// SQLite's paths) where the program's text conversions are not linked in.
#include <string>
#include <windows.h>

namespace kestrel_test {

// Empty for an empty or unconvertible text.
inline std::string wideToUtf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string result(static_cast<std::size_t>(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    return result;
}

} // namespace kestrel_test
