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

// Why a candidate device could not be asked.
enum class RefusalReason {
    NoReadWriteAccess, // the user may not open the node for reading and writing
    NoCommandAccess,   // the node opened, but the system refused to pass the command on
    WriteProtected,    // a read-write open of a write-protected disk
    Busy,
    NoMedium,
    Gone,       // the device went away between the listing and the request
    NotADevice, // the node is not the kind of device node the bus expects
    IoError,    // any other failure of the open or of the request
};

struct DeviceRefusal {
    std::string node; // the device node that was tried, e.g. "/dev/sg3"
    RefusalReason reason = RefusalReason::IoError;

    bool operator==(const DeviceRefusal&) const = default;
};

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
    // Why candidates could not be asked since the last candidates() listing, in the order they
    // were tried; a device that was asked and gave another answer is not in it. A bus that
    // cannot tell gives none.
    virtual std::vector<DeviceRefusal> refusals() const { return {}; }
};

} // namespace kestrel
