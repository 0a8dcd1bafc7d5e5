#pragma once
// The Windows build's module library: the vendor's DLL, loaded by name at the first open. A
// DLL that cannot be loaded, or lacks one of the six functions, is an open that failed, so a
// machine without it still runs the program. Each call works whichever calling convention the
// DLL was built with.
#include "reader/module_library.h"
#include <string>
#include <windows.h>

namespace kestrel {

class WindowsModuleLibrary final : public ModuleLibrary {
  public:
    static constexpr const char16_t* kDefaultLibraryName = u"SynoAPIEx.dll";
    // Returned by every call while no library is loaded: not 0 (success) and not 2 (no finger).
    static constexpr std::int32_t kNotLoaded = -1;

    // libraryName goes to LoadLibraryW as it is: a bare name is searched the usual way, the
    // program's own folder first.
    explicit WindowsModuleLibrary(std::u16string libraryName = kDefaultLibraryName);
    ~WindowsModuleLibrary() override;
    WindowsModuleLibrary(const WindowsModuleLibrary&) = delete;
    WindowsModuleLibrary& operator=(const WindowsModuleLibrary&) = delete;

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
    bool load();
    void unload();

    std::wstring libraryName_;
    HMODULE library_ = nullptr;
    FARPROC autoOpen_ = nullptr;
    FARPROC getImage_ = nullptr;
    FARPROC genChar_ = nullptr;
    FARPROC regModule_ = nullptr;
    FARPROC upChar_ = nullptr;
    FARPROC closeDevice_ = nullptr;
};

} // namespace kestrel
