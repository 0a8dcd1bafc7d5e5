#pragma once
// Two-capture enrolment: probes for the reader, opens the module, takes one finger twice,
// merges the captures and uploads the 512-byte template into the caller's area.
#include "reader/enrolment_window.h"
#include "reader/module_state.h"

#include <cstdint>

namespace kestrel {

class ModuleLibrary;
class StorageBus;

// Returns 1 when area holds a new template, else 0; the module is closed and
// module.deviceHandle is -1 on every exit.
int CaptureTemplate(EnrolmentWindow& window, ModuleState& module, std::uint8_t* area,
                    ModuleLibrary& library, StorageBus& bus);

// The same with the backends installed for this process (installReaderBackends).
int CaptureTemplate(EnrolmentWindow& window, ModuleState& module, std::uint8_t* area);

} // namespace kestrel
