#pragma once
// The six functions of the fingerprint module library, as the enrolment sequence calls them.
// The hardware build loads the real library (DlModuleLibrary); the simulator and the tests
// stand in for it. Every status is 32 bits wide and 0 means success.
#include <cstdint>

namespace kestrel {

class ModuleLibrary {
  public:
    // Passed as the second argument of every call after the open and the third of the open.
    static constexpr std::uint32_t kModuleAddress = 0xFFFFFFFFu;
    // The two last values of the open, always these.
    static constexpr std::int32_t kOpenFourthValue = 0;
    static constexpr std::int32_t kOpenFifthValue = 1;
    // The module's two feature buffers; the merged template is read from buffer 2.
    static constexpr std::int32_t kFirstBuffer = 1;
    static constexpr std::int32_t kSecondBuffer = 2;
    // A template is always taken as this many bytes, whatever length the upload reports.
    static constexpr int kTemplateSize = 512;
    // The only status besides 0 that carries a meaning: no finger lies on the sensor.
    static constexpr std::int32_t kNoFinger = 2;

    virtual ~ModuleLibrary() = default;

    // Opens the module. 0: open, its handle stored in *deviceHandle. Other: not opened; a
    // handle stored all the same must still be closed. *unusedOutput is never read.
    virtual std::int32_t PSAutoOpen(std::int32_t* deviceHandle, std::int32_t* unusedOutput,
                                    std::uint32_t address, std::int32_t fourthValue,
                                    std::int32_t fifthValue) = 0;
    // Takes an image. 0: a finger image was taken; 2: no finger; other: no usable image.
    virtual std::int32_t PSGetImage(std::int32_t handle, std::uint32_t address) = 0;
    // Extracts the last image's features into buffer 1 or 2. Other than 0: image too poor.
    virtual std::int32_t PSGenChar(std::int32_t handle, std::uint32_t address,
                                   std::int32_t bufferId) = 0;
    // Merges buffers 1 and 2 into one template held in buffer 2. 0 on success.
    virtual std::int32_t PSRegModule(std::int32_t handle, std::uint32_t address) = 0;
    // Copies the template of bufferId into the 512-byte area; stores a length nobody reads.
    virtual std::int32_t PSUpChar(std::int32_t handle, std::uint32_t address, std::int32_t bufferId,
                                  std::uint8_t* area, std::int32_t* length) = 0;
    // Closes the module; the caller ignores the result.
    virtual std::int32_t PSCloseDeviceEx(std::int32_t handle) = 0;
};

} // namespace kestrel
