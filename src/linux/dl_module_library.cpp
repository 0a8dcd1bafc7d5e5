// The Linux build's module library (dl_module_library.h).
#include "linux/dl_module_library.h"

#include <dlfcn.h>

namespace kestrel {

DlLoader::Library DlLoader::open(const Name& name) {
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

DlLoader::Function DlLoader::find(Library library, const char* symbol) {
    return dlsym(library, symbol);
}

void DlLoader::close(Library library) {
    dlclose(library);
}

} // namespace kestrel
