#pragma once
// The Linux build's module library: the vendor's shared library loaded with dlopen (by name,
// searched the usual way) and its functions called as the plain C functions they are.
#include "reader/loaded_module_library.h"

#include <string>

namespace kestrel {

struct DlLoader {
    using Name = std::string;
    using Library = void*;
    using Function = void*;

    static Library open(const Name& name);
    static Function find(Library library, const char* symbol);
    static void close(Library library);
    // Contract: function is the library's entry point taking exactly these argument types.
    template <class... Args> static std::int32_t call(Function function, Args... args) {
        // POSIX guarantees that a data pointer from dlsym converts to a function pointer.
        return reinterpret_cast<std::int32_t (*)(Args...)>(function)(args...);
    }
};

class DlModuleLibrary final : public LoadedModuleLibrary<DlLoader> {
  public:
    static constexpr const char* kDefaultLibraryName = "libSynoAPIEx.so";

    explicit DlModuleLibrary(std::string libraryName = kDefaultLibraryName)
        : LoadedModuleLibrary(std::move(libraryName)) {}
};

} // namespace kestrel
