// kestrel-tcmu-drive: one stand-in SCSI device for the kernel check, served from user space
// through the kernel's user backstore (target_core_user, a UIO command ring). The guest kernel
// reaches it through its own sd, sr and sg drivers, so the presence probe meets it as it would
// meet a drive on USB. Usage: kestrel-tcmu-drive <uio node> <product> <kind> <identity>
//   kind: fixed (disk, not removable), removable, protected (removable, write-protected), cd
//   identity: reader (answers the identity command with 0x55 0x33), refuse (CHECK CONDITION,
//             invalid operation code), silent (never answers it; the command ends only when the
//             host aborts it)
// Prints one line per command it receives, "<product> <operation code in hex> <time>", so the
// check can tell which devices were asked, and when.
#include "tcmu_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Identity { Reader, Refuse, Silent };

struct Drive {
    std::string product;
    std::uint8_t peripheralType = 0; // 0 disk, 5 CD
    bool removable = false;          // the RMB bit of the INQUIRY data
    bool writeProtected = false;     // the WP bit of the MODE SENSE header
    std::uint32_t blockSize = 512;
    std::uint64_t blocks = 2048;
    Identity identity = Identity::Reader;
};

constexpr std::uint8_t kGood = 0x00;
constexpr std::uint8_t kCheckCondition = 0x02;
constexpr std::uint8_t kTaskAborted = 0x40;

struct Reply {
    bool hold = false; // the command is left unanswered
    std::uint8_t status = kGood;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> sense;
};

// Fixed-format sense data: ILLEGAL REQUEST with the given additional sense code.
Reply illegalRequest(std::uint8_t asc) {
    Reply reply;
    reply.status = kCheckCondition;
    reply.sense.assign(18, 0);
    reply.sense[0] = 0x70;
    reply.sense[2] = 0x05;
    reply.sense[7] = 10;
    reply.sense[12] = asc;
    return reply;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value);
    }
}

Reply inquiry(const Drive& drive, const std::uint8_t* cdb) {
    Reply reply;
    if ((cdb[1] & 0x01) != 0) { // vital product data: only the list of pages, which is itself
        if (cdb[2] != 0x00) {
            return illegalRequest(0x24); // invalid field in CDB
        }
        reply.data = {drive.peripheralType, 0x00, 0x00, 0x01, 0x00};
        return reply;
    }
    reply.data.assign(36, ' ');
    reply.data[0] = drive.peripheralType;
    reply.data[1] = drive.removable ? 0x80 : 0x00;
    reply.data[2] = 0x05; // SPC-3
    reply.data[3] = 0x02;
    reply.data[4] = 36 - 5;
    reply.data[5] = reply.data[6] = reply.data[7] = 0;
    const std::string vendor = "KESTREL";
    std::copy(vendor.begin(), vendor.end(), reply.data.begin() + 8);
    const std::string product = drive.product.substr(0, 16);
    std::copy(product.begin(), product.end(), reply.data.begin() + 16);
    reply.data[32] = '1';
    return reply;
}

// Contract: the answer of the drive to one command; hold for the identity command of a silent
// drive.
Reply respond(const Drive& drive, const std::uint8_t* cdb) {
    Reply reply;
    switch (cdb[0]) {
    case 0x87: // the reader's identity command
        if (drive.identity == Identity::Reader) {
            reply.data = {0x55, 0x33};
        } else if (drive.identity == Identity::Refuse) {
            return illegalRequest(0x20); // invalid command operation code
        } else {
            reply.hold = true;
        }
        return reply;
    case 0x12:
        return inquiry(drive, cdb);
    case 0x00: // TEST UNIT READY
    case 0x1b: // START STOP UNIT
    case 0x1e: // PREVENT ALLOW MEDIUM REMOVAL
    case 0x35: // SYNCHRONIZE CACHE
        return reply;
    case 0x1a: // MODE SENSE(6): the header alone, no pages
        reply.data = {3, 0, static_cast<std::uint8_t>(drive.writeProtected ? 0x80 : 0), 0};
        return reply;
    case 0x5a: // MODE SENSE(10)
        reply.data = {0, 6, 0, static_cast<std::uint8_t>(drive.writeProtected ? 0x80 : 0),
                      0, 0, 0, 0};
        return reply;
    case 0x25: // READ CAPACITY(10)
        reply.data.assign(8, 0);
        putBigEndian(reply.data, 0, drive.blocks - 1, 4);
        putBigEndian(reply.data, 4, drive.blockSize, 4);
        return reply;
    case 0x9e: // SERVICE ACTION IN(16): READ CAPACITY(16) only
        if ((cdb[1] & 0x1f) != 0x10) {
            return illegalRequest(0x24);
        }
        reply.data.assign(32, 0);
        putBigEndian(reply.data, 0, drive.blocks - 1, 8);
        putBigEndian(reply.data, 8, drive.blockSize, 4);
        return reply;
    case 0x08: // READ(6), (10), (12), (16): an empty medium, all zeros
    case 0x28:
    case 0xa8:
    case 0x88:
        return reply;
    default:
        return illegalRequest(0x20);
    }
}

