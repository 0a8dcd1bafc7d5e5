// A module library that plays a SimScript (simulated_module.h).
#include "sim/simulated_module.h"

#include <cstdio>
#include <utility>

namespace kestrel {

namespace {

// Contract: "0x" and eight upper-case hex digits, as the calls record shows the address.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Contract: "ptr" or "null", since addresses differ from run to run.
std::string pointer(const void* p) {
    return p != nullptr ? "ptr" : "null";
}

} // namespace

SimulatedModule::SimulatedModule(SimScript script) : script_(std::move(script)) {}

// Contract: deterministic, so a test can predict the stored text byte for byte.
SimTemplate SimulatedModule::templateForSeed(std::int32_t seed) {
    SimTemplate bytes{};
    for (int i = 0; i < kTemplateSize; ++i) {
        bytes[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>((static_cast<std::int64_t>(seed) * 31 + i * 7) % 256);
    }
    return bytes;
}

// Contract: the template the n-th successful upload writes.
SimTemplate SimulatedModule::expectedTemplate(int n) const {
    return templateForSeed(script_.seed + n);
}

// Contract: the text of each call up to its parenthesis.
std::vector<std::string> SimulatedModule::callNames() const {
    std::vector<std::string> names;
    for (const std::string& call : calls_) {
        names.push_back(call.substr(0, call.find('(')));
    }
    return names;
}

// Contract: records the call and counts it against the script's stop-after.
void SimulatedModule::record(const std::string& text) {
    calls_.push_back(text);
    ++callsInEnrolment_;
}

// Contract: true once the calls of this enrolment exceed the script's stop-after; the call
// being answered has already been recorded.
bool SimulatedModule::stopped() const {
    return script_.stopAfter != SimScript::kNever && callsInEnrolment_ > script_.stopAfter;
}

// Contract: true for the open handle and the fixed address.
bool SimulatedModule::isModule(std::int32_t handle, std::uint32_t address) const {
    return isOpen() && handle == openHandle_ && address == kModuleAddress;
}

// Contract: the simulated user starts over: finger away, buffers empty, nothing merged.
void SimulatedModule::startEnrolment() {
    callsInEnrolment_ = 0;
    phase_ = Phase::FirstCapture;
    polls_ = 0;
    imageTaken_ = false;
    featuresHeld_ = {false, false};
    poorGiven_ = {0, 0};
    merged_ = false;
}

// Contract: a new enrolment starts here. On success the handle is 1, 2, ... per open; a failed
// open stores nothing.
std::int32_t SimulatedModule::PSAutoOpen(std::int32_t* deviceHandle, std::int32_t* unusedOutput,
                                         std::uint32_t address, std::int32_t fourthValue,
                                         std::int32_t fifthValue) {
    startEnrolment();
    record("PSAutoOpen(" + (deviceHandle ? std::to_string(*deviceHandle) : "null") + ", " +
           pointer(unusedOutput) + ", " + hex(address) + ", " + std::to_string(fourthValue) + ", " +
           std::to_string(fifthValue) + ")");
    if (stopped()) {
        return script_.stopStatus;
    }
    if (script_.openStatus != 0) {
        return script_.openStatus;
    }
    if (deviceHandle == nullptr || unusedOutput == nullptr || address != kModuleAddress) {
        return kRefused;
    }
    openHandle_ = ++opens_;
    *deviceHandle = openHandle_;
    *unusedOutput = 0;
    return 0;
}

// Contract: "no finger" for the first arriveAfter polls of a capture, then "finger".
std::int32_t SimulatedModule::takeImage(int arriveAfter) {
    if (arriveAfter == SimScript::kNever || polls_ < arriveAfter) {
        ++polls_;
        return kNoFinger;
    }
    imageTaken_ = true;
    return 0;
}

// Contract: "finger" for the first liftAfter polls, then "no finger" and capture 2 begins.
std::int32_t SimulatedModule::pollWhileLifting() {
    if (script_.liftAfter == SimScript::kNever || polls_ < script_.liftAfter) {
        ++polls_;
        imageTaken_ = true;
        return 0;
    }
    phase_ = Phase::SecondCapture;
    polls_ = 0;
    return kNoFinger;
}

// Contract: answers as the simulated finger lies in the current phase; after the second
// capture the finger rests on the sensor.
std::int32_t SimulatedModule::PSGetImage(std::int32_t handle, std::uint32_t address) {
    record("PSGetImage(" + std::to_string(handle) + ", " + hex(address) + ")");
    imageTaken_ = false;
    if (stopped()) {
        return script_.stopStatus;
    }
    if (!isModule(handle, address)) {
        return kRefused;
    }
    switch (phase_) {
    case Phase::FirstCapture:
        return takeImage(script_.arriveAfter);
    case Phase::Lifting:
        return pollWhileLifting();
    case Phase::SecondCapture:
        return takeImage(script_.returnAfter);
    case Phase::Done:
        break;
    }
    imageTaken_ = true; // the finger rests on the sensor after the last capture
    return 0;
}

// Contract: needs an image just taken. The script's poor images come first, each leaving the
// finger on the sensor; a good extraction into buffer 1 starts the lift, into 2 ends the captures.
std::int32_t SimulatedModule::PSGenChar(std::int32_t handle, std::uint32_t address,
                                        std::int32_t bufferId) {
    record("PSGenChar(" + std::to_string(handle) + ", " + hex(address) + ", " +
           std::to_string(bufferId) + ")");
    if (stopped()) {
        return script_.stopStatus;
    }
    if (!isModule(handle, address) || !imageTaken_ ||
        (bufferId != kFirstBuffer && bufferId != kSecondBuffer)) {
        return kRefused;
    }
    const auto index = static_cast<std::size_t>(bufferId - 1);
    if (poorGiven_[index] < script_.poorImages[index]) {
        ++poorGiven_[index];
        return kPoorImage;
    }
    featuresHeld_[index] = true;
    phase_ = bufferId == kFirstBuffer ? Phase::Lifting : Phase::Done;
    polls_ = 0;
    return 0;
}

// Contract: needs both buffers filled; answers the scripted merge status.
std::int32_t SimulatedModule::PSRegModule(std::int32_t handle, std::uint32_t address) {
    record("PSRegModule(" + std::to_string(handle) + ", " + hex(address) + ")");
    if (stopped()) {
        return script_.stopStatus;
    }
    if (!isModule(handle, address) || !featuresHeld_[0] || !featuresHeld_[1]) {
        return kRefused;
    }
    merged_ = script_.mergeStatus == 0;
    return script_.mergeStatus;
}

// Contract: after a merge, writes the next seed's template and the length; a scripted failure
// writes nothing.
std::int32_t SimulatedModule::PSUpChar(std::int32_t handle, std::uint32_t address,
                                       std::int32_t bufferId, std::uint8_t* area,
                                       std::int32_t* length) {
    record("PSUpChar(" + std::to_string(handle) + ", " + hex(address) + ", " +
           std::to_string(bufferId) + ", " + pointer(area) + ", " + pointer(length) + ")");
    if (stopped()) {
        return script_.stopStatus;
    }
    if (!isModule(handle, address) || !merged_ || bufferId != kSecondBuffer || area == nullptr ||
        length == nullptr) {
        return kRefused;
    }
    if (script_.uploadStatus != 0) {
        return script_.uploadStatus;
    }
    const SimTemplate bytes = expectedTemplate(uploads_++);
    std::copy(bytes.begin(), bytes.end(), area);
    *length = kReportedLength;
    return 0;
}

// Contract: closes the open module whatever the script says, so no handle leaks.
std::int32_t SimulatedModule::PSCloseDeviceEx(std::int32_t handle) {
    record("PSCloseDeviceEx(" + std::to_string(handle) + ")");
    if (!isOpen() || handle != openHandle_) {
        return kRefused;
    }
    openHandle_ = kNoHandle;
    return 0;
}

} // namespace kestrel
