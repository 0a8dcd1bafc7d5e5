// The Windows storage bus with its Win32 calls replaced: which drives it offers, how it opens
// them, and the pass-through request byte for byte.
#include "reader/presence_probe.h"
#include "reader/reader_missing_text.h"
#include "windows/pass_through_request.h"
#include "windows/windows_storage_bus.h"

#include <array>
#include <cstring>
#include <doctest/doctest.h>
#include <map>
#include <string>
#include <vector>

using kestrel::DeviceRefusal;
using kestrel::RefusalReason;
using kestrel::ScsiCommand;
using kestrel::StorageBus;
using kestrel::StorageDeviceType;
using kestrel::WindowsStorageBus;
using kestrel::WindowsSystemCalls;

namespace {

// The presence probe's identity command: operation 0x87, bytes 5 and 7 set to 2.
constexpr ScsiCommand kIdentityCommand{0x87, 0, 0, 0, 0, 0x02, 0, 0x02, 0, 0};

// Everything the replaced calls saw.
struct Recorder {
    // Each root folder passed to the replaced GetDriveTypeW, in call order. A listing of C: to Z:
    // records 24 of them.
    std::vector<std::wstring> driveTypeRoots;
    // Returned for every root that has no entry in driveTypeOf. The first test shows DRIVE_FIXED
    // maps to StorageDeviceType::Other.
    UINT driveType = DRIVE_FIXED;
    std::map<std::wstring, UINT> driveTypeOf; // by root folder, where it is not driveType

    // One record per createFile call, holding the arguments as given. security and templateFile
    // are kept so the tests can check they were null.
    struct Open {
        std::wstring path;
        DWORD access, share, disposition, flags;
        SECURITY_ATTRIBUTES* security;
        HANDLE templateFile;
    };
    std::vector<Open> opens;
    // A successful open returns this value and then advances it by 4, so the first open gets 0x100
    // and the second 0x104. Setting it to INVALID_HANDLE_VALUE makes every open fail, and the
    // value then never advances.
    HANDLE nextHandle = reinterpret_cast<HANDLE>(0x100);
    // Keys are device paths such as \\.\E:. This map is checked before nextHandle, so a listed
    // path fails even while handles are still available.
    std::map<std::wstring, DWORD> openErrorOf; // by device path: the open fails with that error

    // One record per deviceIoControl call. The record is taken before any failure, so failed
    // requests appear in controls too.
    struct Control {
        HANDLE device;
        DWORD code;
        void* input;
        DWORD inputSize;
        void* output;
        DWORD outputSize;
        bool bytesReturnedGiven;
        OVERLAPPED* overlapped;
        // A copy of the first 44 request bytes, taken at call time. The test can then inspect the
        // request after the caller's buffer is gone.
        std::array<std::uint8_t, 44> request;
    };
    std::vector<Control> controls;
    // Written only on success, through the request's DataBuffer. It copies answer.size() bytes, so
    // the answer has to fit the reply area the bus passes.
    std::vector<std::uint8_t> answer; // what the drive writes into the reply area
    DWORD controlError = 0;           // not 0: the request fails with that error

    // Handles passed to closeHandle, in the order they were closed.
    std::vector<HANDLE> closed;