std::optional<Drive> driveFrom(const std::string& product, const std::string& kind,
                               const std::string& identity) {
    Drive drive;
    drive.product = product;
    if (kind == "fixed") {
    } else if (kind == "removable") {
        drive.removable = true;
    } else if (kind == "protected") {
        drive.removable = true;
        drive.writeProtected = true;
    } else if (kind == "cd") {
        drive.peripheralType = 5;
        drive.removable = true;
        drive.blockSize = 2048;
    } else {
        return std::nullopt;
    }
    if (identity == "reader") {
        drive.identity = Identity::Reader;
    } else if (identity == "refuse") {
        drive.identity = Identity::Refuse;
    } else if (identity == "silent") {
        drive.identity = Identity::Silent;
    } else {
        return std::nullopt;
    }
    return drive;
}

// The command ring shared with the kernel. The mailbox and entries are packed structures in
// shared memory, laid out as kTcmuLayout says: fields are read and written by byte offset.
class Ring {
  public:
    explicit Ring(char* base) : base_(base) {}

    std::uint32_t head() const { return load(kTcmuLayout.mailboxCmdHead); }
    std::uint32_t tail() const { return load(kTcmuLayout.mailboxCmdTail); }
    void setTail(std::uint32_t tail) {
        __atomic_store_n(word(kTcmuLayout.mailboxCmdTail), tail, __ATOMIC_RELEASE);
    }
    std::uint32_t size() const { return load(kTcmuLayout.mailboxCmdrSize); }
    char* entry(std::uint32_t offset) const {
        return base_ + load(kTcmuLayout.mailboxCmdrOff) + offset;
    }
    // Offsets in entries (the CDB, data buffers) count from the start of the mapping.
    char* at(std::uint64_t offset) const { return base_ + offset; }

  private:
    std::uint32_t* word(std::size_t offset) const {
        return reinterpret_cast<std::uint32_t*>(base_ + offset);
    }
    std::uint32_t load(std::size_t offset) const {
        return __atomic_load_n(word(offset), __ATOMIC_ACQUIRE);
    }
    char* base_;
};

// The value of type T stored at a possibly unaligned address.
template <typename T> T fieldAt(const char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::uint32_t operationOf(std::uint32_t lenOp) {
    return lenOp & kTcmuLayout.opMask;
}
std::uint32_t lengthOf(std::uint32_t lenOp) {
    return lenOp & ~kTcmuLayout.opMask;
}
// Contract: prints "<product> <what> <seconds.microseconds of the wall clock>", the clock strace
// -tt shows, so a command's arrival can be set beside the probe's request.
void log(const Drive& drive, const std::string& what) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("%s %s %lld.%06ld\n", drive.product.c_str(), what.c_str(),
                static_cast<long long>(now.tv_sec), now.tv_nsec / 1000);
}

std::uint16_t commandId(const char* entry) {
    return fieldAt<std::uint16_t>(entry + kTcmuLayout.hdrCmdId);
}

// Contract: writes the reply into the command's data buffers (zeros past the reply) and its
// response fields. The response overlays the request, so the buffers are read first.
void complete(const Ring& ring, char* entry, const Reply& reply) {
    const auto count = fieldAt<std::uint32_t>(entry + kTcmuLayout.reqIovCnt);
    std::size_t done = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* iov = entry + kTcmuLayout.reqIov + i * kTcmuLayout.iovecSize;
        char* buffer = ring.at(fieldAt<std::uint64_t>(iov + kTcmuLayout.iovBase));
        const auto length = fieldAt<std::size_t>(iov + kTcmuLayout.iovLen);
        std::memset(buffer, 0, length);
        if (done < reply.data.size()) {
            const std::size_t n = std::min(length, reply.data.size() - done);
            std::memcpy(buffer, reply.data.data() + done, n);
            done += n;
        }
    }
    std::vector<char> sense(kTcmuLayout.senseBufferSize, 0);
    std::copy_n(reply.sense.begin(), std::min(reply.sense.size(), sense.size()), sense.begin());
    std::memcpy(entry + kTcmuLayout.rspSenseBuffer, sense.data(), sense.size());
    entry[kTcmuLayout.rspScsiStatus] = static_cast<char>(reply.status);
}

