// The Linux storage bus: listing and ordering the block devices, choosing the node each one is
// asked through, and turning a failed open or request into the reason it is remembered by.
#include "linux/linux_storage_bus.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <scsi/sg.h>
#include <string_view>
#include <system_error>
#include <utility>

namespace kestrel {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Contract: the leading run of name that is all digits or all non-digits; name loses it.
std::string_view takeRun(std::string_view& name) {
    const bool digits = isDigit(name.front());
    std::size_t length = 1;
    while (length < name.size() && isDigit(name[length]) == digits) {
        ++length;
    }
    const std::string_view run = name.substr(0, length);
    name.remove_prefix(length);
    return run;
}

// Contract: <0, 0 or >0 as index a sorts before, with or after index b. Runs are compared in
// turn: a run of digits by its value, any other run by its length and then by its characters,
// because the kernel names disks sda ... sdz, then sdaa; a digit run sorts before a letter run.
int compareIndex(std::string_view a, std::string_view b) {
    while (!a.empty() && !b.empty()) {
        std::string_view runA = takeRun(a);
        std::string_view runB = takeRun(b);
        const bool digitsA = isDigit(runA.front());
        if (digitsA != isDigit(runB.front())) {
            return digitsA ? -1 : 1;
        }
        if (digitsA) {
            runA.remove_prefix(std::min(runA.find_first_not_of('0'), runA.size() - 1));
            runB.remove_prefix(std::min(runB.find_first_not_of('0'), runB.size() - 1));
        }
        if (runA.size() != runB.size()) {
            return runA.size() < runB.size() ? -1 : 1;
        }
        if (const int order = runA.compare(runB); order != 0) {
            return order;
        }
    }
    return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
}

// Contract: the natural order of block device names: by family ("sd", "sr", "loop", ...), then
// by index within the family, so sdb before sdaa and sr2 before sr10. A strict weak order.
bool naturalNameLess(std::string_view a, std::string_view b) {
    const auto split = [](std::string_view name) {
        std::size_t family = name.starts_with("sd") ? 2 : name.find_first_of("0123456789");
        family = std::min(family, name.size());
        return std::pair{name.substr(0, family), name.substr(family)};
    };
    const auto [familyA, indexA] = split(a);
    const auto [familyB, indexB] = split(b);
    if (familyA != familyB) {
        return familyA < familyB;
    }
    const int order = compareIndex(indexA, indexB);
    return order != 0 ? order < 0 : a < b; // "sr01" and "sr1" still get a fixed order
}

// Contract: true for "sg" followed by one or more digits, the names the kernel gives.
bool isScsiGenericName(std::string_view name) {
    return name.size() > 2 && name.starts_with("sg") &&
           std::all_of(name.begin() + 2, name.end(), isDigit);
}

// Contract: true for a name that stays inside the device folder.
bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Contract: the reason an errno stands for; permission is the reason for EACCES and EPERM,
// which differ between a refused open and a refused command.
RefusalReason reasonFor(int error, RefusalReason permission) {
    switch (error) {
    case EACCES:
    case EPERM:
        return permission;
    case EROFS:
        return RefusalReason::WriteProtected;
    case EBUSY:
        return RefusalReason::Busy;
    case ENOMEDIUM:
        return RefusalReason::NoMedium;
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return RefusalReason::Gone;
    default:
        return RefusalReason::IoError;
    }
}

} // namespace

// Contract: stores the paths and calls; touches nothing yet.
LinuxStorageBus::LinuxStorageBus(std::filesystem::path sysBlock, std::filesystem::path deviceDir,
                                 LinuxSystemCalls calls)
    : sysBlock_(std::move(sysBlock)), deviceDir_(std::move(deviceDir)), calls_(std::move(calls)) {}