    // Every lambda captures this, so the Recorder must outlive the bus built from these calls.
    // Maps changed after construction take effect on the next call.
    WindowsSystemCalls calls() {
        WindowsSystemCalls c;
        c.getDriveType = [this](const wchar_t* root) {
            driveTypeRoots.emplace_back(root);
            const auto typed = driveTypeOf.find(root);
            return typed != driveTypeOf.end() ? typed->second : driveType;
        };
        c.createFile = [this](const wchar_t* path, DWORD access, DWORD share,
                              SECURITY_ATTRIBUTES* security, DWORD disposition, DWORD flags,
                              HANDLE templateFile) {
            opens.push_back({path, access, share, disposition, flags, security, templateFile});
            // The reason goes through SetLastError so the bus can read it with GetLastError, as it
            // would after a real CreateFileW.
            if (const auto refused = openErrorOf.find(path); refused != openErrorOf.end()) {
                SetLastError(refused->second);
                return INVALID_HANDLE_VALUE;
            }
            const HANDLE handle = nextHandle;
            if (handle != INVALID_HANDLE_VALUE) {
                nextHandle = reinterpret_cast<HANDLE>(reinterpret_cast<std::uintptr_t>(handle) + 4);
            }
            return handle;
        };
        c.deviceIoControl = [this](HANDLE device, DWORD code, void* input, DWORD inputSize,
                                   void* output, DWORD outputSize, DWORD* bytesReturned,
                                   OVERLAPPED* overlapped) {
            Control control{
                device,     code, input, inputSize, output, outputSize, bytesReturned != nullptr,
                overlapped, {}};
            // The copy always takes request.size() (44) bytes from input, so the bus must pass at
            // least a full pass-through request.
            std::memcpy(control.request.data(), input, control.request.size());
            controls.push_back(control);
            if (controlError != 0) {
                SetLastError(controlError);
                return FALSE;
            }
            // On success the input is read as SCSI_PASS_THROUGH_DIRECT, and the answer goes
            // wherever its DataBuffer points, which is the caller's reply area.
            auto* request = static_cast<SCSI_PASS_THROUGH_DIRECT*>(input);
            std::memcpy(request->DataBuffer, answer.data(), answer.size());
            return TRUE;
        };
        // Closing always succeeds, so the tests only check which handles were closed and in what
        // order.
        c.closeHandle = [this](HANDLE handle) {
            closed.push_back(handle);
            return TRUE;
        };
        return c;
    }
};

} // namespace

// Each drive type in turn is reported for all 24 letters. The check covers the letter order, the
// root folder asked about and the type the bus derives.
TEST_CASE("the candidates are the drives C to Z in order, typed by GetDriveTypeW") {
    struct Case {
        UINT driveType;
        StorageDeviceType expected;
    };
    const std::vector<Case> cases = {
        {DRIVE_UNKNOWN, StorageDeviceType::Other},
        {DRIVE_NO_ROOT_DIR, StorageDeviceType::Other},
        {DRIVE_REMOVABLE, StorageDeviceType::Removable},
        {DRIVE_FIXED, StorageDeviceType::Other},
        {DRIVE_REMOTE, StorageDeviceType::Other},
        {DRIVE_CDROM, StorageDeviceType::Optical},
        {DRIVE_RAMDISK, StorageDeviceType::Other},
    };
    for (const Case& c : cases) {
        CAPTURE(c.driveType);
        Recorder recorder;
        recorder.driveType = c.driveType;
        WindowsStorageBus bus(recorder.calls());
        const auto devices = bus.candidates();
        // 'C' to 'Z' is 24 letters.
        REQUIRE(devices.size() == 24);
        REQUIRE(recorder.driveTypeRoots.size() == 24);
        for (std::size_t i = 0; i < devices.size(); ++i) {
            // For example, i = 0 gives "C:" and root "C:\", and i = 23 gives "Z:" and "Z:\".
            const char letter = static_cast<char>('C' + i);
            CHECK(devices[i].name == std::string{letter, ':'});
            CHECK(devices[i].type == c.expected);
            CHECK(recorder.driveTypeRoots[i] ==
                  std::wstring{static_cast<wchar_t>(letter), L':', L'\\'});
        }
        // Listing only types the drives; it never opens a volume.
        CHECK(recorder.opens.empty());
    }
}

TEST_CASE("a drive opens as its volume, read-write and shared, and closes by its handle") {
    Recorder recorder;
    WindowsStorageBus bus(recorder.calls());
    // D: receives handle 0x100 and Z: receives 0x104, but the bus returns its own int handles.
    // Only their difference is checked here.
    const int first = bus.open("D:");
    const int second = bus.open("Z:");
    REQUIRE(first != StorageBus::kInvalidHandle);
    REQUIRE(second != StorageBus::kInvalidHandle);
    CHECK(first != second);
    REQUIRE(recorder.opens.size() == 2);
    CHECK(recorder.opens[0].path == L"\\\\.\\D:");
    CHECK(recorder.opens[1].path == L"\\\\.\\Z:");
    for (const auto& open : recorder.opens) {
        // 0xC0000000 is GENERIC_READ | GENERIC_WRITE, and share 3 is FILE_SHARE_READ |
        // FILE_SHARE_WRITE.
        CHECK(open.access == 0xC0000000u);
        CHECK(open.share == 3u);
        CHECK(open.security == nullptr);
        CHECK(open.disposition == 3u); // OPEN_EXISTING
        CHECK(open.flags == 0x80u);    // FILE_ATTRIBUTE_NORMAL
        CHECK(open.templateFile == nullptr);
    }
    bus.close(second);
    // The second close of the same int handle reaches no closeHandle call, which is why closed has
    // two entries.
    bus.close(second); // already closed: nothing happens
    bus.close(first);
    REQUIRE(recorder.closed.size() == 2);
    // The closes follow the order of the bus.close calls: Z:'s 0x104 first, then D:'s 0x100.
    CHECK(recorder.closed[0] == reinterpret_cast<HANDLE>(0x104));
    CHECK(recorder.closed[1] == reinterpret_cast<HANDLE>(0x100));
}

