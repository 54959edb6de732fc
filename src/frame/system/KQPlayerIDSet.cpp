/*
 * Edits, combines and streams a player set that is held in two linked forms: an entry of player
 * bits and a present flag for each storable system, and a 64-bit system set. Every method that
 * changes an entry's presence also changes its bit in the system set, since the queries read
 * either form. Pseudo systems have no entry and live in the system set alone, so methods that
 * handle them branch before they index the entries. Subtract goes through RemovePlayer and
 * ExtractSystem through SetSystemPlayers to keep both forms in step, while Union and Read update
 * both themselves.
 */
#include "frame/system/KQPlayerIDSet.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"

void KQPlayerIDSet::LogRefusedSystemID(const char* operation, std::int32_t id) {
    KQChannelLine(0, "KQPlayerIDSet::", operation, "() : system id ", id, " is not below ", kPlayerIDSetSystemCount,
                  " nor a journal system, ignored");
}

void KQPlayerIDSet::Clear() {
    std::memset(static_cast<void*>(mEntries), 0, sizeof mEntries);  // the empty entry is all zero bytes
    mSystemList = kSystemIDSet_Empty;
}

void KQPlayerIDSet::RemoveSystem(KQSystemIDValue id) {
    if (IsPseudoSystemID(id)) mSystemList = KQSystemID::GetSetWithoutID(mSystemList, id);
    if (!IsStorableID(id)) return;
    // The whole entry is reset, not just its flag: GetSystemPlayers, CountPlayers and the
    // defaulted comparison read the bits without testing presence, so an absent entry must hold
    // zero bits.
    mEntries[id] = SystemEntry();
    mSystemList = KQSystemID::GetSetWithoutID(mSystemList, id);
}

void KQPlayerIDSet::SetSystemPlayers(KQSystemIDValue id, std::uint8_t bits) {
    if (IsPseudoSystemID(id)) {
        mSystemList = KQSystemID::GetSetWithID(mSystemList, id);
        return;
    }
    KQASSERT(IsStorableID(id));
    if (!IsStorableID(id)) {
        LogRefusedSystemID("SetSystemPlayers", id);
        return;
    }
    mEntries[id].mPlayers = bits;
    mEntries[id].mPresent = true;
    mSystemList = KQSystemID::GetSetWithID(mSystemList, id);
}

std::uint8_t KQPlayerIDSet::GetSystemPlayers(KQSystemIDValue id) const {
    if (!IsStorableID(id)) return 0;
    return mEntries[id].mPlayers;
}

void KQPlayerIDSet::AddPlayer(KQPlayerID id) {
    // The system field is six bits wide, so the cast never turns negative. The undefined player
    // arrives here as system 63 and is refused below.
    const KQSystemIDValue system = static_cast<KQSystemIDValue>(id.mSystemID);
    if (IsPseudoSystemID(system)) {
        mSystemList = KQSystemID::GetSetWithID(mSystemList, system);
        return;
    }
    KQASSERT(IsStorableID(system));
    if (!IsStorableID(system)) {
        LogRefusedSystemID("AddPlayer", system);
        return;
    }
    // Merges with the bits already there, where SetSystemPlayers replaces them: controller 2 added
    // to 0x1 gives 0x5.
    mEntries[system].mPlayers |= static_cast<std::uint8_t>(1u << id.mControllerIdx);
    mEntries[system].mPresent = true;
    mSystemList = KQSystemID::GetSetWithID(mSystemList, system);
}

void KQPlayerIDSet::RemovePlayer(KQPlayerID id) {
    const KQSystemIDValue system = static_cast<KQSystemIDValue>(id.mSystemID);
    if (IsPseudoSystemID(system)) {
        mSystemList = KQSystemID::GetSetWithoutID(mSystemList, system);
    } else if (IsStorableID(system) && mEntries[system].mPresent) {
        SystemEntry& entry = mEntries[system];
        entry.mPlayers &= static_cast<std::uint8_t>(~(1u << id.mControllerIdx));
        // Taking controller 0 from 0x5 leaves 0x4 and the system stays; taking controller 2 next
        // leaves 0 and the system goes. A system present without bits also goes, whichever
        // controller is named.
        if (entry.mPlayers == 0) {
            entry.mPresent = false;
            mSystemList = KQSystemID::GetSetWithoutID(mSystemList, system);
        }
    } else {
        // An absent entry must not be named by the system set.
        KQASSERT(!KQSystemID::SetIncludesID( mSystemList, id.mSystemID ));
    }
}

