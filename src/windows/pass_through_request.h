#pragma once
// The SCSI pass-through request the presence probe sends on Windows: the platform's 44-byte
// SCSI_PASS_THROUGH_DIRECT of the 32-bit layout, reading the reply straight into the caller's
// buffer, with no sense data.
#include "reader/storage_bus.h"
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <windows.h>
// In this order: each needs the ones before it.
#include <winioctl.h>

#include <ntddscsi.h>

namespace kestrel {

// The request is the same 44 bytes whatever the drive: these checks hold the layout to it.
static_assert(sizeof(void*) == 4, "the Windows build is 32-bit");
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 44);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Length) == 0);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, ScsiStatus) == 2);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, PathId) == 3);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, TargetId) == 4);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Lun) == 5);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, CdbLength) == 6);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoLength) == 7);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataIn) == 8);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataTransferLength) == 12);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, TimeOutValue) == 16);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, DataBuffer) == 20);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, SenseInfoOffset) == 24);
static_assert(offsetof(SCSI_PASS_THROUGH_DIRECT, Cdb) == 28);
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT::Cdb) == 16);

inline constexpr DWORD kScsiPassThroughDirectCode = 0x4D014;
static_assert(IOCTL_SCSI_PASS_THROUGH_DIRECT == kScsiPassThroughDirectCode);

// Fills a cleared request: target 1, a 10-byte command, data flowing from the device into
// reply (replyLength bytes), the time-out in whole seconds rounded up (at least 1, because the
// platform counts this field in seconds), no sense data (its offset points just past the
// request). reply must outlive the request's use.
SCSI_PASS_THROUGH_DIRECT MakePassThroughRequest(const ScsiCommand& command, std::uint8_t* reply,
                                                std::size_t replyLength,
                                                std::chrono::milliseconds timeout);

} // namespace kestrel
