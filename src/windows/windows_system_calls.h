#pragma once
// The Win32 calls the Windows storage bus makes, replaceable so that a test can see every
// argument, the pass-through request included, without a drive.
#include <functional>
#include <windows.h>

namespace kestrel {

struct WindowsSystemCalls {
    std::function<UINT(const wchar_t* rootPath)> getDriveType;
    std::function<HANDLE(const wchar_t* path, DWORD access, DWORD share,
                         SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                         HANDLE templateFile)>
        createFile;
    std::function<BOOL(HANDLE device, DWORD code, void* input, DWORD inputSize, void* output,
                       DWORD outputSize, DWORD* bytesReturned, OVERLAPPED* overlapped)>
        deviceIoControl;
    std::function<BOOL(HANDLE handle)> closeHandle;

    // GetDriveTypeW, CreateFileW, DeviceIoControl and CloseHandle themselves.
    static WindowsSystemCalls real();
};

} // namespace kestrel
