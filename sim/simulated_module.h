#pragma once
// A module library that plays a SimScript: a simulated finger that arrives, is taken, lifts and
// comes back, with the faults the script asks for. Every call is recorded with its arguments.
#include "reader/module_library.h"
#include "sim/sim_script.h"
#include <array>
#include <string>
#include <vector>

namespace kestrel {

using SimTemplate = std::array<std::uint8_t, ModuleLibrary::kTemplateSize>;

class SimulatedModule final : public ModuleLibrary {
  public:
    // Answered by a call with the wrong handle or address, and by a step out of order.
    static constexpr std::int32_t kRefused = 1;
    // Answered by a feature extraction that the script makes poor.
    static constexpr std::int32_t kPoorImage = 6;
    // The length reported by an upload.
    static constexpr std::int32_t kReportedLength = ModuleLibrary::kTemplateSize;

    explicit SimulatedModule(SimScript script = {});

    // The template made from seed: byte i is (seed * 31 + i * 7) % 256.
    static SimTemplate templateForSeed(std::int32_t seed);
    // The template of the n-th successful upload, counting from 0 (seed: the script's + n).
    SimTemplate expectedTemplate(int n) const;

    // Every call so far, e.g. "PSGenChar(1, 0xFFFFFFFF, 2)"; pointers show as "ptr" or "null"
    // and the open shows the handle value it found.
    const std::vector<std::string>& calls() const { return calls_; }
    // The function names of calls(), in order.
    std::vector<std::string> callNames() const;
    bool isOpen() const { return openHandle_ != kNoHandle; }
    int uploads() const { return uploads_; }

    std::int32_t PSAutoOpen(std::int32_t* deviceHandle, std::int32_t* unusedOutput,
                            std::uint32_t address, std::int32_t fourthValue,
                            std::int32_t fifthValue) override;
    std::int32_t PSGetImage(std::int32_t handle, std::uint32_t address) override;
    std::int32_t PSGenChar(std::int32_t handle, std::uint32_t address,
                           std::int32_t bufferId) override;
    std::int32_t PSRegModule(std::int32_t handle, std::uint32_t address) override;
    std::int32_t PSUpChar(std::int32_t handle, std::uint32_t address, std::int32_t bufferId,
                          std::uint8_t* area, std::int32_t* length) override;
    std::int32_t PSCloseDeviceEx(std::int32_t handle) override;

  private:
    static constexpr std::int32_t kNoHandle = -1;
    // Where the simulated user is in one enrolment.
    enum class Phase { FirstCapture, Lifting, SecondCapture, Done };

    void record(const std::string& text);
    bool stopped() const;
    bool isModule(std::int32_t handle, std::uint32_t address) const;
    std::int32_t takeImage(int arriveAfter);
    std::int32_t pollWhileLifting();
    void startEnrolment();

    SimScript script_;
    std::vector<std::string> calls_;
    std::int32_t openHandle_ = kNoHandle;
    int opens_ = 0;
    int uploads_ = 0;

    // State of the current enrolment, reset at each open.
    int callsInEnrolment_ = 0;
    Phase phase_ = Phase::FirstCapture;
    int polls_ = 0; // polls in the current phase
    bool imageTaken_ = false;
    std::array<bool, 2> featuresHeld_{false, false};
    std::array<int, 2> poorGiven_{0, 0};
    bool merged_ = false;
};

} // namespace kestrel