TEST_CASE("a volume that cannot be opened gives the invalid handle and is never closed") {
    Recorder recorder;
    // With no openErrorOf entry, this alone makes the open fail.
    recorder.nextHandle = INVALID_HANDLE_VALUE;
    {
        WindowsStorageBus bus(recorder.calls());
        CHECK(bus.open("E:") == StorageBus::kInvalidHandle);
        std::uint8_t reply[2] = {0, 0};
        // Neither a request nor a close on kInvalidHandle reaches the replaced calls. The bus also
        // ends inside this block, so its destructor closes nothing either.
        bus.sendCommand(StorageBus::kInvalidHandle, kIdentityCommand, reply, 2,
                        std::chrono::milliseconds(2000));
        bus.close(StorageBus::kInvalidHandle);
    }
    CHECK(recorder.controls.empty());
    CHECK(recorder.closed.empty());
}

// Each case fails either the open or the request, and exactly one refusal for "E:" with the mapped
// reason must result.
TEST_CASE("a drive that cannot be opened or asked is remembered with the reason the system gave") {
    struct Case {
        const char* name;
        DWORD openError;    // 0: the volume opens
        DWORD controlError; // 0: the request goes through
        RefusalReason reason;
    };
    const std::vector<Case> cases = {
        {"no right to open it", ERROR_ACCESS_DENIED, 0, RefusalReason::NoReadWriteAccess},
        {"write-protected", ERROR_WRITE_PROTECT, 0, RefusalReason::WriteProtected},
        {"opened by someone else", ERROR_SHARING_VIOLATION, 0, RefusalReason::Busy},
        {"no medium", ERROR_NOT_READY, 0, RefusalReason::NoMedium},
        {"gone", ERROR_FILE_NOT_FOUND, 0, RefusalReason::Gone},
        {"gone with its path", ERROR_PATH_NOT_FOUND, 0, RefusalReason::Gone},
        {"any other failure", ERROR_GEN_FAILURE, 0, RefusalReason::IoError},
        {"no right to send the command", 0, ERROR_ACCESS_DENIED, RefusalReason::NoCommandAccess},
        {"a request that fails otherwise", 0, ERROR_INVALID_FUNCTION, RefusalReason::IoError},
    };
    for (const Case& c : cases) {
        const std::string caseName = c.name;
        CAPTURE(caseName);
        Recorder recorder;
        // Only E:'s device path fails to open; the other drives are unaffected.
        if (c.openError != 0)
            recorder.openErrorOf[L"\\\\.\\E:"] = c.openError;
        recorder.controlError = c.controlError;
        WindowsStorageBus bus(recorder.calls());
        // A listing before any open has no refusals.
        bus.candidates();
        CHECK(bus.refusals().empty());
        const int handle = bus.open("E:");
        // The handle is invalid exactly when the case sets an open error.
        CHECK((handle == StorageBus::kInvalidHandle) == (c.openError != 0));
        std::uint8_t reply[2] = {0, 0};
        // After a failed open this call sends nothing, so the refusal comes from the open.
        // Otherwise it comes from the failing request.
        bus.sendCommand(handle, kIdentityCommand, reply, 2, std::chrono::milliseconds(2000));
        // The refusal carries the drive name as passed to open, not the device path.
        CHECK(bus.refusals() == std::vector<DeviceRefusal>{{"E:", c.reason}});
        // A new listing starts afresh.
        bus.candidates();
        // Refusals from before this listing are gone.
        CHECK(bus.refusals().empty());
    }
}