// Contract: true when a task management entry between from and head names the command id.
bool abortedLater(const Ring& ring, std::uint32_t from, std::uint32_t head, std::uint16_t id) {
    for (std::uint32_t offset = from; offset != head;) {
        const char* entry = ring.entry(offset);
        const auto lenOp = fieldAt<std::uint32_t>(entry + kTcmuLayout.hdrLenOp);
        if (operationOf(lenOp) == kTcmuLayout.opTmr) {
            const auto count = fieldAt<std::uint32_t>(entry + kTcmuLayout.tmrCmdCnt);
            for (std::uint32_t i = 0; i < count; ++i) {
                if (fieldAt<std::uint16_t>(entry + kTcmuLayout.tmrCmdIds + 2 * i) == id) {
                    return true;
                }
            }
        }
        offset = (offset + lengthOf(lenOp)) % ring.size();
    }
    return false;
}

// Contract: answers the entries from the tail on, in order, and moves the tail past them; stops
// at a held command until a later task management entry names it, then ends it as aborted.
void serve(Ring& ring, const Drive& drive, std::optional<std::uint16_t>& held) {
    std::uint32_t tail = ring.tail();
    const std::uint32_t head = ring.head();
    while (tail != head) {
        char* entry = ring.entry(tail);
        const auto lenOp = fieldAt<std::uint32_t>(entry + kTcmuLayout.hdrLenOp);
        const std::uint32_t next = (tail + lengthOf(lenOp)) % ring.size();
        if (operationOf(lenOp) == kTcmuLayout.opCmd) {
            if (held && *held == commandId(entry)) {
                if (!abortedLater(ring, next, head, *held)) {
                    break;
                }
                log(drive, "aborted");
                Reply aborted;
                aborted.status = kTaskAborted;
                complete(ring, entry, aborted);
                held.reset();
            } else {
                std::uint8_t cdb[16];
                std::memcpy(cdb, ring.at(fieldAt<std::uint64_t>(entry + kTcmuLayout.reqCdbOff)),
                            sizeof cdb);
                char code[3];
                std::snprintf(code, sizeof code, "%02x", cdb[0]);
                log(drive, code);
                const Reply reply = respond(drive, cdb);
                if (reply.hold) {
                    held = commandId(entry);
                    log(drive, "held");
                    break;
                }
                complete(ring, entry, reply);
            }
        } else if (operationOf(lenOp) == kTcmuLayout.opTmr) {
            const auto type = static_cast<std::uint8_t>(entry[kTcmuLayout.tmrType]);
            log(drive, "task-management-" + std::to_string(type));
        }
        tail = next;
    }
    std::fflush(stdout);
    ring.setTail(tail);
}

std::size_t mapSize(const std::string& uioNode) {
    const std::string name = uioNode.substr(uioNode.rfind('/') + 1);
    std::ifstream file("/sys/class/uio/" + name + "/maps/map0/size");
    std::string text;
    file >> text;
    return text.empty() ? 0 : std::stoull(text, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Drive> drive =
        argc == 5 ? driveFrom(argv[2], argv[3], argv[4]) : std::nullopt;
    if (!drive) {
        std::fprintf(stderr,
                     "usage: %s <uio node> <product> fixed|removable|protected|cd "
                     "reader|refuse|silent\n",
                     argv[0]);
        return 2;
    }
    const int fd = open(argv[1], O_RDWR);
    const std::size_t size = mapSize(argv[1]);
    void* map = fd < 0 || size == 0
                    ? MAP_FAILED
                    : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        std::fprintf(stderr, "%s: cannot map %s: %s\n", argv[0], argv[1], std::strerror(errno));
        return 1;
    }
    Ring ring(static_cast<char*>(map));
    std::optional<std::uint16_t> held;
    for (;;) {
        serve(ring, *drive, held);
        // Tells the kernel that the tail moved, then sleeps until it posts more entries.
        std::uint32_t event = 0;
        if (write(fd, &event, sizeof event) != sizeof event ||
            read(fd, &event, sizeof event) != sizeof event) {
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], std::strerror(errno));
            return 1;
        }
    }
}
