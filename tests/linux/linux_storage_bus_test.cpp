// The Linux storage bus on a fake sysfs tree with its system calls replaced: the candidates, their
// types and order, the node each is asked through, the open flags, the SG_IO request it builds,
// and the reasons it remembers for a device it could not ask.
#include "linux/linux_storage_bus.h"
#include "reader/presence_probe.h"
#include "reader/reader_missing_text.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <scsi/sg.h>

using namespace kestrel;

namespace {

// A kernel behind the replaced system calls. Every path opens as fd 10, 11, ... unless
// openErrors gives its errno; fstat calls an sg* node a character device and any other a block
// device unless modes says otherwise; the ioctl fails with ioctlErrors' errno for the path, or
// answers with replies' bytes (none by default) and statuses' status byte.
struct FakeKernel {
    QString deviceDir = "/dev";
    QMap<QString, int> openErrors;
    QMap<QString, int> modes;
    QMap<QString, int> ioctlErrors;
    QMap<QString, QByteArray> replies;
    QMap<QString, int> statuses;
    std::function<void(const QString&)> beforeOpen; // e.g. to unplug a device mid-scan

    // What the calls saw.
    QStringList tried; // every path an open was asked for, refused or not
    QStringList openedPaths;
    QList<int> openFlags;
    QList<int> closed;
    QStringList closedPaths;
    QList<unsigned long> ioctlRequests;
    QList<sg_io_hdr_t> headers;
    QList<QByteArray> commands;
    QList<QByteArray> replyOnEntry;
    QMap<int, QString> pathOf;

    LinuxSystemCalls calls();
};

LinuxSystemCalls FakeKernel::calls() {
    LinuxSystemCalls calls;
    calls.open = [this](const char* path, int flags) {
        const QString name = QString::fromUtf8(path);
        if (beforeOpen) {
            beforeOpen(name);
        }
        tried << name;
        if (openErrors.contains(name)) {
            errno = openErrors.value(name);
            return -1;
        }
        openedPaths << name;
        openFlags << flags;
        const int fd = 9 + static_cast<int>(openedPaths.size());
        pathOf.insert(fd, name);
        return fd;
    };
    calls.fstat = [this](int fd, struct stat* status) {
        const QString path = pathOf.value(fd);
        const bool generic = path.startsWith(deviceDir + "/sg");
        *status = {};
        status->st_mode = static_cast<mode_t>(modes.value(path, generic ? S_IFCHR : S_IFBLK));
        return 0;
    };
    calls.ioctl = [this](int fd, unsigned long request, void* argument) {
        const QString path = pathOf.value(fd);
        ioctlRequests << request;
        auto* header = static_cast<sg_io_hdr_t*>(argument);
        headers << *header;
        commands << QByteArray(static_cast<const char*>(static_cast<void*>(header->cmdp)),
                               header->cmd_len);
        auto* reply = static_cast<char*>(header->dxferp);
        replyOnEntry << QByteArray(reply, header->dxfer_len);
        if (ioctlErrors.contains(path)) {
            errno = ioctlErrors.value(path);
            return -1;
        }
        const QByteArray answer = replies.value(path);
        const auto count = std::min<qsizetype>(answer.size(), header->dxfer_len);
        std::copy_n(answer.constData(), count, reply);
        header->resid = static_cast<int>(header->dxfer_len - count);
        header->status = static_cast<unsigned char>(statuses.value(path));
        return 0;
    };
    calls.close = [this](int fd) {
        closed << fd;
        closedPaths << pathOf.value(fd);
        return 0;
    };
    return calls;
}

// Contract: makes sysBlock/<name>, with a removable flag file unless flag is empty, and with the
// SCSI generic entry device/scsi_generic/<sg> unless sg is empty.
void addBlockDevice(const QString& sysBlock, const QString& name, const QByteArray& flag,
                    const QString& sg = {}) {
    QVERIFY(QDir().mkpath(sysBlock + "/" + name));
    if (!flag.isEmpty()) {
        QFile file(sysBlock + "/" + name + "/removable");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(flag);
    }
    if (!sg.isEmpty()) {
        QVERIFY(QDir().mkpath(sysBlock + "/" + name + "/device/scsi_generic/" + sg));
    }
}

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

QString reasonName(RefusalReason reason) {
    switch (reason) {
    case RefusalReason::NoReadWriteAccess:
        return "no-read-write";
    case RefusalReason::NoCommandAccess:
        return "no-command";
    case RefusalReason::WriteProtected:
        return "write-protected";
    case RefusalReason::Busy:
        return "busy";
    case RefusalReason::NoMedium:
        return "no-medium";
    case RefusalReason::Gone:
        return "gone";
    case RefusalReason::NotADevice:
        return "not-a-device";
    case RefusalReason::IoError:
        return "io-error";
    }
    return "?";
}

// "node reason" for each refusal the bus remembers.
QStringList refusalsOf(const StorageBus& bus) {
    QStringList list;
    for (const DeviceRefusal& refusal : bus.refusals()) {
        list << QString::fromStdString(refusal.node) + " " + reasonName(refusal.reason);
    }
    return list;
}

QStringList namesOf(const std::vector<StorageDevice>& devices) {
    QStringList names;
    for (const StorageDevice& device : devices) {
        names << QString::fromStdString(device.name);
    }
    return names;
}

} // namespace

