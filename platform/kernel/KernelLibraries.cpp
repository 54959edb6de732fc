/*
 * Thin wrappers over dlopen and dlsym; RTLD_LOCAL keeps a library's symbols from resolving others'
 * references.
 */
#include "platform/kernel/KernelLibraries.h"

#include <dlfcn.h>

namespace plat {

void* OpenLibrary(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }

void* FindLibrarySymbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

}  // namespace plat
