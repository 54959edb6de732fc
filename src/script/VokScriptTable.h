// VokScriptTable: the look-ups the query and response tables share: an entry by id and an id by
// name, over a table of entries that carry their name in mName.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vok_script {

// The entry of the id (compared unsigned, so a negative id is outside); null outside the table.
template <typename Info, std::size_t N>
const Info* TableEntry(const Info (&table)[N], std::int32_t id) {
    return static_cast<std::uint32_t>(id) < N ? &table[id] : nullptr;
}

// The id of the first entry with the name; -1 for none, an empty name or null.
template <typename Info, std::size_t N>
std::int32_t TableID(const Info (&table)[N], const char* name) {
    if (!name || !*name) return -1;
    for (std::size_t id = 0; id < N; ++id) {
        if (std::strcmp(table[id].mName, name) == 0) return static_cast<std::int32_t>(id);
    }
    return -1;
}

}  // namespace vok_script