class LinuxStorageBusTest : public QObject {
    Q_OBJECT
  private slots:
    void listsCandidatesInNameOrderWithTheirTypes();
    void listsAndAsksInNaturalOrder_data();
    void listsAndAsksInNaturalOrder();
    void missingSysfsGivesNoCandidates();
    void aDanglingSysfsEntryIsNeverOpened();
    void opensReadWriteSharedUnderTheDeviceFolder();
    void reportsAnOpenThatFailed();
    void sendsOneSgIoRequestReadingFromTheDevice();
    void findsTheReaderThroughTheBus();
    void asksThroughTheRightNodeAndRemembersWhyNot_data();
    void asksThroughTheRightNodeAndRemembersWhyNot();
    void aDeviceUnpluggedMidScanIsSkipped();
    void refusalsAreForgottenAtEachListing();
    void noReaderTextNamesTheNodesWithoutPermission();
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

    FakeKernel kernel;
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", kernel.calls());
    QStringList listed;
    for (const StorageDevice& device : bus.candidates()) {
        listed << QString::fromStdString(device.name) + ":" + typeName(device.type);
    }
    QCOMPARE(listed, (QStringList{"loop0:other", "mmcblk0:other", "sda:other", "sdb:removable",
                                  "sdc:removable", "sdd:other", "sr0:optical", "sr1:optical"}));
    QVERIFY(kernel.tried.isEmpty());
}

void LinuxStorageBusTest::listsAndAsksInNaturalOrder_data() {
    QTest::addColumn<QStringList>("names"); // as created; sd* removable, none with an sg node
    QTest::addColumn<QStringList>("ordered");

    QTest::newRow("disks past sdz come after it")
        << QStringList{"sdaa", "sdz", "sdab", "sdb", "sda"}
        << QStringList{"sda", "sdb", "sdz", "sdaa", "sdab"};
    QTest::newRow("optical drives past sr9 come after it")
        << QStringList{"sr10", "sr2", "sr0", "sr1"} << QStringList{"sr0", "sr1", "sr2", "sr10"};
    QTest::newRow("families by name, each by index")
        << QStringList{"sr10", "sdaa", "loop10", "sr2", "loop2", "sdb", "mmcblk0"}
        << QStringList{"loop2", "loop10", "mmcblk0", "sdb", "sdaa", "sr2", "sr10"};
}

