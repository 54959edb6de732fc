// System ids (one per console in a game, 0 to 63) and 64-bit sets of them, bit n for
// system n. The set operations assert on kSystemID_Undefined and then ignore the id.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"

// A system id as it is stored and sent: one signed byte, -1 meaning no system.
using KQSystemIDValue = std::int8_t;
using KQSystemIDSet = std::uint64_t;

inline constexpr std::int32_t kSystemIDCount = 64;
inline constexpr KQSystemIDValue kSystemID_Undefined = -1;
inline constexpr KQSystemIDSet kSystemIDSet_Empty = 0;
// The replay journal's systems: the recorder, which takes every object's updates, and the
// player, which drives every object while a recording plays back. Each joins the game as a
// console without players, so that the system sets address it.
inline constexpr KQSystemIDValue kSystemID_JournalRecorder = 61;
inline constexpr KQSystemIDValue kSystemID_JournalPlayer = 62;

class KQSystemID {
public:
    // True for the ids a 64-bit set can hold.
    static constexpr bool IsValidID(std::int32_t id) { return id >= 0 && id < kSystemIDCount; }

    // Ids outside 0 to 63 have no bit (a shift by them is undefined), so they are
    // never included and leave a set unchanged.

    // True when bit id of the set is set.
    static bool SetIncludesID(KQSystemIDSet set, KQSystemIDValue id) {
        KQASSERT(id != kSystemID_Undefined);
        return IsValidID(id) && ((set >> id) & 1) != 0;
    }

    // The set with bit id set.
    static KQSystemIDSet GetSetWithID(KQSystemIDSet set, KQSystemIDValue id) {
        KQASSERT(id != kSystemID_Undefined);
        return IsValidID(id) ? set | (KQSystemIDSet{1} << id) : set;
    }

    // The set with bit id cleared.
    static KQSystemIDSet GetSetWithoutID(KQSystemIDSet set, KQSystemIDValue id) {
        KQASSERT(id != kSystemID_Undefined);
        return IsValidID(id) ? set & ~(KQSystemIDSet{1} << id) : set;
    }
};
