#pragma once
// The storage bus on Linux: block devices listed from sysfs, each asked through its SCSI generic
// node (its block node where it has none) with the SG_IO ioctl; it remembers why a device could
// not be asked, so that a user without the right to reach the reader can be told so.
#include "linux/linux_system_calls.h"
#include "reader/storage_bus.h"
#include <filesystem>
#include <map>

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
    std::vector<DeviceRefusal> refusals() const override;
    // The node an open handle of this bus was opened on ("/dev/sg3", or "/dev/sdb" where the
    // device has no SCSI generic node); empty for a handle it did not open or has closed.
    std::string nodeOf(int handle) const;

  private:
    StorageDeviceType typeOf(const std::string& name) const;
    std::filesystem::path scsiGenericNodeOf(const std::string& name) const;

    std::filesystem::path sysBlock_;
    std::filesystem::path deviceDir_;
    LinuxSystemCalls calls_;
    std::map<int, std::string> openNodes_; // handle -> node, so a refused command names its node
    std::vector<DeviceRefusal> refusals_;
};

} // namespace kestrel
