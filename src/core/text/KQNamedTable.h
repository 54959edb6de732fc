// KQNamedTable: the readers of a form that is only read, one per element or attribute name,
// as a constant table in place of a chain of name tests: the entry of a name, or null for a
// name the form does not hold. Names are matched exactly (case counts), the first entry of
// a name wins.
#pragma once

#include <cstddef>

// A table entry: a name and what is done with an element of that name.
template <typename Reader>
struct KQNamed {
    const char* name;
    Reader read;
};

// `name` is any text comparable with a C string (KQString, std::string).
template <typename Reader, std::size_t N, typename Name>
const KQNamed<Reader>* KQFindNamed(const KQNamed<Reader> (&table)[N], const Name& name) {
    for (const KQNamed<Reader>& entry : table) {
        if (name == entry.name) return &entry;
    }
    return nullptr;
}