// The probe runs over replaced calls in which every drive that opens answers with two zero bytes,
// so no drive is taken as the reader.
TEST_CASE("a drive refused for lack of rights is named on the no-reader message's second line") {
    // D: optical and E: removable refused, F: removable busy, G: removable but not the reader.
    Recorder recorder;
    // Letters not listed here stay DRIVE_FIXED.
    recorder.driveTypeOf[L"D:\\"] = DRIVE_CDROM;
    recorder.driveTypeOf[L"E:\\"] = DRIVE_REMOVABLE;
    recorder.driveTypeOf[L"F:\\"] = DRIVE_REMOVABLE;
    recorder.driveTypeOf[L"G:\\"] = DRIVE_REMOVABLE;
    recorder.openErrorOf[L"\\\\.\\D:"] = ERROR_ACCESS_DENIED;
    recorder.openErrorOf[L"\\\\.\\E:"] = ERROR_ACCESS_DENIED;
    recorder.openErrorOf[L"\\\\.\\F:"] = ERROR_SHARING_VIOLATION;
    recorder.answer = {0x00, 0x00};
    WindowsStorageBus bus(recorder.calls());
    CHECK(kestrel::FindReaderDrive(bus) == StorageBus::kInvalidHandle);
    // Only the two access-denied drives are named on the second line; F:'s busy refusal is left
    // out.
    CHECK(kestrel::readerMissingText(bus.refusals()) == u"未连接指纹仪!\nD:、E:：没有读写权限");

    // With only the busy drive refused, the message is the first line alone.
    recorder.openErrorOf.erase(L"\\\\.\\D:");
    // The calls read the recorder's maps live, so the next probe sees D: and E: open normally.
    recorder.openErrorOf.erase(L"\\\\.\\E:");
    // The access refusals from the first run are not carried into this one.
    CHECK(kestrel::FindReaderDrive(bus) == StorageBus::kInvalidHandle);
    CHECK(kestrel::readerMissingText(bus.refusals()) == u"未连接指纹仪!");
}

// Only handles still open when the bus ends are closed by it, and an explicit close is not
// repeated.
TEST_CASE("a bus that ends closes the volumes still open") {
    Recorder recorder;
    {
        WindowsStorageBus bus(recorder.calls());
        // F: gets 0x100 and is left open. G: gets 0x104 and is closed at once, so it comes first
        // in closed.
        bus.open("F:");
        bus.close(bus.open("G:"));
    }
    REQUIRE(recorder.closed.size() == 2);
    CHECK(recorder.closed[0] == reinterpret_cast<HANDLE>(0x104));
    CHECK(recorder.closed[1] == reinterpret_cast<HANDLE>(0x100));
}

TEST_CASE("the identity request is the 44-byte pass-through request, byte for byte") {
    Recorder recorder;
    // These bytes reach reply only through the request's DataBuffer.
    recorder.answer = {0x55, 0x33};
    WindowsStorageBus bus(recorder.calls());
    const int handle = bus.open("H:");
    std::uint8_t reply[2] = {0, 0};
    bus.sendCommand(handle, kIdentityCommand, reply, 2, std::chrono::milliseconds(2000));

    REQUIRE(recorder.controls.size() == 1);
    const auto& control = recorder.controls[0];
    CHECK(control.device == reinterpret_cast<HANDLE>(0x100));
    // 0x4D014 is IOCTL_SCSI_PASS_THROUGH_DIRECT.
    CHECK(control.code == 0x4D014u);
    CHECK(control.input == control.output); // the same buffer carries the request both ways
    // 44 bytes with a 4-byte DataBuffer, as the expected layout has, is the structure's size with
    // 4-byte pointers, as in a 32-bit build.
    CHECK(control.inputSize == 44u);
    CHECK(control.outputSize == 44u);
    CHECK(control.bytesReturnedGiven);
    CHECK(control.overlapped == nullptr);

    // Only the low 32 bits of the address are kept. a(shift) takes its bytes little-endian, so an
    // address of 0x0019F2A4 gives A4, F2, 19, 00.
    const auto replyAddress = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(reply));
    const auto a = [replyAddress](int shift) {
        return static_cast<std::uint8_t>(replyAddress >> shift);
    };
    // clang-format off
    const std::array<std::uint8_t, 44> expected = {
        44, 0,                              // Length
        0,                                  // ScsiStatus
        0,                                  // PathId
        1,                                  // TargetId
        0,                                  // Lun
        10,                                 // CdbLength
        0,                                  // SenseInfoLength
        1,                                  // DataIn: from the device
        0, 0, 0,                            // alignment
        2, 0, 0, 0,                         // DataTransferLength
        2, 0, 0, 0,                         // TimeOutValue, in seconds
        a(0), a(8), a(16), a(24),           // DataBuffer: the reply area itself
        44, 0, 0, 0,                        // SenseInfoOffset
        0x87, 0, 0, 0, 0, 0x02, 0, 0x02, 0, 0, // the command
        0, 0, 0, 0, 0, 0,                   // rest of the command block
    };
    // clang-format on
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Names the offset of any byte that differs.
        CAPTURE(i);
        CHECK(control.request[i] == expected[i]);
    }
    // The answer arriving here shows that DataBuffer pointed at reply itself.
    CHECK(reply[0] == 0x55);
    CHECK(reply[1] == 0x33);
}

