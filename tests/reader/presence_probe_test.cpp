// The presence probe over a fake storage bus: which devices are opened, which handle comes
// back, what is sent, and that every other handle is closed.
#include "fake_storage_bus.h"
#include "reader/presence_probe.h"
#include <QTest>

using namespace kestrel;
using kestrel::test::FakeDevice;
using kestrel::test::FakeStorageBus;

namespace {

// The two-byte reply the rows below treat as the reader; other replies of two bytes, and a reply
// of one byte, do not match.
const QByteArray kReader("\x55\x33", 2);

// Aggregate initialisation in field order: name, type, openable, reply. The refusal keeps its
// default of NoReadWriteAccess.
FakeDevice removable(const QString& name, const QByteArray& reply) {
    return {name, StorageDeviceType::Removable, true, reply};
}
FakeDevice optical(const QString& name, const QByteArray& reply) {
    return {name, StorageDeviceType::Optical, true, reply};
}
FakeDevice other(const QString& name, const QByteArray& reply) {
    return {name, StorageDeviceType::Other, true, reply};
}
FakeDevice unopenable(const QString& name) {
    // The reply would match the reader, so when a row finds a later device instead, this one was
    // never asked rather than failing to answer.
    return {name, StorageDeviceType::Removable, false, kReader};
}

} // namespace

class PresenceProbeTest : public QObject {
    Q_OBJECT
  private slots:
    void findsTheFirstReader_data();
    void findsTheFirstReader();
    void probeNeitherOpensNorCloses();
    void refusalsDescribeTheLastRunOnly();
};

void PresenceProbeTest::findsTheFirstReader_data() {
    QTest::addColumn<QList<FakeDevice>>("devices");
    QTest::addColumn<QString>("found"); // empty: -1
    QTest::addColumn<QStringList>("opened");

    // An other device is not opened even though it would answer as the reader. The search stops at
    // the first match, so sr0 is never opened.
    QTest::newRow("reader first of two answering devices; the later is never opened")
        << QList<FakeDevice>{other("sda", kReader), removable("sdb", kReader),
                             optical("sr0", kReader)}
        << "sdb" << QStringList{"sdb"};
    QTest::newRow("optical reader after a removable non-reader")
        << QList<FakeDevice>{removable("sdb", QByteArray("\0\0", 2)), optical("sr0", kReader)}
        << "sr0" << QStringList{"sdb", "sr0"};
    QTest::newRow("only fixed or network disks: nothing opened")
        << QList<FakeDevice>{other("sda", kReader), other("nbd0", kReader)} << "" << QStringList{};
    // Only the exact two bytes count: a changed byte, the bytes swapped, or a single byte all mean
    // no reader.
    QTest::newRow("reply 55 34 is not the reader")
        << QList<FakeDevice>{removable("sdb", QByteArray("\x55\x34", 2))} << ""
        << QStringList{"sdb"};
    QTest::newRow("reply 33 55 is not the reader")
        << QList<FakeDevice>{removable("sdb", QByteArray("\x33\x55", 2))} << ""
        << QStringList{"sdb"};
    QTest::newRow("one byte 55 is not the reader")
        << QList<FakeDevice>{removable("sdb", QByteArray("\x55", 1))} << "" << QStringList{"sdb"};
    QTest::newRow("no answer is not the reader")
        << QList<FakeDevice>{optical("sr0", QByteArray())} << "" << QStringList{"sr0"};
    // The expected opened list leaves out sdb, so a failed open is not counted as opened and gets
    // no command.
    QTest::newRow("a device that cannot be opened is skipped")
        << QList<FakeDevice>{unopenable("sdb"), removable("sdc", kReader)} << "sdc"
        << QStringList{"sdc"};
    // With no candidates the probe returns -1 and makes no call that opens, sends or closes.
    QTest::newRow("no candidates") << QList<FakeDevice>{} << "" << QStringList{};
}

// Also checks every request: the identity command, 2 bytes, 2 s, a cleared reply area; and
// that exactly the opened handles other than the returned one are closed.
void PresenceProbeTest::findsTheFirstReader() {
    QFETCH(QList<FakeDevice>, devices);
    QFETCH(QString, found);
    QFETCH(QStringList, opened);

    FakeStorageBus bus(devices);
    const int handle = FindReaderDrive(bus);

    // deviceOf gives an empty string for any unknown handle, so a missing reader matches an empty
    // found; the check below also pins the value to -1.
    QCOMPARE(bus.deviceOf(handle), found);
    if (found.isEmpty()) {
        QCOMPARE(handle, -1);
    }
    QCOMPARE(bus.opened, opened);
    QStringList expectedClosed = opened;
    // With found empty, removeAll removes nothing, so every opened device must be closed when no
    // reader is found.
    expectedClosed.removeAll(found);
    QCOMPARE(bus.closed, expectedClosed);

    // Exactly one command per opened device, in the same order, so the probe never sends twice or
    // sends to a device it did not open.
    QCOMPARE(bus.sent.size(), opened.size());
    const ScsiCommand identity{0x87, 0, 0, 0, 0, 0x02, 0, 0x02, 0, 0};
    for (qsizetype i = 0; i < bus.sent.size(); ++i) {
        QCOMPARE(bus.sent[i].device, opened[i]);
        QVERIFY(bus.sent[i].command == identity);
        QCOMPARE(bus.sent[i].replyLength, std::size_t{2});
        QCOMPARE(bus.sent[i].timeout.count(), 2000);
        QCOMPARE(bus.sent[i].replyOnEntry, QByteArray(2, '\0'));
    }
}

void PresenceProbeTest::probeNeitherOpensNorCloses() {
    FakeStorageBus bus({removable("sdb", kReader), removable("sdc", QByteArray("\x55\x34", 2))});
    // Going by the header's numbering, kFirstHandle is sdb and the next handle is sdc.
    // ProbeReaderDrive works on a handle it was given and never opened.
    QVERIFY(ProbeReaderDrive(bus, FakeStorageBus::kFirstHandle));
    QVERIFY(!ProbeReaderDrive(bus, FakeStorageBus::kFirstHandle + 1));
    // One command per probe, and nothing opened or closed: the probe only sends.
    QCOMPARE(bus.sent.size(), 2);
    QVERIFY(bus.opened.isEmpty());
    QVERIFY(bus.closed.isEmpty());
}

// The probe lists the candidates anew on every run, so the bus's refusals tell why this run
// found no reader, not an earlier one.
void PresenceProbeTest::refusalsDescribeTheLastRunOnly() {
    FakeDevice busy = unopenable("sdb");
    busy.refusal = RefusalReason::Busy;
    FakeStorageBus bus({busy, removable("sdc", QByteArray("\x55\x34", 2))});
    // The refusal names the node under /dev, not the bare device name.
    const std::vector<DeviceRefusal> expected{{"/dev/sdb", RefusalReason::Busy}};
    for (int run = 0; run < 2; ++run) {
        QCOMPARE(FindReaderDrive(bus), -1);
        // After the second run there is still one refusal, not two, so nothing is kept from the
        // first run.
        QVERIFY(bus.refusals() == expected);
    }
    // sdc answers wrongly, so it is opened again on each run.
    QCOMPARE(bus.opened, (QStringList{"sdc", "sdc"}));
}

QTEST_GUILESS_MAIN(PresenceProbeTest)
#include "presence_probe_test.moc"
