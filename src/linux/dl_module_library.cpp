// The hardware build's module library (dl_module_library.h).
#include "linux/dl_module_library.h"

#include <dlfcn.h>
#include <utility>

namespace kestrel {

namespace {

// Contract: handle is a dlopen handle; returns the named symbol as F, or nullptr when absent.
template <typename F> F resolve(void* handle, const char* name) {
    // POSIX guarantees that a data pointer from dlsym converts to a function pointer.
    return reinterpret_cast<F>(dlsym(handle, name));
}

} // namespace

// Contract: nothing is loaded until the first PSAutoOpen.
DlModuleLibrary::DlModuleLibrary(std::string libraryName) : libraryName_(std::move(libraryName)) {}

// Contract: releases the library if it was loaded; an open module is the caller's to close.
DlModuleLibrary::~DlModuleLibrary() {
    unload();
}

// Contract: returns true with all six functions resolved, or false with nothing held. A failed
// load is tried again at the next open, so installing the library needs no restart.
bool DlModuleLibrary::load() {
    if (library_ != nullptr) {
        return true;
    }
    library_ = dlopen(libraryName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        return false;
    }
    autoOpen_ = resolve<AutoOpenFn>(library_, "PSAutoOpen");
    getImage_ = resolve<GetImageFn>(library_, "PSGetImage");
    genChar_ = resolve<GenCharFn>(library_, "PSGenChar");
    regModule_ = resolve<RegModuleFn>(library_, "PSRegModule");
    upChar_ = resolve<UpCharFn>(library_, "PSUpChar");
    closeDevice_ = resolve<CloseFn>(library_, "PSCloseDeviceEx");
    if (autoOpen_ == nullptr || getImage_ == nullptr || genChar_ == nullptr ||
        regModule_ == nullptr || upChar_ == nullptr || closeDevice_ == nullptr) {
        unload();
        return false;
    }
    return true;
}

// Contract: afterwards no library is held and every function pointer is null.
void DlModuleLibrary::unload() {
    if (library_ != nullptr) {
        dlclose(library_);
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
std::int32_t DlModuleLibrary::PSAutoOpen(std::int32_t* deviceHandle, std::int32_t* unusedOutput,
                                         std::uint32_t address, std::int32_t fourthValue,
                                         std::int32_t fifthValue) {
    if (!load()) {
        return kNotLoaded;
    }
    return autoOpen_(deviceHandle, unusedOutput, address, fourthValue, fifthValue);
}

// Contract: forwards to the library when it is loaded, else returns kNotLoaded without
// loading it: only the open loads.
std::int32_t DlModuleLibrary::PSGetImage(std::int32_t handle, std::uint32_t address) {
    return library_ != nullptr ? getImage_(handle, address) : kNotLoaded;
}

// Contract: forwarded when loaded, else kNotLoaded.
std::int32_t DlModuleLibrary::PSGenChar(std::int32_t handle, std::uint32_t address,
                                        std::int32_t bufferId) {
    return library_ != nullptr ? genChar_(handle, address, bufferId) : kNotLoaded;
}

// Contract: forwarded when loaded, else kNotLoaded.
std::int32_t DlModuleLibrary::PSRegModule(std::int32_t handle, std::uint32_t address) {
    return library_ != nullptr ? regModule_(handle, address) : kNotLoaded;
}

// Contract: forwarded when loaded, else kNotLoaded; the area is not touched then.
std::int32_t DlModuleLibrary::PSUpChar(std::int32_t handle, std::uint32_t address,
                                       std::int32_t bufferId, std::uint8_t* area,
                                       std::int32_t* length) {
    return library_ != nullptr ? upChar_(handle, address, bufferId, area, length) : kNotLoaded;
}

// Contract: forwarded when loaded, else kNotLoaded.
std::int32_t DlModuleLibrary::PSCloseDeviceEx(std::int32_t handle) {
    return library_ != nullptr ? closeDevice_(handle) : kNotLoaded;
}

} // namespace kestrel
