// The Windows build's module library (windows_module_library.h).
#include "windows/windows_module_library.h"

#include "windows/call_any_convention.h"

#include <cstdint>

namespace kestrel {

static_assert(sizeof(void*) == sizeof(std::uint32_t), "the module library is 32-bit");

// Only the program's own folder and the system folder are searched, for the library and for the
// DLLs it needs: a DLL of the same name in the current folder or on PATH, which anyone may have
// put there, is never run with the administrator's rights.
WindowsLoader::Library WindowsLoader::open(const Name& name) {
    return ::LoadLibraryExW(name.c_str(), nullptr,
                            LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

WindowsLoader::Function WindowsLoader::find(Library library, const char* symbol) {
    return ::GetProcAddress(library, symbol);
}

void WindowsLoader::close(Library library) {
    ::FreeLibrary(library);
}

// The 32-bit value the library receives for a pointer argument.
std::uint32_t WindowsLoader::word(const void* pointer) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// The 32-bit value the library receives for a signed argument (two's complement).
std::uint32_t WindowsLoader::word(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

std::uint32_t WindowsLoader::word(std::uint32_t value) {
    return value;
}

std::int32_t WindowsLoader::callWords(Function function, const std::uint32_t* words,
                                      std::uint32_t count) {
    return kestrel_call_any_convention(function, words, count);
}

} // namespace kestrel
