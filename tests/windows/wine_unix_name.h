#pragma once
// The Unix name Wine gives a Windows path, asked through Wine's own export of kernel32, for the
// test programs that hand paths to the host (a host program, the host's ODBC driver).
#include <optional>
#include <string>
#include <windows.h>

namespace kestrel_test {

// The UTF-8 Unix name of path; nullopt when not running under Wine or when Wine gives none.
inline std::optional<std::string> wineUnixName(const std::wstring& path) {
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (toUnix == nullptr)
        return std::nullopt;
    char* name = toUnix(path.c_str());
    if (name == nullptr)
        return std::nullopt;
    std::string unixName(name);
    ::HeapFree(::GetProcessHeap(), 0, name);
    return unixName;
}

} // namespace kestrel_test