// The probe asks the removable and optical ones in the listed order.
void LinuxStorageBusTest::listsAndAsksInNaturalOrder() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, ordered);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    for (const QString& name : names) {
        addBlockDevice(sysBlock, name, "1\n");
    }

    FakeKernel kernel;
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", kernel.calls());
    QCOMPARE(namesOf(bus.candidates()), ordered);

    QCOMPARE(FindReaderDrive(bus), StorageBus::kInvalidHandle);
    QStringList asked;
    for (const QString& name : ordered) {
        if (name.startsWith("sd") || name.startsWith("sr")) {
            asked << "/dev/" + name;
        }
    }
    QCOMPARE(kernel.tried, asked);
}

void LinuxStorageBusTest::missingSysfsGivesNoCandidates() {
    QTemporaryDir dir;
    FakeKernel kernel;
    LinuxStorageBus bus(dir.filePath("absent").toStdString(), "/dev", kernel.calls());
    QVERIFY(bus.candidates().empty());
    QCOMPARE(FindReaderDrive(bus), StorageBus::kInvalidHandle);
    QVERIFY(kernel.tried.isEmpty());
}

// A sysfs entry whose device went away while the folder was read: it has no removable flag
// left, so it is not a candidate to open, and the devices after it are still asked.
void LinuxStorageBusTest::aDanglingSysfsEntryIsNeverOpened() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    addBlockDevice(sysBlock, "sdc", "1\n", "sg3");
    QVERIFY(QFile::link(dir.filePath("gone"), sysBlock + "/sdb"));

    FakeKernel kernel;
    kernel.replies["/dev/sg3"] = "\x55\x33";
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", kernel.calls());
    const std::vector<StorageDevice> listed = bus.candidates();
    QCOMPARE(namesOf(listed), (QStringList{"sdb", "sdc"}));
    QCOMPARE(listed.front().type, StorageDeviceType::Other);
    QCOMPARE(FindReaderDrive(bus), 10);
    QCOMPARE(kernel.tried, QStringList{"/dev/sg3"});
}

// Without sysfs entries the device has no SCSI generic node: its block node is opened.
void LinuxStorageBusTest::opensReadWriteSharedUnderTheDeviceFolder() {
    FakeKernel kernel;
    LinuxStorageBus bus("/nonexistent", "/devices", kernel.calls());
    const int handle = bus.open("sdb");
    QCOMPARE(handle, 10);
    QCOMPARE(kernel.openedPaths, QStringList{"/devices/sdb"});
    QCOMPARE(kernel.openFlags, QList<int>{O_RDWR | O_NONBLOCK}); // no O_EXCL: shared
    bus.close(handle);
    QCOMPARE(kernel.closed, QList<int>{10});
}

void LinuxStorageBusTest::reportsAnOpenThatFailed() {
    FakeKernel kernel;
    kernel.openErrors["/dev/sdb"] = EACCES;
    LinuxStorageBus bus("/nonexistent", "/dev", kernel.calls());
    QCOMPARE(bus.open("sdb"), StorageBus::kInvalidHandle);
    QCOMPARE(bus.open("../sdb"), StorageBus::kInvalidHandle); // never outside the device folder
    QCOMPARE(kernel.tried, QStringList{"/dev/sdb"});
}

void LinuxStorageBusTest::sendsOneSgIoRequestReadingFromTheDevice() {
    FakeKernel kernel;
    kernel.replies["/dev/sdb"] = "\x55\x33";
    LinuxStorageBus bus("/nonexistent", "/dev", kernel.calls());
    QCOMPARE(bus.open("sdb"), 10);
    std::uint8_t reply[2] = {0, 0};
    bus.sendCommand(10, kReaderIdentityCommand, reply, sizeof reply, kReaderProbeTimeout);

    QCOMPARE(kernel.ioctlRequests, QList<unsigned long>{SG_IO});
    const sg_io_hdr_t& header = kernel.headers.at(0);
    QCOMPARE(header.interface_id, 'S');
    QCOMPARE(header.dxfer_direction, SG_DXFER_FROM_DEV);
    QCOMPARE(header.cmd_len, static_cast<unsigned char>(10));
    QCOMPARE(header.dxfer_len, 2u);
    QCOMPARE(header.timeout, 2000u); // milliseconds: 2 seconds
    QCOMPARE(header.mx_sb_len, static_cast<unsigned char>(0));
    QCOMPARE(header.iovec_count, static_cast<unsigned short>(0));
    QVERIFY(header.dxferp == reply);
    QCOMPARE(kernel.commands.at(0), QByteArray("\x87\x00\x00\x00\x00\x02\x00\x02\x00\x00", 10));
    QCOMPARE(reply[0], std::uint8_t{0x55});
    QCOMPARE(reply[1], std::uint8_t{0x33});
}

