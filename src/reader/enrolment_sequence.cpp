// One run of the two-capture enrolment (enrolment_sequence.h).
#include "reader/enrolment_sequence.h"

#include "reader/enrolment_texts.h"

#include <cassert>
#include <cstring>

namespace kestrel {

namespace texts = enrolment_texts;

// Contract: keeps references only; nothing is called before run().
EnrolmentSequence::EnrolmentSequence(EnrolmentWindow& window, ModuleState& module,
                                     std::uint8_t* area, ModuleLibrary& library)
    : window_(window), module_(module), area_(area), library_(library) {}

// Contract: open, capture 1, lift wait, capture 2, merge and upload, each only after the one
// before succeeded; whatever ends the run, the close comes last.
int EnrolmentSequence::run() {
    if (!open()) {
        window_.setStatusText(texts::kReaderMissing);
        close();
        return 0;
    }
    int result = 0;
    if (capture(ModuleLibrary::kFirstBuffer, texts::kFirstCapturePrompt) == Outcome::Done &&
        waitForLift() == Outcome::Done &&
        capture(ModuleLibrary::kSecondBuffer, texts::kSecondCapturePrompt) == Outcome::Done &&
        mergeAndUpload()) {
        result = 1;
    }
    close();
    return result;
}

// Contract: true when the library reports the module open. The handle member is -1 just
// before the call so that a library which stores nothing leaves nothing to close.
bool EnrolmentSequence::open() {
    // At most one module is open at a time: the last enrolment closed its own.
    assert(module_.deviceHandle == -1);
    module_.deviceHandle = -1;
    std::int32_t unused = 0;
    return library_.PSAutoOpen(&module_.deviceHandle, &unused, ModuleLibrary::kModuleAddress,
                               ModuleLibrary::kOpenFourthValue,
                               ModuleLibrary::kOpenFifthValue) == 0;
}

// Contract: Done when the features of one image are in bufferId. A poor image shows its text,
// pauses and starts the capture again with a fresh attempt count; the kMaxPoorImages-th poor
// image, or kMaxFailedAttempts attempts without an image, give Failed.
EnrolmentSequence::Outcome EnrolmentSequence::capture(std::int32_t bufferId,
                                                      std::u16string_view prompt) {
    for (int poorImages = 0;;) {
        if (takeImage(prompt) == Outcome::Failed) {
            return Outcome::Failed;
        }
        if (library_.PSGenChar(module_.deviceHandle, ModuleLibrary::kModuleAddress, bufferId) ==
            0) {
            return Outcome::Done;
        }
        window_.setStatusText(texts::kPoorImage);
        window_.pause(kRetryPauseMs);
        if (++poorImages == kMaxPoorImages) {
            return Outcome::Failed;
        }
    }
}

// Contract: Done once the module has taken an image. Every failed attempt pauses, then shows
// the prompt, and only then counts, so a finger already on the sensor never sees the prompt.
EnrolmentSequence::Outcome EnrolmentSequence::takeImage(std::u16string_view prompt) {
    for (int failedAttempts = 0;;) {
        if (library_.PSGetImage(module_.deviceHandle, ModuleLibrary::kModuleAddress) == 0) {
            return Outcome::Done;
        }
        window_.pause(kRetryPauseMs);
        ++failedAttempts;
        window_.setStatusText(prompt);
        if (failedAttempts == kMaxFailedAttempts) {
            return Outcome::Failed;
        }
    }
}

// Contract: Done when the module reports no finger. A finger still down pauses, shows the lift
// text and polls again, at most kMaxLiftPauses times; any answer other than "finger" or "no
// finger" means the module stopped answering and fails at once. Failing leaves the status.
EnrolmentSequence::Outcome EnrolmentSequence::waitForLift() {
    std::int32_t status = library_.PSGetImage(module_.deviceHandle, ModuleLibrary::kModuleAddress);
    for (int pauses = 0; status != ModuleLibrary::kNoFinger; ++pauses) {
        if (status != 0 || pauses == kMaxLiftPauses) {
            return Outcome::Failed;
        }
        window_.pause(kLiftPollPauseMs);
        window_.setStatusText(texts::kLiftFinger);
        status = library_.PSGetImage(module_.deviceHandle, ModuleLibrary::kModuleAddress);
    }
    return Outcome::Done;
}

// Contract: true when the merged template is in the area. The area is zeroed first, so a
// failed merge leaves 512 zero bytes; the upload is tried only after a merge.
bool EnrolmentSequence::mergeAndUpload() {
    std::memset(area_, 0, ModuleLibrary::kTemplateSize);
    if (library_.PSRegModule(module_.deviceHandle, ModuleLibrary::kModuleAddress) == 0 &&
        library_.PSUpChar(module_.deviceHandle, ModuleLibrary::kModuleAddress,
                          ModuleLibrary::kSecondBuffer, area_, &module_.templateLength) == 0) {
        return true;
    }
    window_.setStatusText(texts::kTemplateFailed);
    return false;
}

// Contract: closes the module when a handle is held (also one stored by a failed open);
// afterwards the handle member is -1.
void EnrolmentSequence::close() {
    if (module_.deviceHandle != -1) {
        library_.PSCloseDeviceEx(module_.deviceHandle);
        module_.deviceHandle = -1;
    }
}

} // namespace kestrel
