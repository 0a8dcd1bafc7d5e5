// The Linux storage bus on a fake sysfs tree with its system calls replaced: the candidates and
// their types, the open flags, and the SG_IO request it builds.
#include "reader/linux_storage_bus.h"
#include "reader/presence_probe.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <scsi/sg.h>

using namespace kestrel;

namespace {

// What the replaced system calls saw.
struct SystemCallLog {
    QStringList openedPaths;
    QList<int> openFlags;
    QList<int> closed;
    QList<unsigned long> ioctlRequests;
    // Each header is copied whole, so dxferp and the other pointers are kept as the bus set them
    // and can be compared with the caller's own buffers.
    QList<sg_io_hdr_t> headers;
    QList<QByteArray> commands;
    // Holds the reply area as the bus handed it over, taken before the fake writes its answer, so
    // a test can check the bus cleared it.
    QList<QByteArray> replyOnEntry;
};

// Replaced calls: every path opens as fd 10, 11, ... except those named in refused; the ioctl
// answers with the bytes replies gives for the fd, if any.
LinuxSystemCalls fakeCalls(SystemCallLog& log, QStringList refused = {},
                           QMap<int, QByteArray> replies = {}) {
    // log is captured by reference, so the returned calls must not outlive it; refused and replies
    // are copied into the lambdas.
    LinuxSystemCalls calls;
    calls.open = [&log, refused](const char* path, int flags) {
        if (refused.contains(QString::fromUtf8(path))) {
            return -1;
        }
        log.openedPaths << QString::fromUtf8(path);
        log.openFlags << flags;
        // A refused path is never logged, so it uses up no descriptor: the first granted open
        // makes the list one long and gets 10. In findsTheReaderThroughTheBus, sdb gets 10, sdc is
        // refused, and sr0 gets 11.
        return 9 + static_cast<int>(log.openedPaths.size());
    };
    calls.ioctl = [&log, replies](int fd, unsigned long request, void* argument) {
        log.ioctlRequests << request;
        auto* header = static_cast<sg_io_hdr_t*>(argument);
        log.headers << *header;
        // Copies exactly cmd_len bytes from cmdp, so the test sees the command bytes the bus
        // pointed at, no more.
        log.commands << QByteArray(static_cast<const char*>(static_cast<void*>(header->cmdp)),
                                   header->cmd_len);
        auto* reply = static_cast<char*>(header->dxferp);
        log.replyOnEntry << QByteArray(reply, header->dxfer_len);
        const QByteArray answer = replies.value(fd);
        // Writes at most dxfer_len bytes. A longer answer is cut to the request, and a shorter one
        // leaves the rest of the area as it was.
        std::copy_n(answer.constData(), std::min<qsizetype>(answer.size(), header->dxfer_len),
                    reply);
        // A descriptor with no scripted answer makes the ioctl fail with -1; that is how a device
        // that answers nothing is modelled.
        return answer.isEmpty() ? -1 : 0;
    };
    calls.close = [&log](int fd) {
        log.closed << fd;
        return 0;
    };
    return calls;
}

// Contract: makes sysBlock/<name>, with a removable flag file unless flag is empty.
void addBlockDevice(const QString& sysBlock, const QString& name, const QByteArray& flag) {
    // A failed QVERIFY here records the failure but returns only from this helper, so the calling
    // test keeps running, already failed.
    QVERIFY(QDir().mkpath(sysBlock + "/" + name));
    // An empty flag leaves out the removable file, which models a device whose removability cannot
    // be read.
    if (!flag.isEmpty()) {
        QFile file(sysBlock + "/" + name + "/removable");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(flag);
    }
}

// Turns a type into a short word so a whole listing compares as one string list; "?" appears only
// for a value outside the three cases.
QString typeName(StorageDeviceType type) {
    switch (type) {
    case StorageDeviceType::Removable:
        return "removable";
    case StorageDeviceType::Optical:
        return "optical";
    case StorageDeviceType::Other:
        return "other";
    }
    return "?";
}

} // namespace

class LinuxStorageBusTest : public QObject {
    Q_OBJECT
  private slots:
    void listsCandidatesInNameOrderWithTheirTypes();
    void missingSysfsGivesNoCandidates();
    void opensReadWriteSharedUnderTheDeviceFolder();
    void reportsAnOpenThatFailed();
    void sendsOneSgIoRequestReadingFromTheDevice();
    void findsTheReaderThroughTheBus();
};

void LinuxStorageBusTest::listsCandidatesInNameOrderWithTheirTypes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    addBlockDevice(sysBlock, "sr0", "0\n");
    addBlockDevice(sysBlock, "sdc", "1\n");
    addBlockDevice(sysBlock, "sda", "0\n");
    addBlockDevice(sysBlock, "sdb", "1\n");
    addBlockDevice(sysBlock, "sdd", {}); // no flag file: not known to be removable
    addBlockDevice(sysBlock, "loop0", "0\n");
    addBlockDevice(sysBlock, "mmcblk0", "1\n");
    addBlockDevice(sysBlock, "sr1", {});

    SystemCallLog log;
    // The sysfs root is the temporary tree. No call of the listing should reach the replaced open.
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", fakeCalls(log));
    QStringList listed;
    for (const StorageDevice& device : bus.candidates()) {
        listed << QString::fromStdString(device.name) + ":" + typeName(device.type);
    }
    // The devices were made out of order, but they list sorted by name. The type does not follow
    // the flag alone: mmcblk0 has flag 1 yet is other, and sr0 and sr1 are optical with flag 0 or
    // none.
    QCOMPARE(listed, (QStringList{"loop0:other", "mmcblk0:other", "sda:other", "sdb:removable",
                                  "sdc:removable", "sdd:other", "sr0:optical", "sr1:optical"}));
    QVERIFY(log.openedPaths.isEmpty());
}