// The probe over the Linux bus: only removable and optical devices are opened, in name order;
// the reader's descriptor comes back and every other is closed.
void LinuxStorageBusTest::findsTheReaderThroughTheBus() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    addBlockDevice(sysBlock, "sda", "0\n");
    addBlockDevice(sysBlock, "sdb", "1\n");
    addBlockDevice(sysBlock, "sdc", "1\n");
    addBlockDevice(sysBlock, "sr0", "0\n");
    addBlockDevice(sysBlock, "sr1", "0\n");

    FakeKernel kernel;
    // sdb opens as 10 and answers nothing, sdc is refused, sr0 opens as 11 and is the reader.
    kernel.openErrors["/dev/sdc"] = EACCES;
    kernel.replies["/dev/sr0"] = "\x55\x33";
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", kernel.calls());
    QCOMPARE(FindReaderDrive(bus), 11);
    QCOMPARE(kernel.openedPaths, (QStringList{"/dev/sdb", "/dev/sr0"}));
    QCOMPARE(kernel.closed, QList<int>{10});
    QCOMPARE(kernel.replyOnEntry, (QList<QByteArray>{QByteArray(2, '\0'), QByteArray(2, '\0')}));
}

// One removable device sdb, tried first, then sdc whose node /dev/sg5 is the reader: which node
// of sdb is opened, whether it is the reader, and what the bus remembers when it is not asked.
void LinuxStorageBusTest::asksThroughTheRightNodeAndRemembersWhyNot_data() {
    QTest::addColumn<bool>("hasSg"); // sdb has the SCSI generic node /dev/sg2
    QTest::addColumn<int>("sgOpenError");
    QTest::addColumn<int>("blockOpenError");
    QTest::addColumn<int>("mode"); // what fstat says of sdb's node; 0: the right kind
    QTest::addColumn<int>("ioctlError");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("node"); // the node of sdb that is tried
    QTest::addColumn<bool>("isReader");
    QTest::addColumn<QStringList>("refusals");

    const QByteArray reader("\x55\x33", 2);
    const QStringList none;
    QTest::newRow("sg node present: asked through it")
        << true << 0 << 0 << 0 << 0 << reader << 0 << "/dev/sg2" << true << none;
    QTest::newRow("no sg node: asked through the block node")
        << false << 0 << 0 << 0 << 0 << reader << 0 << "/dev/sdb" << true << none;
    QTest::newRow("write-protected: the block node would refuse, the sg node answers")
        << true << 0 << EROFS << 0 << 0 << reader << 0 << "/dev/sg2" << true << none;
    QTest::newRow("write-protected without sg node")
        << false << 0 << EROFS << 0 << 0 << reader << 0 << "/dev/sdb" << false
        << QStringList{"/dev/sdb write-protected"};
    QTest::newRow("sg node EACCES") << true << EACCES << 0 << 0 << 0 << reader << 0 << "/dev/sg2"
                                    << false << QStringList{"/dev/sg2 no-read-write"};
    QTest::newRow("sg node EPERM") << true << EPERM << 0 << 0 << 0 << reader << 0 << "/dev/sg2"
                                   << false << QStringList{"/dev/sg2 no-read-write"};
    QTest::newRow("sg node EBUSY") << true << EBUSY << 0 << 0 << 0 << reader << 0 << "/dev/sg2"
                                   << false << QStringList{"/dev/sg2 busy"};
    QTest::newRow("block node ENOMEDIUM")
        << false << 0 << ENOMEDIUM << 0 << 0 << reader << 0 << "/dev/sdb" << false
        << QStringList{"/dev/sdb no-medium"};
    QTest::newRow("gone since the listing: ENOENT")
        << true << ENOENT << 0 << 0 << 0 << reader << 0 << "/dev/sg2" << false
        << QStringList{"/dev/sg2 gone"};
    QTest::newRow("gone since the listing: ENODEV")
        << true << ENODEV << 0 << 0 << 0 << reader << 0 << "/dev/sg2" << false
        << QStringList{"/dev/sg2 gone"};
    QTest::newRow("sg node is not a character device")
        << true << 0 << 0 << int{S_IFREG} << 0 << reader << 0 << "/dev/sg2" << false
        << QStringList{"/dev/sg2 not-a-device"};
    QTest::newRow("block node is not a block device")
        << false << 0 << 0 << int{S_IFCHR} << 0 << reader << 0 << "/dev/sdb" << false
        << QStringList{"/dev/sdb not-a-device"};
    QTest::newRow("command refused through the block node")
        << false << 0 << 0 << 0 << EPERM << reader << 0 << "/dev/sdb" << false
        << QStringList{"/dev/sdb no-command"};
    QTest::newRow("command fails with EIO")
        << true << 0 << 0 << 0 << EIO << reader << 0 << "/dev/sg2" << false
        << QStringList{"/dev/sg2 io-error"};
    QTest::newRow("fewer bytes than asked")
        << true << 0 << 0 << 0 << 0 << QByteArray("\x55", 1) << 0 << "/dev/sg2" << false << none;
    QTest::newRow("error status, no data")
        << true << 0 << 0 << 0 << 0 << QByteArray() << 0x02 << "/dev/sg2" << false << none;
    QTest::newRow("another answer") << true << 0 << 0 << 0 << 0 << QByteArray("\x55\x34", 2) << 0
                                    << "/dev/sg2" << false << none;
}

