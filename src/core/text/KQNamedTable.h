// KQNamedTable: the readers of a form that is only read, one per element or attribute name,
// as a constant table in place of a chain of name tests: the entry of a name, or null for a
// name the form does not hold. Names are matched exactly (case counts), the first entry of
// a name wins. KQNameIndex finds the names of a long table or list read often by a hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// Whether the first `length` characters of a and b match, read a word at a time: names
// are short, and a library call costs more than comparing them. Both must hold `length`
// readable characters.
inline bool KQSameChars(const char* a, const char* b, std::uint32_t length) {
    const auto word = [](const char* p) {
        std::uint64_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    const auto half = [](const char* p) {
        std::uint32_t value;
        std::memcpy(&value, p, sizeof value);
        return value;
    };
    if (length >= 8) {
        for (std::uint32_t i = 0; i + 8 < length; i += 8) {
            if (word(a + i) != word(b + i)) return false;
        }
        return word(a + length - 8) == word(b + length - 8);
    }
    if (length >= 4) return half(a) == half(b) && half(a + length - 4) == half(b + length - 4);
    for (std::uint32_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

// The names of a long list, found from a name in one probe or a few rather than by a test
// of every name before it: a list read element by element (the fields of a data file's
// section) gives its names once to an index, and each element then finds its own. Names
// are matched exactly, as KQIsName does. The names are not copied but held as given, so
// that a name found is the very text added (a list may know its own by that); they must
// outlive the index.
class KQNameIndex {
public:
    static constexpr std::uint32_t kMaxNames = 255;

    // Adds a name, with a place of the caller's (a table's index of it); a name already
    // held keeps its first text and place. Past kMaxNames names the index is no longer
    // complete and holds no more.
    void Add(const char* name, std::int32_t place = -1) {
        const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(name));
        if (Find(name, length)) return;
        if (mCount == kMaxNames) {
            mComplete = false;
            return;
        }
        std::uint32_t slot = Hash(name, length);
        while (mSlots[slot].mName) slot = (slot + 1) % kSlots;
        mSlots[slot] = Slot{name, length, place};
        ++mCount;
    }
    // The text added for the name, or null for a name the index does not hold.
    const char* Find(const KQString& name) const { return Find(name.CStr(), name.Length()); }
    const char* Find(const char* name, std::uint32_t length) const {
        const Slot* entry = Lookup(name, length);
        return entry ? entry->mName : nullptr;
    }
    // The text added for the name, with its place in `place`; null (place untouched) for a
    // name the index does not hold.
    const char* Find(const KQString& name, std::int32_t& place) const {
        const Slot* entry = Lookup(name.CStr(), name.Length());
        if (!entry) return nullptr;
        place = entry->mPlace;
        return entry->mName;
    }
    // The place added with the name, or -1 for a name the index does not hold.
    std::int32_t Place(const KQString& name) const { return Place(name.CStr(), name.Length()); }
    std::int32_t Place(const char* name, std::uint32_t length) const {
        const Slot* entry = Lookup(name, length);
        return entry ? entry->mPlace : -1;
    }
    // False when a name was refused for want of room: a name not found may then be listed.
    bool IsComplete() const { return mComplete; }

private:
    // At most half the slots are used, so a probe ends soon at a free one.
    static constexpr std::uint32_t kSlots = 512;
    struct Slot {
        const char* mName = nullptr;
        std::uint32_t mLength = 0;
        std::int32_t mPlace = -1;
    };
    const Slot* Lookup(const char* name, std::uint32_t length) const {
        for (std::uint32_t slot = Hash(name, length);; slot = (slot + 1) % kSlots) {
            const Slot& entry = mSlots[slot];
            if (!entry.mName) return nullptr;
            if (entry.mLength == length && KQSameChars(entry.mName, name, length)) return &entry;
        }
    }
    // The length and five characters: the names of one list mostly differ in one of them
    // (numbered names in the last, names of one stem in those before it).
    static std::uint32_t Hash(const char* name, std::uint32_t length) {
        std::uint32_t hash = length * 0x9E3779B1u;
        if (length > 0) {
            const auto at = [name](std::uint32_t i) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(name[i]));
            };
            const std::uint32_t before = length > 1 ? length - 2 : 0;
            const std::uint32_t third = length > 2 ? length - 3 : 0;
            hash ^= at(0) * 0x85EBCA77u ^ at(length - 1) * 0xC2B2AE3Du ^ at(length / 2) * 0x27D4EB2Fu ^
                    at(before) * 0x165667B1u ^ at(third) * 0xD3A2646Cu;
        }
        return (hash ^ (hash >> 15)) % kSlots;
    }

    Slot mSlots[kSlots];
    std::uint32_t mCount = 0;
    bool mComplete = true;
};

// An index of a table's names, each at its entry's place, for a table searched often: its
// entry is then table[index.Place(name)] (the first entry of a name, as KQFindNamed finds).
template <typename Reader, std::size_t N>
KQNameIndex KQIndexNames(const KQNamed<Reader> (&table)[N]) {
    KQNameIndex index;
    for (std::size_t i = 0; i < N; ++i) index.Add(table[i].name, static_cast<std::int32_t>(i));
    return index;
}
template <std::size_t N>
KQNameIndex KQIndexNames(const char* const (&names)[N]) {
    KQNameIndex index;
    for (std::size_t i = 0; i < N; ++i) index.Add(names[i], static_cast<std::int32_t>(i));
    return index;
}
