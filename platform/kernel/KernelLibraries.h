// Shared libraries the program loads on first use rather than with itself (the crypto,
// picture and texture encoder libraries), so that a run which needs none keeps none resident.
#pragma once

namespace plat {

// The library at path (a file name the dynamic loader resolves), loaded with every symbol
// bound now and kept for the rest of the run; null when it cannot be loaded.
void* OpenLibrary(const char* path);

// What a loaded library exports under a linker name; null for none (or no library).
void* FindLibrarySymbol(void* library, const char* name);
// The function a loaded library exports under its linker name, in function; false (and
// function null) when it has none.
template <typename Function>
bool FindLibraryFunction(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(FindLibrarySymbol(library, name));
    return function != nullptr;
}

}  // namespace plat
