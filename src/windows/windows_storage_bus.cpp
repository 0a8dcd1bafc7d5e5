// The Windows storage bus: drive letters, volume handles and the pass-through request.
#include "windows/windows_storage_bus.h"

#include "windows/pass_through_request.h"
#include <utility>

namespace kestrel {

namespace {

// Contract: maps GetDriveTypeW's answer onto the types the probe distinguishes.
StorageDeviceType typeOf(UINT driveType) {
    switch (driveType) {
    case DRIVE_REMOVABLE:
        return StorageDeviceType::Removable;
    case DRIVE_CDROM:
        return StorageDeviceType::Optical;
    default:
        return StorageDeviceType::Other;
    }
}

// Contract: the drive names are plain ASCII ("C:"), so widening each byte is exact.
std::wstring widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

} // namespace

// Contract: stores the calls; touches no drive yet.
WindowsStorageBus::WindowsStorageBus(WindowsSystemCalls calls) : calls_(std::move(calls)) {}

WindowsStorageBus::~WindowsStorageBus() {
    for (const auto& [number, handle] : handles_) {
        calls_.closeHandle(handle);
    }
}

std::wstring WindowsStorageBus::rootPath(const std::string& deviceName) {
    // GetDriveTypeW wants the root folder itself, with its backslash.
    return widen(deviceName) + L"\\";
}

std::wstring WindowsStorageBus::devicePath(const std::string& deviceName) {
    return L"\\\\.\\" + widen(deviceName);
}

// Contract: asks the type of every letter from C to Z, in that order, each once per call.
std::vector<StorageDevice> WindowsStorageBus::candidates() {
    std::vector<StorageDevice> devices;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const std::string name{letter, ':'};
        devices.push_back({name, typeOf(calls_.getDriveType(rootPath(name).c_str()))});
    }
    return devices;
}

// Contract: opens the volume read-write, sharing reading and writing with others, only if it
// exists. Returns a handle number of this bus, or kInvalidHandle when the open fails.
int WindowsStorageBus::open(const std::string& deviceName) {
    const HANDLE handle = calls_.createFile(
        devicePath(deviceName).c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return kInvalidHandle;
    }
    const int number = nextHandle_++;
    handles_.emplace(number, handle);
    return number;
}

// Contract: one pass-through request that serves as input and output buffer at once; the
// reply arrives straight in reply. The call's own result and byte count are not reported,
// because only the reply bytes count. An unknown handle sends nothing.
void WindowsStorageBus::sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                                    std::size_t replyLength, std::chrono::milliseconds timeout) {
    const auto found = handles_.find(handle);
    if (found == handles_.end()) {
        return;
    }
    SCSI_PASS_THROUGH_DIRECT request = MakePassThroughRequest(command, reply, replyLength, timeout);
    DWORD bytesReturned = 0;
    calls_.deviceIoControl(found->second, kScsiPassThroughDirectCode, &request, sizeof request,
                           &request, sizeof request, &bytesReturned, nullptr);
}

// Contract: closes and forgets the volume handle; an unknown handle is ignored.
void WindowsStorageBus::close(int handle) {
    const auto found = handles_.find(handle);
    if (found == handles_.end()) {
        return;
    }
    calls_.closeHandle(found->second);
    handles_.erase(found);
}

} // namespace kestrel
