// The common application-data folder lookup on Windows.
#include "windows/common_data_folder.h"

#include <shlobj.h>

namespace kestrel {

FolderPathLookup realFolderPathLookup() {
    return [](HWND owner, int folder, HANDLE token, DWORD flags, wchar_t* path) {
        return ::SHGetFolderPathW(owner, folder, token, flags, path);
    };
}

// Contract: the buffer is cleared first and its last unit is never overwritten, so the text
// read back always ends within it even if the lookup forgot the terminator.
std::optional<std::u16string> windowsCommonDataFolder(const FolderPathLookup& lookup) {
    wchar_t buffer[MAX_PATH + 1] = {};
    const HRESULT result =
        lookup(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer);
    if (FAILED(result)) {
        return std::nullopt;
    }
    std::u16string folder;
    for (const wchar_t* unit = buffer; *unit != L'\0'; ++unit) {
        folder.push_back(static_cast<char16_t>(*unit));
    }
    return folder;
}

} // namespace kestrel
