#pragma once
// The hardware build's module library: the vendor's shared library, loaded by name at the first
// open. A library that cannot be loaded, or lacks one of the six functions, is an open that
// failed, so a machine without the library still runs the program.
#include "reader/module_library.h"
#include <string>

namespace kestrel {

class DlModuleLibrary final : public ModuleLibrary {
  public:
    static constexpr const char* kDefaultLibraryName = "libSynoAPIEx.so";
    // Returned by every call while no library is loaded: not 0 (success) and not 2 (no finger).
    static constexpr std::int32_t kNotLoaded = -1;

    // libraryName goes to dlopen as it is: a bare name is searched the usual way.
    explicit DlModuleLibrary(std::string libraryName = kDefaultLibraryName);
    ~DlModuleLibrary() override;
    DlModuleLibrary(const DlModuleLibrary&) = delete;
    DlModuleLibrary& operator=(const DlModuleLibrary&) = delete;

    // True once an open has loaded the library and found all six functions.
    bool isLoaded() const { return library_ != nullptr; }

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
    // Plain C entry points with 32-bit arguments.
    using AutoOpenFn = std::int32_t (*)(std::int32_t*, std::int32_t*, std::uint32_t, std::int32_t,
                                        std::int32_t);
    using GetImageFn = std::int32_t (*)(std::int32_t, std::uint32_t);
    using GenCharFn = std::int32_t (*)(std::int32_t, std::uint32_t, std::int32_t);
    using RegModuleFn = std::int32_t (*)(std::int32_t, std::uint32_t);
    using UpCharFn = std::int32_t (*)(std::int32_t, std::uint32_t, std::int32_t, std::uint8_t*,
                                      std::int32_t*);
    using CloseFn = std::int32_t (*)(std::int32_t);

    bool load();
    void unload();

    std::string libraryName_;
    void* library_ = nullptr;
    AutoOpenFn autoOpen_ = nullptr;
    GetImageFn getImage_ = nullptr;
    GenCharFn genChar_ = nullptr;
    RegModuleFn regModule_ = nullptr;
    UpCharFn upChar_ = nullptr;
    CloseFn closeDevice_ = nullptr;
};

} // namespace kestrel
