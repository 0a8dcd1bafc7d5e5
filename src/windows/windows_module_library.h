#pragma once
// The Windows build's module library: the vendor's DLL loaded with LoadLibraryExW from the
// program's own folder or the system folder only (never the current folder or PATH), and each
// function called through the convention-proof trampoline, so every call works whichever calling
// convention the DLL was built with. The search flags need Windows 8, or Windows 7 with its
// loader update of 2011 (KB2533623); without them the library does not load.
#include "reader/loaded_module_library.h"

#include <string>
#include <windows.h>

namespace kestrel {

struct WindowsLoader {
    using Name = std::wstring;
    using Library = HMODULE;
    using Function = FARPROC;

    static Library open(const Name& name);
    static Function find(Library library, const char* symbol);
    static void close(Library library);
    // Contract: function takes exactly these arguments, each passed as one 32-bit word.
    template <class... Args> static std::int32_t call(Function function, Args... args) {
        const std::uint32_t words[] = {word(args)...};
        return callWords(function, words, sizeof...(Args));
    }

  private:
    static std::uint32_t word(const void* pointer);
    static std::uint32_t word(std::int32_t value);
    static std::uint32_t word(std::uint32_t value);
    static std::int32_t callWords(Function function, const std::uint32_t* words,
                                  std::uint32_t count);
};

class WindowsModuleLibrary final : public LoadedModuleLibrary<WindowsLoader> {
  public:
    static constexpr const char16_t* kDefaultLibraryName = u"SynoAPIEx.dll";

    explicit WindowsModuleLibrary(std::u16string libraryName = kDefaultLibraryName)
        : LoadedModuleLibrary(std::wstring(libraryName.begin(), libraryName.end())) {}
};

} // namespace kestrel
