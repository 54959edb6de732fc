/*
 * Keeps byte counters in a map sorted by name: Bind hands out a reference to write through, and
 * the report side reads the entries by position.
 */
#include "render/KQNamedMemoryRegistry.h"

#include <iterator>

KQNamedMemoryRegistry& KQNamedMemoryRegistry::Instance() {
    static KQNamedMemoryRegistry* registry = [] {
        static KQNamedMemoryRegistry made;
        IKQNamedMemory::Set(&made);
        return &made;
    }();
    return *registry;
}

// Map nodes stay put, so the reference outlives later binds; a null name shares the empty name's
// counter.
std::uint32_t& KQNamedMemoryRegistry::Bind(const char* name) { return mEntries[name ? name : ""]; }

std::uint32_t KQNamedMemoryRegistry::GetBytes(const char* name) const {
    const auto it = mEntries.find(name ? name : "");
    return it != mEntries.end() ? it->second : 0;
}

const std::pair<const std::string, std::uint32_t>* KQNamedMemoryRegistry::At(std::uint32_t index) const {
    if (index >= mEntries.size()) return nullptr;
    // A map has no random access, so this walks index steps from the first name.
    return &*std::next(mEntries.begin(), index);
}

const char* KQNamedMemoryRegistry::GetEntryName(std::uint32_t index) const {
    const auto* entry = At(index);
    return entry ? entry->first.c_str() : nullptr;
}

std::uint32_t KQNamedMemoryRegistry::GetEntryBytes(std::uint32_t index) const {
    const auto* entry = At(index);
    return entry ? entry->second : 0;
}