// Also: whatever sdb did, every descriptor other than the reader's is closed.
void LinuxStorageBusTest::asksThroughTheRightNodeAndRemembersWhyNot() {
    QFETCH(bool, hasSg);
    QFETCH(int, sgOpenError);
    QFETCH(int, blockOpenError);
    QFETCH(int, mode);
    QFETCH(int, ioctlError);
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, node);
    QFETCH(bool, isReader);
    QFETCH(QStringList, refusals);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    addBlockDevice(sysBlock, "sdb", "1\n", hasSg ? "sg2" : "");
    addBlockDevice(sysBlock, "sdc", "1\n", "sg5");

    FakeKernel kernel;
    if (sgOpenError != 0) {
        kernel.openErrors["/dev/sg2"] = sgOpenError;
    }
    if (blockOpenError != 0) {
        kernel.openErrors["/dev/sdb"] = blockOpenError;
    }
    if (mode != 0) {
        kernel.modes[node] = mode;
    }
    if (ioctlError != 0) {
        kernel.ioctlErrors[node] = ioctlError;
    }
    kernel.replies[node] = answer;
    kernel.statuses[node] = status;
    kernel.replies["/dev/sg5"] = "\x55\x33";
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", kernel.calls());

    const int handle = FindReaderDrive(bus);

    const QString found = isReader ? node : "/dev/sg5";
    QCOMPARE(kernel.pathOf.value(handle), found);
    // The bus names the node it opened the reader on, and forgets it once closed.
    QCOMPARE(QString::fromStdString(bus.nodeOf(handle)), found);
    QCOMPARE(kernel.tried, isReader ? QStringList{node} : (QStringList{node, "/dev/sg5"}));
    QStringList closedExpected = kernel.openedPaths;
    closedExpected.removeAll(found);
    QCOMPARE(kernel.closedPaths, closedExpected);
    QCOMPARE(refusalsOf(bus), refusals);
    for (const int closedHandle : kernel.closed) {
        QCOMPARE(bus.nodeOf(closedHandle), std::string());
    }
    bus.close(handle);
    QCOMPARE(bus.nodeOf(handle), std::string());
}