bool KQPlayerIDSet::IncludesPlayer(KQPlayerID id) const {
    const std::int32_t system = id.mSystemID;
    if (IsPseudoSystemID(system)) return KQSystemID::SetIncludesID(mSystemList, static_cast<KQSystemIDValue>(system));
    return IsStorableID(system) && KQSystemID::SetIncludesID(mSystemList, static_cast<KQSystemIDValue>(system)) &&
           (mEntries[system].mPlayers & (1u << id.mControllerIdx)) != 0;
}

bool KQPlayerIDSet::HasPlayer(KQSystemIDValue id, std::uint32_t controller) const {
    // Unlike a KQPlayerID's controller, this one is not cut to two bits, and a large value would
    // make the shift below undefined.
    if (controller > 3) return false;
    if (IsPseudoSystemID(id)) return KQSystemID::SetIncludesID(mSystemList, id);
    if (!IsStorableID(id)) return false;
    return KQSystemID::SetIncludesID(mSystemList, id) && (mEntries[id].mPlayers & (1u << controller)) != 0;
}

std::uint32_t KQPlayerIDSet::CountPlayers(KQSystemIDValue id) const {
    if (!IsStorableID(id)) return 0;
    // SetSystemPlayers and Read store the byte as given, so the mask keeps bits above the four
    // controllers out of the count: 0x1D counts as 3.
    return static_cast<std::uint32_t>(std::popcount(static_cast<unsigned>(mEntries[id].mPlayers & 0xF)));
}

KQPlayerIDSet KQPlayerIDSet::Union(const KQPlayerIDSet& a, const KQPlayerIDSet& b) {
    // Each entry is taken whole from b where b has the system, else from a. The entries
    // are two bytes (players, then the present flag), handled four to a word.
    static_assert(sizeof(SystemEntry) == 2 && offsetof(SystemEntry, mPresent) == 1);
    static_assert(sizeof(mEntries) == 36);
    KQPlayerIDSet result;
    // Works on little-endian lanes of 16 bits, players low and flag high. The multiplication
    // widens each flag of b to a full lane mask without carrying into the next: lane 0x0105 of b
    // gives 0xFFFF and replaces a's lane, while 0x0000 gives 0 and keeps it.
    auto select = [](std::uint64_t wa, std::uint64_t wb) {
        const std::uint64_t present = (wb >> 8) & 0x0001000100010001ull;
        const std::uint64_t fromB = present * 0xFFFFu;
        return (wb & fromB) | (wa & ~fromB);
    };
    const auto* ea = reinterpret_cast<const unsigned char*>(a.mEntries);
    const auto* eb = reinterpret_cast<const unsigned char*>(b.mEntries);
    auto* er = reinterpret_cast<unsigned char*>(result.mEntries);
    for (std::size_t offset = 0; offset < 32; offset += 8) {
        std::uint64_t wa, wb;
        std::memcpy(&wa, ea + offset, 8);
        std::memcpy(&wb, eb + offset, 8);
        const std::uint64_t wr = select(wa, wb);
        std::memcpy(er + offset, &wr, 8);
    }
    // The last four bytes are entries 16 and 17. Widened to 64 bits, their upper lanes are zero,
    // so the same selection serves.
    std::uint32_t ta, tb;
    std::memcpy(&ta, ea + 32, 4);
    std::memcpy(&tb, eb + 32, 4);
    const std::uint32_t tr = static_cast<std::uint32_t>(select(ta, tb));
    std::memcpy(er + 32, &tr, 4);
    result.mSystemList = a.mSystemList | b.mSystemList;
    return result;
}

