#pragma once
// The module library of a hardware build: the vendor's library, loaded by name at the first
// open, its six functions found all or none, so that a library that cannot be loaded or lacks
// one of them is an open that failed and a machine without it still runs the program. Every
// call is forwarded while the library is loaded; without it a call returns kNotLoaded and only
// the open tries to load. A failed load is tried again at the next open, so installing the
// library needs no restart.
//
// The platform says how: Loader::Name, Loader::Library and Loader::Function are its types;
// Loader::open(name), Loader::find(library, symbol) and Loader::close(library) load, look up
// and release (open and find give a null value when they fail); Loader::call(function, args...)
// calls a function with the library's own argument types.
#include "reader/module_library.h"

#include <array>
#include <cstddef>
#include <utility>

namespace kestrel {

template <class Loader> class LoadedModuleLibrary : public ModuleLibrary {
  public:
    // Returned by every call while no library is loaded: not 0 (success) and not 2 (no finger).
    static constexpr std::int32_t kNotLoaded = -1;

    // Contract: nothing is loaded until the first PSAutoOpen.
    explicit LoadedModuleLibrary(typename Loader::Name libraryName)
        : libraryName_(std::move(libraryName)) {}
    // Releases the library if it was loaded; an open module is the caller's to close.
    ~LoadedModuleLibrary() override { unload(); }
    LoadedModuleLibrary(const LoadedModuleLibrary&) = delete;
    LoadedModuleLibrary& operator=(const LoadedModuleLibrary&) = delete;

    // True once an open has loaded the library and found all six functions.
    bool isLoaded() const { return library_ != typename Loader::Library{}; }

    std::int32_t PSAutoOpen(std::int32_t* deviceHandle, std::int32_t* unusedOutput,
                            std::uint32_t address, std::int32_t fourthValue,
                            std::int32_t fifthValue) override {
        if (!load())
            return kNotLoaded;
        return forward(AutoOpen, deviceHandle, unusedOutput, address, fourthValue, fifthValue);
    }
    std::int32_t PSGetImage(std::int32_t handle, std::uint32_t address) override {
        return forward(GetImage, handle, address);
    }
    std::int32_t PSGenChar(std::int32_t handle, std::uint32_t address,
                           std::int32_t bufferId) override {
        return forward(GenChar, handle, address, bufferId);
    }
    std::int32_t PSRegModule(std::int32_t handle, std::uint32_t address) override {
        return forward(RegModule, handle, address);
    }
    // Without the library the area is not touched.
    std::int32_t PSUpChar(std::int32_t handle, std::uint32_t address, std::int32_t bufferId,
                          std::uint8_t* area, std::int32_t* length) override {
        return forward(UpChar, handle, address, bufferId, area, length);
    }
    std::int32_t PSCloseDeviceEx(std::int32_t handle) override {
        return forward(CloseDevice, handle);
    }

  private:
    enum Function : std::size_t { AutoOpen, GetImage, GenChar, RegModule, UpChar, CloseDevice };
    static constexpr std::array<const char*, 6> kNames = {
        "PSAutoOpen", "PSGetImage", "PSGenChar", "PSRegModule", "PSUpChar", "PSCloseDeviceEx"};

    template <class... Args> std::int32_t forward(Function function, Args... args) {
        if (!isLoaded())
            return kNotLoaded;
        return Loader::call(functions_[function], args...);
    }

    // True with all six functions found, or false with nothing held.
    bool load() {
        if (isLoaded())
            return true;
        library_ = Loader::open(libraryName_);
        if (!isLoaded())
            return false;
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            functions_[i] = Loader::find(library_, kNames[i]);
            if (functions_[i] == typename Loader::Function{}) {
                unload();
                return false;
            }
        }
        return true;
    }

    // Afterwards no library is held and no function is known.
    void unload() {
        if (isLoaded())
            Loader::close(library_);
        library_ = typename Loader::Library{};
        functions_.fill(typename Loader::Function{});
    }

    typename Loader::Name libraryName_;
    typename Loader::Library library_{};
    std::array<typename Loader::Function, 6> functions_{};
};

} // namespace kestrel
