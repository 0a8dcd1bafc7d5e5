// The fake storage bus: devices given as data, every call recorded.
#include "fake_storage_bus.h"

namespace kestrel::test {

// Contract: the devices in the order given; forgets the refusals of the previous listing.
std::vector<StorageDevice> FakeStorageBus::candidates() {
    refusals_.clear();
    std::vector<StorageDevice> list;
    for (const FakeDevice& device : devices_) {
        list.push_back({device.name.toStdString(), device.type});
    }
    return list;
}

// Contract: a handle is the device's index plus kFirstHandle; an unopenable device gives -1 and
// its refusal is remembered.
int FakeStorageBus::open(const std::string& deviceName) {
    for (int i = 0; i < devices_.size(); ++i) {
        if (devices_[i].name.toStdString() == deviceName) {
            if (!devices_[i].openable) {
                refusals_.push_back({"/dev/" + deviceName, devices_[i].refusal});
                return kInvalidHandle;
            }
            opened << devices_[i].name;
            return kFirstHandle + i;
        }
    }
    return kInvalidHandle;
}

// Contract: the name behind a handle, empty for an unknown one.
QString FakeStorageBus::deviceOf(int handle) const {
    const int index = handle - kFirstHandle;
    return index >= 0 && index < devices_.size() ? devices_[index].name : QString();
}

// Contract: records the request, then writes the device's reply bytes, never more than asked.
void FakeStorageBus::sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                                 std::size_t replyLength, std::chrono::milliseconds timeout) {
    sent << SentCommand{
        deviceOf(handle), command, replyLength, timeout,
        QByteArray(reinterpret_cast<const char*>(reply), static_cast<qsizetype>(replyLength))};
    const QString name = deviceOf(handle);
    for (const FakeDevice& device : devices_) {
        if (device.name == name) {
            const auto count = std::min<std::size_t>(replyLength, device.reply.size());
            std::copy_n(device.reply.constData(), count, reinterpret_cast<char*>(reply));
        }
    }
}

// Contract: records the name behind the handle, "?" for an unknown one.
void FakeStorageBus::close(int handle) {
    const QString name = deviceOf(handle);
    closed << (name.isEmpty() ? QStringLiteral("?") : name);
}

} // namespace kestrel::test
