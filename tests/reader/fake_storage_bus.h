#pragma once
// A storage bus for tests: devices given as data, and a record of what was opened, sent and
// closed, so a test can check the probe's order and that no handle is left open.
#include "reader/storage_bus.h"
#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QStringList>

namespace kestrel::test {

struct FakeDevice {
    QString name;
    StorageDeviceType type = StorageDeviceType::Removable;
    bool openable = true;
    QByteArray reply; // bytes the device sends back, at most the length asked for
    // Why an unopenable device could not be opened; remembered under the node "/dev/<name>".
    RefusalReason refusal = RefusalReason::NoReadWriteAccess;
};

struct SentCommand {
    QString device;
    ScsiCommand command{};
    std::size_t replyLength = 0;
    std::chrono::milliseconds timeout{0};
    QByteArray replyOnEntry; // the reply area as the caller handed it over
};

class FakeStorageBus : public StorageBus {
  public:
    // The handle of device i is kFirstHandle + i.
    static constexpr int kFirstHandle = 100;

    explicit FakeStorageBus(QList<FakeDevice> devices) : devices_(std::move(devices)) {}

    std::vector<StorageDevice> candidates() override;
    int open(const std::string& deviceName) override;
    void sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                     std::size_t replyLength, std::chrono::milliseconds timeout) override;
    void close(int handle) override;
    std::vector<DeviceRefusal> refusals() const override { return refusals_; }

    // The device a handle stands for; empty for an unknown handle.
    QString deviceOf(int handle) const;

    QStringList opened; // device names, in order
    QStringList closed; // device names, in order; "?" for an unknown handle
    QList<SentCommand> sent;

  private:
    QList<FakeDevice> devices_;
    std::vector<DeviceRefusal> refusals_;
};

} // namespace kestrel::test

Q_DECLARE_METATYPE(kestrel::test::FakeDevice)