// Contract: every entry of the sysfs block folder, in natural name order so the order is fixed;
// an unreadable folder gives no candidates, and a listing cut short by an error keeps what it
// had. Forgets the refusals of the previous listing.
std::vector<StorageDevice> LinuxStorageBus::candidates() {
    refusals_.clear();
    std::vector<StorageDevice> devices;
    std::error_code error;
    // increment(error) rather than a range loop, whose ++ throws when an entry vanishes.
    for (std::filesystem::directory_iterator entry(sysBlock_, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string name = entry->path().filename().string();
        devices.push_back({name, typeOf(name)});
    }
    std::sort(devices.begin(), devices.end(), [](const StorageDevice& a, const StorageDevice& b) {
        return naturalNameLess(a.name, b.name);
    });
    return devices;
}

// Contract: sd* with a removable flag of 1 is removable, sr* optical, anything else other. An
// entry that vanished has no flag left and so is other.
StorageDeviceType LinuxStorageBus::typeOf(const std::string& name) const {
    if (name.starts_with("sr")) {
        return StorageDeviceType::Optical;
    }
    if (name.starts_with("sd")) {
        std::ifstream flag(sysBlock_ / name / "removable");
        int removable = 0;
        if (flag >> removable && removable == 1) {
            return StorageDeviceType::Removable;
        }
    }
    return StorageDeviceType::Other;
}

// Contract: <deviceDir>/sgN for the sgN named under the device's sysfs folder, or an empty path
// when there is none (the sg module is not loaded, or the device has gone).
std::filesystem::path LinuxStorageBus::scsiGenericNodeOf(const std::string& name) const {
    std::string found;
    std::error_code error;
    for (std::filesystem::directory_iterator
             entry(sysBlock_ / name / "device" / "scsi_generic", error),
         end;
         !error && entry != end; entry.increment(error)) {
        const std::string node = entry->path().filename().string();
        if (isScsiGenericName(node) && (found.empty() || naturalNameLess(node, found))) {
            found = node;
        }
    }
    return found.empty() ? std::filesystem::path() : deviceDir_ / found;
}

// Contract: opens the device's SCSI generic node, or its block node when it has none, read-write
// without exclusive access; O_NONBLOCK so that an optical drive without a medium still opens.
// The node must be a character device (SCSI generic) or a block device (block node). Returns
// the descriptor, or kInvalidHandle with the reason remembered.
int LinuxStorageBus::open(const std::string& deviceName) {
    if (!isPlainName(deviceName)) {
        return kInvalidHandle;
    }
    // Through the generic node, because the kernel lets the identity command through a block
    // node only to a process with CAP_SYS_RAWIO, and refuses a read-write open of a
    // write-protected disk.
    std::filesystem::path node = scsiGenericNodeOf(deviceName);
    const bool generic = !node.empty();
    if (!generic) {
        node = deviceDir_ / deviceName;
    }
    const std::string path = node.string();
    const int fd = calls_.open(path.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno; // before anything else may change it
        refusals_.push_back({path, reasonFor(error, RefusalReason::NoReadWriteAccess)});
        return kInvalidHandle;
    }
    struct stat status {};
    if (calls_.fstat(fd, &status) != 0) {
        const int error = errno;
        calls_.close(fd);
        refusals_.push_back({path, reasonFor(error, RefusalReason::NoReadWriteAccess)});
        return kInvalidHandle;
    }
    if (generic ? !S_ISCHR(status.st_mode) : !S_ISBLK(status.st_mode)) {
        calls_.close(fd);
        refusals_.push_back({path, RefusalReason::NotADevice});
        return kInvalidHandle;
    }
    openNodes_[fd] = path;
    return fd;
}

// Contract: one SG_IO request reading from the device straight into reply; no sense data is
// asked for. Only the reply bytes decide whether the device is the reader, so neither the
// status nor the count is looked at; an ioctl that fails outright on a handle this bus opened
// is remembered as a refusal.
void LinuxStorageBus::sendCommand(int handle, const ScsiCommand& command, std::uint8_t* reply,
                                  std::size_t replyLength, std::chrono::milliseconds timeout) {
    ScsiCommand cdb = command; // sg_io_hdr takes a non-const pointer
    sg_io_hdr_t request{};
    request.interface_id = 'S';
    request.dxfer_direction = SG_DXFER_FROM_DEV;
    request.cmd_len = static_cast<unsigned char>(cdb.size());
    request.mx_sb_len = 0;
    request.dxfer_len = static_cast<unsigned int>(replyLength);
    request.dxferp = reply;
    request.cmdp = cdb.data();
    request.sbp = nullptr;
    request.timeout = static_cast<unsigned int>(timeout.count()); // SG_IO counts milliseconds
    if (calls_.ioctl(handle, SG_IO, &request) < 0) {
        const int error = errno;
        if (const auto node = openNodes_.find(handle); node != openNodes_.end()) {
            refusals_.push_back({node->second, reasonFor(error, RefusalReason::NoCommandAccess)});
        }
    }
}

// Contract: closes the descriptor; a failure to close changes nothing for the caller.
void LinuxStorageBus::close(int handle) {
    openNodes_.erase(handle);
    calls_.close(handle);
}

// Contract: see the header; the node is the one open() recorded for the handle.
std::string LinuxStorageBus::nodeOf(int handle) const {
    const auto node = openNodes_.find(handle);
    return node != openNodes_.end() ? node->second : std::string();
}

// Contract: the reasons remembered since the last candidates() listing, in the order tried.
std::vector<DeviceRefusal> LinuxStorageBus::refusals() const {
    return refusals_;
}

} // namespace kestrel
