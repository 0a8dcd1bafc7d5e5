#pragma once
// The storage devices the presence probe may ask: an ordered list of candidates, each typed,
// that can be opened, sent one 10-byte SCSI command reading a few bytes, and closed.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

enum class StorageDeviceType { Removable, Optical, Other };

struct StorageDevice {
    std::string name;
    StorageDeviceType type = StorageDeviceType::Other;
};

using ScsiCommand = std::array<std::uint8_t, 10>;

class StorageBus {
  public:
    static constexpr int kInvalidHandle = -1;

    virtual ~StorageBus() = default;

    // Every candidate device, always in the same order.
    virtual std::vector<StorageDevice> candidates() = 0;
    // Opens the named device for reading and writing, shared with others; kInvalidHandle
    // when it cannot be opened.
    virtual int open(const std::string& deviceName) = 0;
    // Sends command, reading up to replyLength bytes from the device into reply. A failure
    // leaves reply as it was; the caller judges only what reply holds afterwards.
    virtual void sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                             std::size_t replyLength, std::chrono::milliseconds timeout) = 0;
    virtual void close(int handle) = 0;
};

} // namespace kestrel
