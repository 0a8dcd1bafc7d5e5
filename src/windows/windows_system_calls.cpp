// The real Win32 calls behind the Windows storage bus.
#include "windows/windows_system_calls.h"

namespace kestrel {

// Contract: each member forwards its arguments unchanged to the Win32 function of that name.
WindowsSystemCalls WindowsSystemCalls::real() {
    WindowsSystemCalls calls;
    calls.getDriveType = [](const wchar_t* rootPath) { return ::GetDriveTypeW(rootPath); };
    calls.createFile = [](const wchar_t* path, DWORD access, DWORD share,
                          SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                          HANDLE templateFile) {
        return ::CreateFileW(path, access, share, security, disposition, flags, templateFile);
    };
    calls.deviceIoControl = [](HANDLE device, DWORD code, void* input, DWORD inputSize,
                               void* output, DWORD outputSize, DWORD* bytesReturned,
                               OVERLAPPED* overlapped) {
        return ::DeviceIoControl(device, code, input, inputSize, output, outputSize, bytesReturned,
                                 overlapped);
    };
    calls.closeHandle = [](HANDLE handle) { return ::CloseHandle(handle); };
    return calls;
}

} // namespace kestrel
