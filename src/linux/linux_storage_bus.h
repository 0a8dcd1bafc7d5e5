#pragma once
// The storage bus on Linux: block devices listed from sysfs, opened under /dev, and SCSI
// commands sent with the SG_IO ioctl.
#include "linux/linux_system_calls.h"
#include "reader/storage_bus.h"
#include <filesystem>

namespace kestrel {

class LinuxStorageBus final : public StorageBus {
  public:
    // sysBlock lists the block devices, deviceDir holds their nodes; both replaceable for tests.
    explicit LinuxStorageBus(std::filesystem::path sysBlock = "/sys/block",
                             std::filesystem::path deviceDir = "/dev",
                             LinuxSystemCalls calls = LinuxSystemCalls::real());

    std::vector<StorageDevice> candidates() override;
    int open(const std::string& deviceName) override;
    void sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                     std::size_t replyLength, std::chrono::milliseconds timeout) override;
    void close(int handle) override;

  private:
    StorageDeviceType typeOf(const std::string& name) const;

    std::filesystem::path sysBlock_;
    std::filesystem::path deviceDir_;
    LinuxSystemCalls calls_;
};

} // namespace kestrel
