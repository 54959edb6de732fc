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

// Whether a name is exactly the literal. Names are short and mostly differ in their first
// characters, so they are compared inline rather than in a library call: a table makes one
// whole comparison for the name that matches rather than one for every entry before it.
inline bool KQIsName(const char* name, const char* literal) {
    if (name[0] != literal[0]) return false;
    for (;; ++name, ++literal) {
        if (*name != *literal) return false;
        if (*name == '\0') return true;
    }
}

inline bool KQIsName(const KQString& name, const char* literal) { return KQIsName(name.CStr(), literal); }
// A std::string holding a zero is no literal's name.
inline bool KQIsName(const std::string& name, const char* literal) {
    return name.c_str()[0] == literal[0] && name == literal;
}

// `name` is a KQString or a std::string.
template <typename Reader, std::size_t N, typename Name>
const KQNamed<Reader>* KQFindNamed(const KQNamed<Reader> (&table)[N], const Name& name) {
    for (const KQNamed<Reader>& entry : table) {
        if (KQIsName(name, entry.name)) return &entry;
    }
    return nullptr;
}
