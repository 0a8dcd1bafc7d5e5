#pragma once
// The presence probe: finds the fingerprint reader among the storage devices by the two bytes
// it answers to one particular SCSI command, before the enrolment touches the module library.
#include "reader/storage_bus.h"

namespace kestrel {

// Operation code 0x87 with bytes 5 and 7 set to 2.
inline constexpr ScsiCommand kReaderIdentityCommand{0x87, 0x00, 0x00, 0x00, 0x00,
                                                    0x02, 0x00, 0x02, 0x00, 0x00};
inline constexpr std::size_t kReaderReplyLength = 2;
// The reader's answer: 'U', '3'.
inline constexpr std::uint8_t kReaderReplyFirst = 0x55;
inline constexpr std::uint8_t kReaderReplySecond = 0x33;
// Short enough that a drive that never answers does not freeze the window for long.
inline constexpr std::chrono::milliseconds kReaderProbeTimeout{2000};

// Returns the open handle of the first removable or optical candidate that is the reader
// (the caller closes it), or StorageBus::kInvalidHandle. No other handle stays open.
int FindReaderDrive(StorageBus& bus);

// Asks the device behind an open handle for its identity; true when it is the reader. Neither
// opens nor closes the handle.
bool ProbeReaderDrive(StorageBus& bus, int handle);

} // namespace kestrel
