// Two-capture enrolment (capture_template.h).
#include "reader/capture_template.h"

#include "reader/enrolment_sequence.h"
#include "reader/enrolment_texts.h"
#include "reader/presence_probe.h"
#include "reader/reader_backends.h"
#include "reader/reader_missing_text.h"

namespace kestrel {

// Contract: without a reader shows the box (with the devices that could not be asked for
// lack of permission, when there are such) and returns 0 before any library call; with one,
// closes the probe's handle at once (only the yes or no is needed) and runs the enrolment.
int CaptureTemplate(EnrolmentWindow& window, ModuleState& module, std::uint8_t* area,
                    ModuleLibrary& library, StorageBus& bus) {
    const int drive = FindReaderDrive(bus);
    if (drive == StorageBus::kInvalidHandle) {
        window.showReaderMessage(readerMissingText(bus.refusals()), enrolment_texts::kBoxCaption);
        return 0;
    }
    bus.close(drive);
    return EnrolmentSequence(window, module, area, library).run();
}

// Contract: as above, with the backends installed for this process.
int CaptureTemplate(EnrolmentWindow& window, ModuleState& module, std::uint8_t* area) {
    return CaptureTemplate(window, module, area, installedModuleLibrary(), installedStorageBus());
}

} // namespace kestrel
