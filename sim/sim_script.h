#pragma once
// The script the simulated reader plays: what the drive answers and how the simulated user and
// module behave during an enrolment. Its text form is described in the README, "The simulated
// reader".
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace kestrel {

struct SimScript {
    // A count of polls that never runs out: the event never happens.
    static constexpr int kNever = -1;

    bool readerPresent = true;
    std::array<std::uint8_t, 2> probeReply{0x55, 0x33};
    std::int32_t openStatus = 0;
    // Polls answered "no finger" in capture 1 before the finger lies on the sensor: with a
    // pause of 1000 ms after each, the finger arrives after about two seconds.
    int arriveAfter = 2;
    // Polls answered "finger" in the lift wait before it lifts: it lifts once asked.
    int liftAfter = 1;
    // Polls answered "no finger" in capture 2 before the finger is back.
    int returnAfter = 0;
    // Poor images before a good one, in capture 1 and capture 2.
    std::array<int, 2> poorImages{0, 0};
    // Library calls of one enrolment (the open is the first) answered normally; every later
    // call of that enrolment answers stopStatus.
    int stopAfter = kNever;
    std::int32_t stopStatus = 1;
    std::int32_t mergeStatus = 0;
    std::int32_t uploadStatus = 0;
    // Seed of the first uploaded template; each upload uses the next.
    std::int32_t seed = 1;

    bool operator==(const SimScript&) const = default;
};

struct SimScriptError {
    int line = 0; // 1-based
    std::string message;

    // "line N: message"
    std::string text() const;
};

using SimScriptResult = std::variant<SimScript, SimScriptError>;

// Parses a script; the first bad line gives an error naming it. An empty text is the default
// script, a cooperative user.
SimScriptResult parseSimScript(std::string_view text);

} // namespace kestrel
