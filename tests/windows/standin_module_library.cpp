// A stand-in for the vendor's module library, built as several DLLs from this one source: its
// six functions in the convention KESTREL_STANDIN_CONVENTION (__stdcall pops its arguments,
// __cdecl leaves that to the caller), exported under their plain names. Each call records
// what it received and returns a result the test chose. With KESTREL_STANDIN_WITHOUT_UPLOAD
// it lacks PSUpChar, as a wrong or damaged library would.
#include "standin_record.h"

#include <cstring>
#include <initializer_list>

#ifndef KESTREL_STANDIN_CONVENTION
#error "KESTREL_STANDIN_CONVENTION must be __stdcall or __cdecl"
#endif

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

namespace {

StandInCall lastCall{};
std::int32_t nextResult = 0;

// Contract: records one call; values are the arguments as 32-bit words, firstSlot the address
// of the first argument's stack slot.
void record(const char* function, const void* firstSlot,
            std::initializer_list<std::uint32_t> values) {
    std::memset(&lastCall.function, 0, sizeof lastCall.function);
    std::strncpy(lastCall.function, function, sizeof lastCall.function - 1);
    std::memset(&lastCall.arguments, 0, sizeof lastCall.arguments);
    std::uint32_t count = 0;
    for (std::uint32_t value : values) {
        lastCall.arguments[count++] = value;
    }
    lastCall.argumentCount = count;
    lastCall.firstArgumentSlot = reinterpret_cast<std::uintptr_t>(firstSlot);
    ++lastCall.callCount;
}

std::uint32_t word(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

std::uint32_t word(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

} // namespace

STANDIN_EXPORT const StandInCall* StandInLastCall() {
    return &lastCall;
}

STANDIN_EXPORT void StandInSetResult(std::int32_t result) {
    nextResult = result;
}

STANDIN_EXPORT std::int32_t KESTREL_STANDIN_CONVENTION PSAutoOpen(std::int32_t* deviceHandle,
                                                                  std::int32_t* unusedOutput,
                                                                  std::uint32_t address,
                                                                  std::int32_t fourthValue,
                                                                  std::int32_t fifthValue) {
    record("PSAutoOpen", &deviceHandle,
           {word(deviceHandle), word(unusedOutput), address, word(fourthValue), word(fifthValue)});
    *deviceHandle = kStandInDeviceHandle;
    *unusedOutput = kStandInUnusedOutput;
    return nextResult;
}

STANDIN_EXPORT std::int32_t KESTREL_STANDIN_CONVENTION PSGetImage(std::int32_t handle,
                                                                  std::uint32_t address) {
    record("PSGetImage", &handle, {word(handle), address});
    return nextResult;
}

STANDIN_EXPORT std::int32_t KESTREL_STANDIN_CONVENTION PSGenChar(std::int32_t handle,
                                                                 std::uint32_t address,
                                                                 std::int32_t bufferId) {
    record("PSGenChar", &handle, {word(handle), address, word(bufferId)});
    return nextResult;
}

STANDIN_EXPORT std::int32_t KESTREL_STANDIN_CONVENTION PSRegModule(std::int32_t handle,
                                                                   std::uint32_t address) {
    record("PSRegModule", &handle, {word(handle), address});
    return nextResult;
}

#ifndef KESTREL_STANDIN_WITHOUT_UPLOAD
STANDIN_EXPORT std::int32_t KESTREL_STANDIN_CONVENTION PSUpChar(std::int32_t handle,
                                                                std::uint32_t address,
                                                                std::int32_t bufferId,
                                                                std::uint8_t* area,
                                                                std::int32_t* length) {
    record("PSUpChar", &handle, {word(handle), address, word(bufferId), word(area), word(length)});
    for (int i = 0; i < kStandInTemplateLength; ++i) {
        area[i] = StandInTemplateByte(i);
    }
    *length = kStandInTemplateLength;
    return nextResult;
}
#endif

STANDIN_EXPORT std::int32_t KESTREL_STANDIN_CONVENTION PSCloseDeviceEx(std::int32_t handle) {
    record("PSCloseDeviceEx", &handle, {word(handle)});
    return nextResult;
}