void LinuxStorageBusTest::missingSysfsGivesNoCandidates() {
    QTemporaryDir dir;
    SystemCallLog log;
    // The directory is never created, so the sysfs root is missing; the result is an empty list,
    // not an error.
    LinuxStorageBus bus(dir.filePath("absent").toStdString(), "/dev", fakeCalls(log));
    QVERIFY(bus.candidates().empty());
}

void LinuxStorageBusTest::opensReadWriteSharedUnderTheDeviceFolder() {
    SystemCallLog log;
    // No sysfs tree is needed to open: the path is the device folder, a slash, and the name.
    LinuxStorageBus bus("/nonexistent", "/devices", fakeCalls(log));
    const int handle = bus.open("sdb");
    // The handle is the descriptor itself: 10 is the first one the fake hands out.
    QCOMPARE(handle, 10);
    QCOMPARE(log.openedPaths, QStringList{"/devices/sdb"});
    QCOMPARE(log.openFlags, QList<int>{O_RDWR | O_NONBLOCK}); // no O_EXCL: shared
    bus.close(handle);
    QCOMPARE(log.closed, QList<int>{10});
}

void LinuxStorageBusTest::reportsAnOpenThatFailed() {
    SystemCallLog log;
    // The fake's open returns -1 for exactly this path.
    LinuxStorageBus bus("/nonexistent", "/dev", fakeCalls(log, {"/dev/sdb"}));
    QCOMPARE(bus.open("sdb"), StorageBus::kInvalidHandle);
}

void LinuxStorageBusTest::sendsOneSgIoRequestReadingFromTheDevice() {
    SystemCallLog log;
    // The handle 10 is passed straight to sendCommand without an open; the fake answers by
    // descriptor, so fd 10 gets the scripted bytes.
    LinuxStorageBus bus("/nonexistent", "/dev", fakeCalls(log, {}, {{10, "\x55\x33"}}));
    std::uint8_t reply[2] = {0, 0};
    bus.sendCommand(10, kReaderIdentityCommand, reply, sizeof reply, kReaderProbeTimeout);

    QCOMPARE(log.ioctlRequests, QList<unsigned long>{SG_IO});
    const sg_io_hdr_t& header = log.headers.at(0);
    // The request must be a single SG_IO header: read from the device, the ten-byte command, a
    // transfer as long as the reply array, no sense buffer and no scatter list.
    QCOMPARE(header.interface_id, 'S');
    QCOMPARE(header.dxfer_direction, SG_DXFER_FROM_DEV);
    QCOMPARE(header.cmd_len, static_cast<unsigned char>(10));
    QCOMPARE(header.dxfer_len, 2u);
    QCOMPARE(header.timeout, 2000u); // milliseconds: 2 seconds
    QCOMPARE(header.mx_sb_len, static_cast<unsigned char>(0));
    QCOMPARE(header.iovec_count, static_cast<unsigned short>(0));
    // The transfer pointer must be the caller's own array, not a copy, so the answer lands in
    // place, as the two checks below confirm.
    QVERIFY(header.dxferp == reply);
    QCOMPARE(log.commands.at(0), QByteArray("\x87\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10));
    QCOMPARE(reply[0], std::uint8_t{0x55});
    QCOMPARE(reply[1], std::uint8_t{0x33});
}

// The probe over the Linux bus: only removable and optical devices are opened, in name order;
// the reader's descriptor comes back and every other is closed.
void LinuxStorageBusTest::findsTheReaderThroughTheBus() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    // sda has flag 0 and is other, so it is never opened. sr1 is never opened either, because the
    // probe stops at sr0.
    addBlockDevice(sysBlock, "sda", "0\n");
    addBlockDevice(sysBlock, "sdb", "1\n");
    addBlockDevice(sysBlock, "sdc", "1\n");
    addBlockDevice(sysBlock, "sr0", "0\n");
    addBlockDevice(sysBlock, "sr1", "0\n");

    SystemCallLog log;
    // sdb opens as 10 and answers nothing, sdc is refused, sr0 opens as 11 and is the reader.
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev",
                        fakeCalls(log, {"/dev/sdc"}, {{11, "\x55\x33"}}));
    // The probe returns the reader's descriptor, 11, which is sr0's.
    QCOMPARE(FindReaderDrive(bus), 11);
    QCOMPARE(log.openedPaths, (QStringList{"/dev/sdb", "/dev/sr0"}));
    // Only sdb is closed. sdc never got a descriptor, and sr0's stays open for the caller.
    QCOMPARE(log.closed, QList<int>{10});
    // Two requests were sent, to sdb and to sr0, and each found a zeroed two-byte area.
    QCOMPARE(log.replyOnEntry, (QList<QByteArray>{QByteArray(2, '\0'), QByteArray(2, '\0')}));
}

// Runs every private slot as a test function without a GUI application.
QTEST_GUILESS_MAIN(LinuxStorageBusTest)
#include "linux_storage_bus_test.moc"
