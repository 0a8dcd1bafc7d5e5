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

// Contract: the reason a system error code stands for; permission is the reason for
// ERROR_ACCESS_DENIED, which differs between a refused open and a refused command.
RefusalReason reasonFor(DWORD error, RefusalReason permission) {
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return permission;
    case ERROR_WRITE_PROTECT:
        return RefusalReason::WriteProtected;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
        return RefusalReason::Busy;
    case ERROR_NOT_READY:
        return RefusalReason::NoMedium;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
        return RefusalReason::Gone;
    default:
        return RefusalReason::IoError;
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
    for (const auto& [number, volume] : volumes_) {
        calls_.closeHandle(volume.handle);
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
// Forgets the refusals of the previous listing.
std::vector<StorageDevice> WindowsStorageBus::candidates() {
    refusals_.clear();
    std::vector<StorageDevice> devices;
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const std::string name{letter, ':'};
        devices.push_back({name, typeOf(calls_.getDriveType(rootPath(name).c_str()))});
    }
    return devices;
}

// Contract: opens the volume read-write, sharing reading and writing with others, only if it
// exists. Returns a handle number of this bus, or kInvalidHandle when the open fails, with the
// reason remembered.
int WindowsStorageBus::open(const std::string& deviceName) {
    const HANDLE handle = calls_.createFile(
        devicePath(deviceName).c_str(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError(); // before anything else may change it
        refusals_.push_back({deviceName, reasonFor(error, RefusalReason::NoReadWriteAccess)});
        return kInvalidHandle;
    }
    const int number = nextHandle_++;
    volumes_.emplace(number, OpenVolume{handle, deviceName});
    return number;
}

// Contract: one pass-through request that serves as input and output buffer at once; the
// reply arrives straight in reply. Only the reply bytes decide whether the drive is the reader,
// so the byte count is not looked at; a request the system refuses outright is remembered as a
// refusal of the drive. An unknown handle sends nothing.
void WindowsStorageBus::sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                                    std::size_t replyLength, std::chrono::milliseconds timeout) {
    const auto found = volumes_.find(handle);
    if (found == volumes_.end()) {
        return;
    }
    SCSI_PASS_THROUGH_DIRECT request = MakePassThroughRequest(command, reply, replyLength, timeout);
    DWORD bytesReturned = 0;
    if (!calls_.deviceIoControl(found->second.handle, kScsiPassThroughDirectCode, &request,
                                sizeof request, &request, sizeof request, &bytesReturned,
                                nullptr)) {
        const DWORD error = GetLastError();
        refusals_.push_back(
            {found->second.drive, reasonFor(error, RefusalReason::NoCommandAccess)});
    }
}

// Contract: closes and forgets the volume handle; an unknown handle is ignored.
void WindowsStorageBus::close(int handle) {
    const auto found = volumes_.find(handle);
    if (found == volumes_.end()) {
        return;
    }
    calls_.closeHandle(found->second.handle);
    volumes_.erase(found);
}

// Contract: the reasons remembered since the last candidates() listing, in the order tried.
std::vector<DeviceRefusal> WindowsStorageBus::refusals() const {
    return refusals_;
}

} // namespace kestrel
