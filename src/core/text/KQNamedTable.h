// KQNamedTable: the readers of a form that is only read, one per element or attribute name,
// as a constant table in place of a chain of name tests: the entry of a name, or null for a
// name the form does not hold. Names are matched exactly (case counts), the first entry of
// a name wins.
#pragma once

#include <cstddef>
#include <string>

#include "core/text/KQString.h"

// A table entry: a name and what is done with an element of that name.
template <typename Reader>
struct KQNamed {
    const char* name;
    Reader read;
};

// The first character of a name ('\0' for an empty one): compared first, so a table makes
// one whole comparison for the name that matches rather than one for every entry before it.
inline char KQFirstChar(const KQString& text) { return text.CStr()[0]; }
inline char KQFirstChar(const std::string& text) { return text.c_str()[0]; }

// `name` is a KQString or a std::string.
template <typename Reader, std::size_t N, typename Name>
const KQNamed<Reader>* KQFindNamed(const KQNamed<Reader> (&table)[N], const Name& name) {
    const char first = KQFirstChar(name);
    for (const KQNamed<Reader>& entry : table) {
        if (entry.name[0] == first && name == entry.name) return &entry;
    }
    return nullptr;
}
