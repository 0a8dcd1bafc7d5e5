#pragma once
// The storage bus on Windows: drive letters C to Z typed by GetDriveTypeW, volumes opened as
// \\.\X:, and SCSI commands sent with IOCTL_SCSI_PASS_THROUGH_DIRECT. It remembers why a drive
// could not be asked, so that a user without the right to reach the reader can be told so.
#include "reader/storage_bus.h"
#include "windows/windows_system_calls.h"
#include <map>
#include <string>

namespace kestrel {

class WindowsStorageBus final : public StorageBus {
  public:
    explicit WindowsStorageBus(WindowsSystemCalls calls = WindowsSystemCalls::real());
    // Closes every handle still open.
    ~WindowsStorageBus() override;
    WindowsStorageBus(const WindowsStorageBus&) = delete;
    WindowsStorageBus& operator=(const WindowsStorageBus&) = delete;

    // The 24 drives "C:" to "Z:" in letter order; A and B are never candidates.
    std::vector<StorageDevice> candidates() override;
    // deviceName is one of the candidates' names.
    int open(const std::string& deviceName) override;
    void sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                     std::size_t replyLength, std::chrono::milliseconds timeout) override;
    void close(int handle) override;
    // Each refusal names the drive ("E:").
    std::vector<DeviceRefusal> refusals() const override;

    // The texts the bus gives the system for a drive name such as "D:": the root folder for
    // GetDriveTypeW ("D:\") and the volume's device path for CreateFileW ("\\.\D:").
    static std::wstring rootPath(const std::string& deviceName);
    static std::wstring devicePath(const std::string& deviceName);

  private:
    WindowsSystemCalls calls_;
    struct OpenVolume {
        HANDLE handle;
        std::string drive; // so that a refused command names it
    };
    // The bus's own small handle numbers for the open volumes; never kInvalidHandle.
    std::map<int, OpenVolume> volumes_;
    int nextHandle_ = 1;
    std::vector<DeviceRefusal> refusals_;
};

} // namespace kestrel
