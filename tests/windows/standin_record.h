#pragma once
// What a stand-in module library remembers of its last call, shared by the stand-in DLLs and
// the test that loads them. Plain C so both sides agree on the layout.
#include <cstdint>

struct StandInCall {
    char function[16];                // the name of the function called last
    std::uint32_t arguments[5];       // its arguments as 32-bit values, first one first
    std::uint32_t argumentCount;      // how many of them it takes
    std::uintptr_t firstArgumentSlot; // where its first argument lay on the stack
    std::uint32_t callCount;          // calls since the library was loaded
};

// What the stand-ins store through PSAutoOpen's two output pointers and PSUpChar's length.
inline constexpr std::int32_t kStandInDeviceHandle = 0x2A2B2C2D;
inline constexpr std::int32_t kStandInUnusedOutput = 0x0BADF00D;
inline constexpr std::int32_t kStandInTemplateLength = 512;

// The byte PSUpChar writes at index i of the template area.
constexpr std::uint8_t StandInTemplateByte(int i) {
    return static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
}

// Exported by each stand-in with plain C names, in the C convention:
//   const StandInCall* StandInLastCall(void);   the record of the last call
//   void StandInSetResult(std::int32_t result); what every later call returns
