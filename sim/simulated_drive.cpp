// A storage bus with one removable drive that answers the reader's identity command, as the
// fingerprint reader does (simulated_drive.h).
#include "sim/simulated_drive.h"

#include "reader/presence_probe.h"
#include <algorithm>

namespace kestrel {

SimulatedDrive::SimulatedDrive(bool present, std::array<std::uint8_t, 2> reply)
    : present_(present), reply_(reply) {}

// Contract: the one removable drive, or nothing when absent.
std::vector<StorageDevice> SimulatedDrive::candidates() {
    if (!present_) {
        return {};
    }
    return {{kDeviceName, StorageDeviceType::Removable}};
}

// Contract: a fresh handle for the drive, shared opens allowed; -1 for any other name.
int SimulatedDrive::open(const std::string& deviceName) {
    if (!present_ || deviceName != kDeviceName) {
        return kInvalidHandle;
    }
    open_.insert(nextHandle_);
    return nextHandle_++;
}

// Contract: answers only the identity command on an open handle, with at most replyLength
// bytes; anything else is left unanswered, like a drive that does not know the command.
void SimulatedDrive::sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                                 std::size_t replyLength, std::chrono::milliseconds /*timeout*/) {
    if (!open_.contains(handle) || command != kReaderIdentityCommand) {
        return;
    }
    ++probes_;
    std::copy_n(reply_.begin(), std::min(replyLength, reply_.size()), reply);
}

// Contract: forgets the handle; closing an unknown one changes nothing.
void SimulatedDrive::close(int handle) {
    open_.erase(handle);
}

} // namespace kestrel
