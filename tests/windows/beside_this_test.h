#pragma once
// Files the build puts beside each test program (child programs, stand-in libraries).
#include <string>
#include <windows.h>

namespace kestrel_test {

// The full path of name in the folder of the running test program.
inline std::wstring besideThisTest(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

} // namespace kestrel_test
