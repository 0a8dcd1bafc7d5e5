#pragma once
// A storage bus with one removable drive that answers the reader's identity command, as the
// fingerprint reader does; the script can take it away or make it answer other bytes.
#include "reader/storage_bus.h"
#include <set>

namespace kestrel {

class SimulatedDrive final : public StorageBus {
  public:
    static constexpr const char* kDeviceName = "sdr";

    // present: whether the drive is listed at all; reply: what it answers to the identity
    // command (0x55 0x33 makes it the reader).
    explicit SimulatedDrive(bool present = true, std::array<std::uint8_t, 2> reply = {0x55, 0x33});

    std::vector<StorageDevice> candidates() override;
    int open(const std::string& deviceName) override;
    void sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                     std::size_t replyLength, std::chrono::milliseconds timeout) override;
    void close(int handle) override;

    // Handles opened and not yet closed.
    std::size_t openHandles() const { return open_.size(); }
    // Identity commands answered so far.
    int probes() const { return probes_; }

  private:
    bool present_;
    std::array<std::uint8_t, 2> reply_;
    std::set<int> open_;
    int nextHandle_ = 3;
    int probes_ = 0;
};

} // namespace kestrel
