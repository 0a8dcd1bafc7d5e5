// The presence probe (presence_probe.h).
#include "reader/presence_probe.h"

namespace kestrel {

namespace {

// Contract: true for the device types that may be the reader; others are never opened.
bool mayBeReader(StorageDeviceType type) {
    return type == StorageDeviceType::Removable || type == StorageDeviceType::Optical;
}

} // namespace

// Contract: tries candidates in the bus's order and stops at the first reader; every handle
// opened on the way, other than the one returned, is closed.
int FindReaderDrive(StorageBus& bus) {
    for (const StorageDevice& device : bus.candidates()) {
        if (!mayBeReader(device.type)) {
            continue;
        }
        const int handle = bus.open(device.name);
        if (handle == StorageBus::kInvalidHandle) {
            continue;
        }
        if (ProbeReaderDrive(bus, handle)) {
            return handle;
        }
        bus.close(handle);
    }
    return StorageBus::kInvalidHandle;
}

// Contract: only the reply bytes decide; a failed or short request leaves the cleared area
// and so is not the reader.
bool ProbeReaderDrive(StorageBus& bus, int handle) {
    std::uint8_t reply[kReaderReplyLength] = {0, 0};
    bus.sendCommand(handle, kReaderIdentityCommand, reply, kReaderReplyLength, kReaderProbeTimeout);
    return reply[0] == kReaderReplyFirst && reply[1] == kReaderReplySecond;
}

} // namespace kestrel