void KQPlayerIDSet::Subtract(const KQPlayerIDSet& other, KQPlayerIDSet& set) {
    // Only pseudo bits are cleared here. Clearing an ordinary system's bit would leave its entry
    // present, so those are left to RemovePlayer. Subtracting 0x5 from 0x7 leaves 0x2, and a
    // system that other holds without bits takes nothing away.
    set.mSystemList &= ~(other.mSystemList & kPseudoSystems);
    for (std::int32_t system = 0; system < kPlayerIDSetSystemCount; ++system) {
        if (!other.mEntries[system].mPresent) continue;
        for (std::uint32_t controller = 0; controller < kMaxSplitScreenViews; ++controller) {
            if (other.mEntries[system].mPlayers & (1u << controller)) {
                set.RemovePlayer(KQPlayerID::Make(static_cast<std::uint32_t>(system), controller));
            }
        }
    }
}

KQPlayerIDSet KQPlayerIDSet::ExtractSystem(const KQPlayerIDSet& set, KQSystemIDValue id) {
    KQPlayerIDSet result;
    if (IsPseudoSystemID(id) && KQSystemID::SetIncludesID(set.mSystemList, id)) result.SetSystemPlayers(id, 0);
    if (IsStorableID(id) && set.mEntries[id].mPresent && set.mEntries[id].mPlayers != 0) {
        result.SetSystemPlayers(id, set.mEntries[id].mPlayers);
    }
    return result;
}

std::uint8_t KQPlayerIDSet::GetControllerMask(std::uint32_t numPlayers, const KQPlayerID* players) {
    if (!KQVERIFY(numPlayers <= kMaxSplitScreenViews)) return 0;
    KQSystemIDSet playerSystems = kSystemIDSet_Empty;
    std::uint8_t mask = 0;
    for (std::uint32_t i = 0; i < numPlayers; ++i) {
        if (i == 0) {
            playerSystems = KQSystemID::GetSetWithID(kSystemIDSet_Empty, static_cast<KQSystemIDValue>(players[0].mSystemID));
        } else {
            KQASSERT(KQSystemID::SetIncludesID( playerSystems, players[i].mSystemID ));
        }
        // Controllers 0 and 2 give 1 | 4 = 5; a repeated player changes nothing.
        mask |= static_cast<std::uint8_t>(1u << players[i].mControllerIdx);
    }
    return mask;
}

void KQPlayerIDSet::Write(std::ostream& out) const {
    for (std::int32_t system = 0; system < kPlayerIDSetSystemCount; ++system) {
        if (!mEntries[system].mPresent) continue;
        const std::int8_t id = static_cast<std::int8_t>(system);
        KQWriteChar(out, &id);
        KQWriteByte(out, &mEntries[system].mPlayers);
    }
    // No stored id can be mistaken for the terminator, as ids written are 0 to 17. System 2 with
    // bits 0x5 alone is written as 02 05 FF.
    const std::int8_t terminator = kSystemID_Undefined;
    KQWriteChar(out, &terminator);
}

bool KQPlayerIDSet::Read(std::istream& in) {
    Clear();
    for (;;) {
        std::int8_t system = kSystemID_Undefined;
        KQReadChar(in, &system);
        // Tested before the terminator, because a failed read may leave the preset undefined id in
        // place, which would then pass for a proper end.
        if (!in) break;  // the stream helper has raised the file error
        if (system == kSystemID_Undefined) return true;
        std::uint8_t players = 0;
        // Read before the id is judged, so that skipping a refused pair leaves the stream at the
        // next id.
        KQReadByte(in, &players);
        if (!in) break;
        // A bad id from outside must not index past the entries: skip its pair.
        if (!IsStorableID(system)) {
            LogRefusedSystemID("Read", system);
            continue;
        }
        mEntries[system].mPlayers = players;
        mEntries[system].mPresent = true;
        mSystemList = KQSystemID::GetSetWithID(mSystemList, system);
    }
    // A set cut short is not a destination anyone asked for.
    Clear();
    return false;
}
