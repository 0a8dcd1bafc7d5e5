// A stand-in for the vendor module library, built as a shared object for the loader test. Each
// function writes its name and arguments into a text the test reads through fakeLastCall.
// Built once complete and once without the upload function (KESTREL_FAKE_WITHOUT_UPLOAD).
#include <cstdint>
#include <cstdio>

namespace {
char lastCall[160] = "";
}

extern "C" {

const char* fakeLastCall() {
    return lastCall;
}

std::int32_t PSAutoOpen(std::int32_t* deviceHandle, std::int32_t* unusedOutput,
                        std::uint32_t address, std::int32_t fourth, std::int32_t fifth) {
    std::snprintf(lastCall, sizeof lastCall, "PSAutoOpen(%d,%s,%x,%d,%d)", *deviceHandle,
                  unusedOutput != nullptr ? "out" : "null", address, fourth, fifth);
    *deviceHandle = 42;
    return 0;
}

std::int32_t PSGetImage(std::int32_t handle, std::uint32_t address) {
    std::snprintf(lastCall, sizeof lastCall, "PSGetImage(%d,%x)", handle, address);
    return 2;
}

std::int32_t PSGenChar(std::int32_t handle, std::uint32_t address, std::int32_t bufferId) {
    std::snprintf(lastCall, sizeof lastCall, "PSGenChar(%d,%x,%d)", handle, address, bufferId);
    return 11;
}

std::int32_t PSRegModule(std::int32_t handle, std::uint32_t address) {
    std::snprintf(lastCall, sizeof lastCall, "PSRegModule(%d,%x)", handle, address);
    return 12;
}

#ifndef KESTREL_FAKE_WITHOUT_UPLOAD
std::int32_t PSUpChar(std::int32_t handle, std::uint32_t address, std::int32_t bufferId,
                      std::uint8_t* area, std::int32_t* length) {
    std::snprintf(lastCall, sizeof lastCall, "PSUpChar(%d,%x,%d)", handle, address, bufferId);
    for (int i = 0; i < 512; ++i) {
        area[i] = static_cast<std::uint8_t>(i * 3);
    }
    *length = 512;
    return 0;
}
#endif

std::int32_t PSCloseDeviceEx(std::int32_t handle) {
    std::snprintf(lastCall, sizeof lastCall, "PSCloseDeviceEx(%d)", handle);
    return 13;
}
}
