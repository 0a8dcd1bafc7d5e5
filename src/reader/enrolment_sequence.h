#pragma once
// One run of the two-capture enrolment: open the module, take the finger into feature buffer 1,
// wait for it to lift, take it into buffer 2, merge, upload, close. The presence probe before
// it is CaptureTemplate's.
#include "reader/enrolment_window.h"
#include "reader/module_library.h"
#include "reader/module_state.h"
#include <cstdint>
#include <string_view>

namespace kestrel {

class EnrolmentSequence {
  public:
    // A failed image attempt, and a poor image, each cost this pause.
    static constexpr int kRetryPauseMs = 1000;
    // The pause between polls while waiting for the finger to lift.
    static constexpr int kLiftPollPauseMs = 100;
    // Failed image attempts in a row that end a capture.
    static constexpr int kMaxFailedAttempts = 10;
    // Poor images that end a capture: a finger whose features never extract must not hold
    // the window for ever.
    static constexpr int kMaxPoorImages = 10;
    // Lift polls (10 seconds of pauses) after which a finger that stays down ends the wait.
    static constexpr int kMaxLiftPauses = 100;

    // area: the caller's 512 bytes. All four must outlive run().
    EnrolmentSequence(EnrolmentWindow& window, ModuleState& module, std::uint8_t* area,
                      ModuleLibrary& library);

    // Runs once; 1 when area holds a new template, else 0. The module is closed and
    // module.deviceHandle is -1 on return.
    int run();

  private:
    enum class Outcome { Done, Failed };

    bool open();
    Outcome capture(std::int32_t bufferId, std::u16string_view prompt);
    Outcome takeImage(std::u16string_view prompt);
    Outcome waitForLift();
    bool mergeAndUpload();
    void close();

    EnrolmentWindow& window_;
    ModuleState& module_;
    std::uint8_t* area_;
    ModuleLibrary& library_;
};

} // namespace kestrel