// sdc is unplugged while sdb is being asked: its sysfs entry and nodes are gone by its turn. It
// is remembered as gone and sdd is still asked.
void LinuxStorageBusTest::aDeviceUnpluggedMidScanIsSkipped() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    addBlockDevice(sysBlock, "sdb", "1\n", "sg2");
    addBlockDevice(sysBlock, "sdc", "1\n", "sg3");
    addBlockDevice(sysBlock, "sdd", "1\n", "sg4");

    FakeKernel kernel;
    kernel.replies["/dev/sg4"] = "\x55\x33";
    kernel.beforeOpen = [&](const QString& path) {
        if (path == "/dev/sg2") {
            QVERIFY(QDir(sysBlock + "/sdc").removeRecursively());
            kernel.openErrors["/dev/sg3"] = ENOENT;
            kernel.openErrors["/dev/sdc"] = ENOENT;
        }
    };
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", kernel.calls());

    QCOMPARE(kernel.pathOf.value(FindReaderDrive(bus)), "/dev/sg4");
    QCOMPARE(kernel.tried, (QStringList{"/dev/sg2", "/dev/sdc", "/dev/sg4"}));
    QCOMPARE(refusalsOf(bus), QStringList{"/dev/sdc gone"});
    QCOMPARE(kernel.closedPaths, QStringList{"/dev/sg2"});
}

void LinuxStorageBusTest::refusalsAreForgottenAtEachListing() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    addBlockDevice(sysBlock, "sdb", "1\n", "sg2");

    FakeKernel kernel;
    kernel.openErrors["/dev/sg2"] = EACCES;
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", kernel.calls());
    QVERIFY(bus.refusals().empty());
    QCOMPARE(FindReaderDrive(bus), StorageBus::kInvalidHandle);
    QCOMPARE(refusalsOf(bus), QStringList{"/dev/sg2 no-read-write"});

    kernel.openErrors.clear(); // the administrator granted access
    QCOMPARE(bus.candidates().size(), std::size_t{1});
    QVERIFY(bus.refusals().empty());
    QCOMPARE(FindReaderDrive(bus), StorageBus::kInvalidHandle); // opens, but is not the reader
    QVERIFY(bus.refusals().empty());
}

// The whole way from the refused nodes to the box text.
void LinuxStorageBusTest::noReaderTextNamesTheNodesWithoutPermission() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sysBlock = dir.filePath("block");
    addBlockDevice(sysBlock, "sdb", "1\n", "sg3");
    addBlockDevice(sysBlock, "sdc", "1\n", "sg4");
    addBlockDevice(sysBlock, "sr0", "0\n", "sg5");

    FakeKernel kernel;
    kernel.openErrors["/dev/sg3"] = EACCES;
    kernel.openErrors["/dev/sg4"] = EBUSY;
    kernel.openErrors["/dev/sg5"] = EACCES;
    LinuxStorageBus bus(sysBlock.toStdString(), "/dev", kernel.calls());
    QCOMPARE(FindReaderDrive(bus), StorageBus::kInvalidHandle);
    QCOMPARE(QString::fromStdU16String(readerMissingText(bus.refusals())),
             QString::fromUtf8("未连接指纹仪!\n/dev/sg3、/dev/sg5\uFF1A没有读写权限"));

    kernel.openErrors.remove("/dev/sg3");
    kernel.openErrors.remove("/dev/sg5");
    QCOMPARE(FindReaderDrive(bus), StorageBus::kInvalidHandle);
    QCOMPARE(QString::fromStdU16String(readerMissingText(bus.refusals())),
             QString::fromUtf8("未连接指纹仪!"));
}

QTEST_GUILESS_MAIN(LinuxStorageBusTest)
#include "linux_storage_bus_test.moc"
