#pragma once
// Calls a 32-bit library function whose calling convention is not known: the stack is right
// afterwards whether the function pops its own arguments (stdcall) or leaves that to the
// caller (cdecl).
#include <cstdint>
#include <windows.h>

extern "C" {

// Pushes count 32-bit arguments (arguments[0] ends up first, as C passes them), calls
// function and returns what it left in EAX. The stack pointer is restored from a saved copy,
// so a function of either convention leaves it as it was. function takes exactly count
// 32-bit arguments; pointers are passed as their 32-bit address.
std::int32_t kestrel_call_any_convention(FARPROC function, const std::uint32_t* arguments,
                                         std::uint32_t count);
}
