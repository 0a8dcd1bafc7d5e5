#include "linux/linux_storage_bus.h"

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <scsi/sg.h>
#include <system_error>
#include <utility>

namespace kestrel {

// Contract: stores the paths and calls; touches nothing yet.
LinuxStorageBus::LinuxStorageBus(std::filesystem::path sysBlock, std::filesystem::path deviceDir,
                                 LinuxSystemCalls calls)
    : sysBlock_(std::move(sysBlock)), deviceDir_(std::move(deviceDir)), calls_(std::move(calls)) {}

// Contract: every entry of the sysfs block folder, sorted by name so the order is fixed; an
// unreadable folder gives no candidates.
std::vector<StorageDevice> LinuxStorageBus::candidates() {
    std::vector<StorageDevice> devices;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sysBlock_, error)) {
        std::string name = entry.path().filename().string();
        devices.push_back({name, typeOf(name)});
    }
    std::sort(devices.begin(), devices.end(),
              [](const StorageDevice& a, const StorageDevice& b) { return a.name < b.name; });
    return devices;
}

// Contract: sd* with a removable flag of 1 is removable, sr* optical, anything else other.
StorageDeviceType LinuxStorageBus::typeOf(const std::string& name) const {
    if (name.starts_with("sr")) {
        return StorageDeviceType::Optical;
    }
    if (name.starts_with("sd")) {
        std::ifstream flag(sysBlock_ / name / "removable");
        int removable = 0;
        if (flag >> removable && removable == 1) {
            return StorageDeviceType::Removable;
        }
    }
    return StorageDeviceType::Other;
}

// Contract: opens /dev/<name> read-write without exclusive access; O_NONBLOCK so that an
// optical drive without a medium still opens. Returns the descriptor or kInvalidHandle.
int LinuxStorageBus::open(const std::string& deviceName) {
    const std::string path = (deviceDir_ / deviceName).string();
    const int fd = calls_.open(path.c_str(), O_RDWR | O_NONBLOCK);
    return fd < 0 ? kInvalidHandle : fd;
}

// Contract: one SG_IO request reading from the device straight into reply; no sense data is
// asked for, and the ioctl's result is not reported because only the reply bytes count.
void LinuxStorageBus::sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                                  std::size_t replyLength, std::chrono::milliseconds timeout) {
    ScsiCommand cdb = command; // sg_io_hdr takes a non-const pointer
    sg_io_hdr_t request{};
    request.interface_id = 'S';
    request.dxfer_direction = SG_DXFER_FROM_DEV;
    request.cmd_len = static_cast<unsigned char>(cdb.size());
    request.mx_sb_len = 0;
    request.dxfer_len = static_cast<unsigned int>(replyLength);
    request.dxferp = reply;
    request.cmdp = cdb.data();
    request.sbp = nullptr;
    request.timeout = static_cast<unsigned int>(timeout.count()); // SG_IO counts milliseconds
    calls_.ioctl(handle, SG_IO, &request);
}

// Contract: closes the descriptor; a failure to close changes nothing for the caller.
void LinuxStorageBus::close(int handle) {
    calls_.close(handle);
}

} // namespace kestrel
