#pragma once
// Where the database folder starts on Windows: the common application-data folder, in its
// current location (not its default one), as the shell reports it.
#include <functional>
#include <optional>
#include <string>
#include <windows.h>

namespace kestrel {

// The shell's folder lookup, SHGetFolderPathW's signature; replaceable for tests.
using FolderPathLookup =
    std::function<HRESULT(HWND owner, int folder, HANDLE token, DWORD flags, wchar_t* path)>;

// SHGetFolderPathW itself.
FolderPathLookup realFolderPathLookup();

// The common application-data folder, looked up with no owner window, no access token and the
// folder's current location into a buffer of MAX_PATH characters; nullopt when the lookup
// gives a negative result.
std::optional<std::u16string>
windowsCommonDataFolder(const FolderPathLookup& lookup = realFolderPathLookup());

} // namespace kestrel
