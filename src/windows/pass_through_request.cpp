// Builds the SCSI pass-through request of the presence probe on Windows.
#include "windows/pass_through_request.h"

#include <algorithm>

namespace kestrel {

namespace {

// Contract: the target the reader answers on; drives with a single target ignore it.
constexpr UCHAR kReaderTargetId = 1;

// Contract: whole seconds, rounded up so a short time-out never becomes 0, clamped to a DWORD.
ULONG timeoutSeconds(std::chrono::milliseconds timeout) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(timeout).count();
    return static_cast<ULONG>(std::clamp<long long>(seconds, 1, 0xFFFFFFFFLL));
}

} // namespace

SCSI_PASS_THROUGH_DIRECT MakePassThroughRequest(const ScsiCommand& command, std::uint8_t* reply,
                                                std::size_t replyLength,
                                                std::chrono::milliseconds timeout) {
    SCSI_PASS_THROUGH_DIRECT request{};
    request.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    request.TargetId = kReaderTargetId;
    request.CdbLength = static_cast<UCHAR>(command.size());
    request.SenseInfoLength = 0;
    request.DataIn = SCSI_IOCTL_DATA_IN;
    request.DataTransferLength = static_cast<ULONG>(replyLength);
    request.TimeOutValue = timeoutSeconds(timeout);
    request.DataBuffer = reply;
    request.SenseInfoOffset = sizeof(SCSI_PASS_THROUGH_DIRECT);
    std::copy(command.begin(), command.end(), request.Cdb);
    return request;
}

} // namespace kestrel
