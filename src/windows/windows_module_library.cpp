// The vendor's module library on Windows, loaded with LoadLibraryW and called through the
// convention-proof trampoline.
#include "windows/windows_module_library.h"

#include "windows/call_any_convention.h"
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace kestrel {

namespace {

static_assert(sizeof(void*) == sizeof(std::uint32_t), "the module library is 32-bit");

// Contract: the 32-bit value the library receives for a pointer argument.
std::uint32_t word(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// Contract: the 32-bit value the library receives for a signed argument (two's complement).
std::uint32_t word(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

std::uint32_t word(std::uint32_t value) {
    return value;
}

// Contract: function is loaded and takes exactly the given 32-bit arguments.
std::int32_t call(FARPROC function, std::initializer_list<std::uint32_t> arguments) {
    return kestrel_call_any_convention(function, arguments.begin(),
                                       static_cast<std::uint32_t>(arguments.size()));
}

} // namespace

// Contract: nothing is loaded until the first PSAutoOpen.
WindowsModuleLibrary::WindowsModuleLibrary(std::u16string libraryName)
    : libraryName_(libraryName.begin(), libraryName.end()) {}

// Contract: releases the library if it was loaded; an open module is the caller's to close.
WindowsModuleLibrary::~WindowsModuleLibrary() {
    unload();
}

// Contract: returns true with all six functions resolved, or false with nothing held. A failed
// load is tried again at the next open, so installing the library needs no restart.
bool WindowsModuleLibrary::load() {
    if (library_ != nullptr) {
        return true;
    }
    library_ = ::LoadLibraryW(libraryName_.c_str());
    if (library_ == nullptr) {
        return false;
    }
    autoOpen_ = ::GetProcAddress(library_, "PSAutoOpen");
    getImage_ = ::GetProcAddress(library_, "PSGetImage");
    genChar_ = ::GetProcAddress(library_, "PSGenChar");
    regModule_ = ::GetProcAddress(library_, "PSRegModule");
    upChar_ = ::GetProcAddress(library_, "PSUpChar");
    closeDevice_ = ::GetProcAddress(library_, "PSCloseDeviceEx");
    if (autoOpen_ == nullptr || getImage_ == nullptr || genChar_ == nullptr ||
        regModule_ == nullptr || upChar_ == nullptr || closeDevice_ == nullptr) {
        unload();
        return false;
    }
    return true;
}

// Contract: afterwards no library is held and every function is null.
void WindowsModuleLibrary::unload() {
    if (library_ != nullptr) {
        ::FreeLibrary(library_);
    }
    library_ = nullptr;
    autoOpen_ = nullptr;
    getImage_ = nullptr;
    genChar_ = nullptr;
    regModule_ = nullptr;
    upChar_ = nullptr;
    closeDevice_ = nullptr;
}

// Contract: loads the library if needed; without it returns kNotLoaded and stores nothing.
std::int32_t WindowsModuleLibrary::PSAutoOpen(std::int32_t* deviceHandle,
                                              std::int32_t* unusedOutput, std::uint32_t address,
                                              std::int32_t fourthValue, std::int32_t fifthValue) {
    if (!load()) {
        return kNotLoaded;
    }
    return call(autoOpen_, {word(deviceHandle), word(unusedOutput), word(address),
                            word(fourthValue), word(fifthValue)});
}

// Contract: forwards to the library when it is loaded, else returns kNotLoaded without
// loading it: only the open loads.
std::int32_t WindowsModuleLibrary::PSGetImage(std::int32_t handle, std::uint32_t address) {
    return library_ != nullptr ? call(getImage_, {word(handle), word(address)}) : kNotLoaded;
}

// Contract: forwarded when loaded, else kNotLoaded.
std::int32_t WindowsModuleLibrary::PSGenChar(std::int32_t handle, std::uint32_t address,
                                             std::int32_t bufferId) {
    return library_ != nullptr ? call(genChar_, {word(handle), word(address), word(bufferId)})
                               : kNotLoaded;
}

// Contract: forwarded when loaded, else kNotLoaded.
std::int32_t WindowsModuleLibrary::PSRegModule(std::int32_t handle, std::uint32_t address) {
    return library_ != nullptr ? call(regModule_, {word(handle), word(address)}) : kNotLoaded;
}

// Contract: forwarded when loaded, else kNotLoaded; the area is not touched then.
std::int32_t WindowsModuleLibrary::PSUpChar(std::int32_t handle, std::uint32_t address,
                                            std::int32_t bufferId, std::uint8_t* area,
                                            std::int32_t* length) {
    if (library_ == nullptr) {
        return kNotLoaded;
    }
    return call(upChar_, {word(handle), word(address), word(bufferId), word(area), word(length)});
}

// Contract: forwarded when loaded, else kNotLoaded.
std::int32_t WindowsModuleLibrary::PSCloseDeviceEx(std::int32_t handle) {
    return library_ != nullptr ? call(closeDevice_, {word(handle)}) : kNotLoaded;
}

} // namespace kestrel
