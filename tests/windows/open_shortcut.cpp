// Opens a shortcut the way Windows' shell does, for the delivery test under Wine: the shortcut
// is loaded through IShellLinkW and its item list is run (ShellExecuteExW with the list), in its
// working folder. Wine's own start command runs the shortcut's ANSI local path instead, which
// under a code page without the target's characters names no file.
//
//   kestrel-open-shortcut <shortcut.lnk>
//
// Exits 0 once the target has been started; 1 with a line on stderr when the shortcut cannot be
// loaded, has no item list or its target cannot be started.
#include <windows.h>

#include <cstdio>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

namespace {

int failWith(const char* what, long code) {
    std::fprintf(stderr, "kestrel-open-shortcut: %s (0x%08lx)\n", what, code);
    return 1;
}

// Loads the shortcut and runs its item list; COM is initialised by the caller.
int openShortcut(const wchar_t* shortcut) {
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, reinterpret_cast<void**>(&link));
    if (FAILED(result))
        return failWith("no shell link object", result);
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
        result = file->Load(shortcut, STGM_READ);
        file->Release();
    }
    PIDLIST_ABSOLUTE items = nullptr;
    wchar_t folder[MAX_PATH] = L"";
    if (SUCCEEDED(result))
        result = link->GetIDList(&items);
    if (SUCCEEDED(result))
        result = link->GetWorkingDirectory(folder, MAX_PATH);
    link->Release();
    if (FAILED(result) || items == nullptr) {
        CoTaskMemFree(items);
        return failWith("the shortcut cannot be loaded or has no item list", result);
    }

    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof run;
    run.fMask = SEE_MASK_IDLIST | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = L"open";
    run.lpIDList = items;
    run.lpDirectory = folder[0] != L'\0' ? folder : nullptr;
    run.nShow = SW_SHOWNORMAL;
    const bool started = ShellExecuteExW(&run) != FALSE;
    const DWORD error = GetLastError();
    CoTaskMemFree(items);
    return started ? 0 : failWith("the target cannot be started", static_cast<long>(error));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kestrel-open-shortcut <shortcut.lnk>\n");
        return 1;
    }
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(result))
        return failWith("COM cannot be initialised", result);
    const int status = openShortcut(argv[1]);
    CoUninitialize();
    return status;
}
