#pragma once
// The Windows build's module library: the vendor's DLL loaded with LoadLibraryW (a bare name is
// searched the usual way, the program's own folder first) and each function called through the
// convention-proof trampoline, so every call works whichever calling convention the DLL was
// built with.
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
