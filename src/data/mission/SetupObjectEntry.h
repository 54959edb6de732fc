// SetupObjectEntry: the base of every placed-content record of a mission setup: the
// editor's id for the object, the number scripts know it by, and its editor name.
// Entries are plain values: copying one copies every field (strings share their text),
// and Clone makes a heap copy with the entry's own kind.
#pragma once

#include <cstdint>
#include <new>

#include "core/math/KQVector.h"
#include "core/text/KQString.h"

class SetupObjectEntry {
public:
    SetupObjectEntry() = default;
    virtual ~SetupObjectEntry() = default;
    SetupObjectEntry(const SetupObjectEntry&) = default;
    SetupObjectEntry& operator=(const SetupObjectEntry&) = default;

    // A new heap copy of the same kind (null when out of memory); the caller deletes it.
    virtual SetupObjectEntry* Clone() const = 0;

    std::int32_t mVeskId = 0;    // editor id; positive once held by a setup
    std::int32_t mScriptId = 0;  // 0 = scripts do not name the object
    KQString mName;
};

// The Clone of each kind, written once.
template <typename Kind>
class SetupEntryOf : public SetupObjectEntry {
public:
    SetupObjectEntry* Clone() const override { return new (std::nothrow) Kind(static_cast<const Kind&>(*this)); }
};

// The origin, for the vector fields' defaults (KQVector3 leaves its components unset).
inline KQVector3 SetupOrigin() { return KQVector3(0.0f, 0.0f, 0.0f); }

// Allegiance of companies, teams and actors.
enum SetupAllegiance : std::int32_t {
    kAllegiance_Allied = 0,
    kAllegiance_Neutral = 1,
    kAllegiance_Enemy = 2,
};