// The time-out is a ceiling division of the milliseconds by 1000 with a floor of one second. 1500
// gives 2, 2001 gives 3, and 0 gives 1, so a zero time-out is never sent.
TEST_CASE("the time-out goes in whole seconds, rounded up") {
    struct Case {
        long long milliseconds;
        std::uint32_t seconds;
    };
    const std::vector<Case> cases = {{2000, 2}, {1500, 2}, {2001, 3}, {1, 1}, {0, 1}, {60000, 60}};
    for (const Case& c : cases) {
        CAPTURE(c.milliseconds);
        std::uint8_t reply[2] = {0, 0};
        // Builds the request directly, without a bus or replaced calls.
        const SCSI_PASS_THROUGH_DIRECT request = kestrel::MakePassThroughRequest(
            kIdentityCommand, reply, 2, std::chrono::milliseconds(c.milliseconds));
        CHECK(request.TimeOutValue == c.seconds);
    }
}

// The default-constructed bus uses the real Win32 calls.
TEST_CASE("under Wine, the real calls type the prefix's drives and reach their volumes") {
    // The test fixture maps one CD-ROM and one removable drive onto an empty folder; the
    // prefix's own C: is a fixed disk.
    const std::string optical = KESTREL_WINE_OPTICAL_DRIVE;
    // The build supplies both drive names as strings such as the "E:" form used elsewhere.
    const std::string removable = KESTREL_WINE_REMOVABLE_DRIVE;
    WindowsStorageBus bus;
    const auto devices = bus.candidates();
    REQUIRE(devices.size() == 24);
    for (const auto& device : devices) {
        CAPTURE(device.name);
        // Every other letter, including the fixed C: and unmapped letters, must come out as Other.
        const StorageDeviceType expected = device.name == optical     ? StorageDeviceType::Optical
                                           : device.name == removable ? StorageDeviceType::Removable
                                                                      : StorageDeviceType::Other;
        CHECK(device.type == expected);
    }

    // Both volumes open read-write; behind a folder there is no SCSI device, so the request
    // fails and the cleared reply stays as it was.
    for (const std::string& name : {optical, removable}) {
        CAPTURE(name);
        const int handle = bus.open(name);
        REQUIRE(handle != StorageBus::kInvalidHandle);
        std::uint8_t reply[2] = {0, 0};
        // The failure adds an IoError refusal for this drive, as in the earlier table.
        bus.sendCommand(handle, kIdentityCommand, reply, 2, std::chrono::milliseconds(2000));
        CHECK(reply[0] == 0);
        CHECK(reply[1] == 0);
        bus.close(handle);
    }
    // A letter with no drive behind it does not open, and is remembered as gone.
    bus.candidates();
    CHECK(bus.open("Q:") == StorageBus::kInvalidHandle);
    // A missing drive gives ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND, and both map to Gone.
    CHECK(bus.refusals() == std::vector<DeviceRefusal>{{"Q:", RefusalReason::Gone}});
}
