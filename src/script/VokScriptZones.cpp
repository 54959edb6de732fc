// VokScriptZones: where the companies enter the map and where their soldiers come back, from the
// zones and zone sets the insertion and respawn site responses set.

#include <algorithm>

#include "core/debug/KQAssert.h"
#include "core/math/KQRandomStreams.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "script/VokScriptMgr.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IVokSimController.h"
#include "sim/respawn/EnemyRespawn.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace {

// Marks a site that the mission has not set, and also an insertion slot without a zone.
constexpr std::int32_t kInvalidScriptID = -1;
// Closer than this over x and y (squared) makes a zone unsafe.
constexpr float kUnsafeDistanceSquared = 400.0f;

// An unset set counts as empty without being looked up, so callers can test the size alone.
std::uint32_t SetSize(std::int32_t set) { return set == kInvalidScriptID ? 0u : EnemyRespawn::Get().GetZoneSetSize(set); }

// The respawn set and safe flag of a side: side B's when it has a set.
struct RespawnChoice {
    std::int32_t set = kInvalidScriptID;
    bool safe = false;
};

// Calls visit (object id) for every member of every fire team of every company.
template <typename Visit>
void ForEachForceMember(Visit visit) {
    // A missing company, platoon or team ends only its own inner loop. The visitor cannot stop the
    // walk, so one that has its answer must return early by itself.
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules) return;
    for (std::uint32_t c = 0; c < rules->GetNumberOfCompanies(); ++c) {
        const Company* company = rules->GetCompany(c);
        for (std::uint32_t p = 0; company && p < company->GetNumberOfPlatoons(); ++p) {
            const Platoon* platoon = company->GetPlatoon(p);
            for (std::uint32_t t = 0; platoon && t < platoon->GetNumberOfFireTeams(); ++t) {
                const FireTeam* team = platoon->GetFireTeam(t);
                for (std::uint32_t m = 0; team && m < team->GetNumberOfMembers(); ++m) visit(team->GetMemberID(m));
            }
        }
    }
}

}  // namespace

bool VokScriptMgr::IsSideB(std::uint32_t company, std::uint32_t* friendlyBefore) const {
    // Counts the friendly companies that stand before this one. The company index is capped at the
    // number of companies, so a number past the end counts them all.
    std::uint32_t k = 0;
    const VokRulesMgr* rules = VokRulesMgr::Get();
    const std::uint32_t count = rules ? std::min(company, rules->GetNumberOfCompanies()) : 0u;
    for (std::uint32_t c = 0; c < count; ++c) {
        const Company* other = rules->GetCompany(c);
        if (other && other->IsFriendly()) ++k;
    }
    if (friendlyBefore) *friendlyBefore = k;
    // With unswapped sides B is the company with one friendly company before it; with swapped
    // sides it is the one with none. For friendly, enemy, friendly, company 2 has k = 1 and is B
    // until the sides are swapped, when company 0 with k = 0 takes its place. With two or more
    // before it a company is never B.
    return (k == 0 && mSidesSwapped) || (k == 1 && !mSidesSwapped);
}

bool VokScriptMgr::IsZoneSafe(const SetupFileZoneEntry& zone) {
    // Height is left out, so a soldier on another floor above the zone's centre makes it unsafe
    // too. A soldier 12 and 16 away gives 144 + 256 = 400, which is not below the limit, so the
    // zone is safe; 12 and 15 give 369, and it is not.
    return !IsLiveSoldierNear(zone.GetCenter(), kUnsafeDistanceSquared, false);
}

bool VokScriptMgr::IsLiveSoldierNear(const KQVector3& point, float distanceSquared, bool vertical) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    bool near = false;
    ForEachForceMember([&](std::int32_t id) {
        // Negative member ids are passed over before the cast to unsigned, which would turn them
        // into large object ids.
        const IVokSimController* soldier = objects && id >= 0 ? objects->GetVokSimController(static_cast<std::uint32_t>(id)) : nullptr;
        // Once a soldier was near, the remaining visits do nothing. Every company counts here,
        // friendly or not.
        if (near || !soldier || soldier->IsDead()) return;
        const KQVector3 at = soldier->GetWorldPosition();
        const float dx = at.x - point.x;
        const float dy = at.y - point.y;
        const float dz = vertical ? at.z - point.z : 0.0f;
        if (dx * dx + dy * dy + dz * dz < distanceSquared) near = true;
    });
    return near;
}

// Fills the slots and sets the swap that GetInsertionZone and IsSideB read, so it has to run
// before an insertion zone is asked for from a set.
void VokScriptMgr::ChooseInsertionZones(bool random) {
    const EnemyRespawn& sets = EnemyRespawn::Get();
    const std::int32_t setA = mInsertion[kSite_InsertionSet];
    const std::int32_t setB = mInsertion[kSite_InsertionSetB];
    // Zones of a set past the slot table are not placed.
    const std::uint32_t n = std::min(SetSize(setA), kInsertionSlotsA);
    // Slots beyond the size of the set stay invalid, and no zone of an earlier choice survives.
    for (std::int32_t& slot : mInsertionSlots) slot = kInvalidScriptID;
    KQRandom& draws = KQRandomStreams::ForOwner("placement", "insertion");
    // Nothing is drawn unless random is set, and then the sides stay unswapped. The swap is the
    // first draw of the stream; moving it would change the zones that follow from the same stream.
    mSidesSwapped = random && draws.Bool();
    bool taken[kInsertionSlotsA] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t pick = i;
        if (random) {
            // Draws without repeating a zone: r counts only the zones not yet taken. With n = 4,
            // zone 2 taken and i = 1, r lies in 0 to 2; r = 2 passes zones 0 and 1, skips 2 and
            // stops at 3.
            std::int32_t r = draws.IntRange(0, static_cast<std::int32_t>(n - 1 - i));
            for (pick = 0; pick < n; ++pick) {
                if (taken[pick]) continue;
                if (r-- == 0) break;
            }
            // Keeps the index inside the set if the loop should run to its end without a match.
            pick = std::min(pick, n - 1);
            taken[pick] = true;
        }
        mInsertionSlots[i] = sets.GetZone(setA, pick);
    }
    if (setB == kInvalidScriptID) return;
    const std::uint32_t available = SetSize(setB);
    KQASSERT(available > 0);
    if (available == 0) return;
    const std::int32_t index = random ? draws.IntRange(0, static_cast<std::int32_t>(available) - 1) : 0;
    // Side B has a single slot, the one after those of the first set. Without random it gets the
    // first zone of its set.
    mInsertionSlots[kInsertionSlotsA] = sets.GetZone(setB, static_cast<std::uint32_t>(index));
}

const SetupFileZoneEntry* VokScriptMgr::GetInsertionZone(std::uint32_t company) const {
    // The slot is the number of friendly companies before this one, so companies that share the
    // first set take its slots in turn.
    std::uint32_t slot = 0;
    const bool sideB = IsSideB(company, &slot);
    std::int32_t id = kInvalidScriptID;
    // A single zone goes before a set. Side B falls back on the common zone, or on the common set,
    // when it has none of its own.
    if (mInsertion[kSite_InsertionZone] != kInvalidScriptID) {
        id = sideB && mInsertion[kSite_InsertionZoneB] != kInvalidScriptID ? mInsertion[kSite_InsertionZoneB]
                                                                             : mInsertion[kSite_InsertionZone];
    } else if (mInsertion[kSite_InsertionSet] != kInvalidScriptID) {
        if (sideB && mInsertion[kSite_InsertionSetB] != kInvalidScriptID) {
            id = mInsertionSlots[kInsertionSlotsA];
        } else {
            KQASSERT(slot < kInsertionSlotsA);
            id = slot < kInsertionSlotsA ? mInsertionSlots[slot] : kInvalidScriptID;
        }
        KQASSERT(id != kInvalidScriptID);
    }
    // Null means that no site was set or that no zone of the mission has the id.
    return id == kInvalidScriptID ? nullptr : FindZone(id);
}

const SetupFileZoneEntry* VokScriptMgr::GetRespawnZone(std::uint32_t company) const {
    const bool sideB = IsSideB(company);
    std::int32_t id = kInvalidScriptID;
    if (mInsertion[kSite_RespawnZone] != kInvalidScriptID) {
        // Side B has its own respawn zone only in a mission with a side B insertion zone.
        id = sideB && mInsertion[kSite_InsertionZoneB] != kInvalidScriptID ? mInsertion[kSite_RespawnZoneB]
                                                                             : mInsertion[kSite_RespawnZone];
    } else if (mInsertion[kSite_RespawnSet] != kInvalidScriptID) {
        // The set and its safe flag are chosen together, so side B's flag counts only when side
        // B's set is used.
        const bool useB = sideB && mInsertion[kSite_RespawnSetB] != kInvalidScriptID;
        const std::int32_t set = mInsertion[useB ? kSite_RespawnSetB : kSite_RespawnSet];
        const bool safe = useB ? mRespawnSafeB : mRespawnSafe;
        const EnemyRespawn& sets = EnemyRespawn::Get();
        const std::uint32_t available = SetSize(set);
        KQASSERT(available > 0);
        if (available == 0) return nullptr;
        KQRandom& draws = KQRandomStreams::ForOwner("placement", "respawn");
        if (safe) {
            // Starts at a random zone and goes once round the set, so that the first zones are not
            // favoured. With 5 zones and start 3 the order is 3, 4, 0, 1, 2.
            const std::uint32_t start = static_cast<std::uint32_t>(draws.IntRange(0, static_cast<std::int32_t>(available) - 1));
            for (std::uint32_t i = 0; i < available && id == kInvalidScriptID; ++i) {
                const std::int32_t candidate = sets.GetZone(set, (start + i) % available);
                const SetupFileZoneEntry* zone = FindZone(candidate);
                KQASSERT(zone);
                if (zone && IsZoneSafe(*zone)) id = candidate;
            }
        }
        // Reached when safety is not asked for, and also when no zone was safe: a soldier then
        // comes back in any zone of the set, rather than nowhere.
        if (id == kInvalidScriptID) {
            id = sets.GetZone(set, static_cast<std::uint32_t>(draws.IntRange(0, static_cast<std::int32_t>(available) - 1)));
        }
    }
    if (id == kInvalidScriptID) return nullptr;
    const SetupFileZoneEntry* zone = FindZone(id);
    KQASSERT(NULL != zone);
    return zone;
}

std::int32_t VokScriptMgr::GetNextRespawnZoneID(std::uint32_t company, std::int32_t current, bool forward) const {
    const bool sideB = IsSideB(company);
    // With a single respawn zone there is nothing to step through, so current and forward are
    // ignored.
    if (mInsertion[kSite_RespawnZone] != kInvalidScriptID) {
        return sideB && mInsertion[kSite_InsertionZoneB] != kInvalidScriptID ? mInsertion[kSite_RespawnZoneB]
                                                                               : mInsertion[kSite_RespawnZone];
    }
    if (mInsertion[kSite_RespawnSet] == kInvalidScriptID) return kInvalidScriptID;
    const bool useB = sideB && mInsertion[kSite_RespawnSetB] != kInvalidScriptID;
    const std::int32_t set = mInsertion[useB ? kSite_RespawnSetB : kSite_RespawnSet];
    const bool safe = useB ? mRespawnSafeB : mRespawnSafe;
    const EnemyRespawn& sets = EnemyRespawn::Get();
    const std::int32_t n = static_cast<std::int32_t>(SetSize(set));
    KQASSERT(n >= 1);
    if (n < 1) return kInvalidScriptID;
    // A current zone that is not in the set counts as the first one.
    std::int32_t index = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        if (sets.GetZone(set, static_cast<std::uint32_t>(i)) == current) {
            index = i;
            break;
        }
    }
    const std::int32_t step = forward ? 1 : -1;
    if (safe) {
        // After n steps the index is back where it began, so when no zone is safe the line after
        // the loop still steps from the current zone.
        for (std::int32_t i = 0; i < n; ++i, index = (index + step + n) % n) {
            const std::int32_t candidate = sets.GetZone(set, static_cast<std::uint32_t>(index));
            const SetupFileZoneEntry* zone = FindZone(candidate);
            if (zone && IsZoneSafe(*zone)) return candidate;
        }
    }
    // Adding n keeps the value from going negative when stepping back: index 0, step -1 and n = 4
    // give 3, the last zone.
    const std::int32_t id = sets.GetZone(set, static_cast<std::uint32_t>((index + step + n) % n));
    KQASSERT(id != kInvalidScriptID);
    return id;
}

// Compares script ids one by one and gives the first match. The pointer leads into the mission
// setup, so it is good only as long as that data is; without a setup the result is null.
const SetupFileZoneEntry* VokScriptMgr::FindZone(std::int32_t zoneID) const {
    const SetupFileData* setup = GetMissionSetup();
    for (std::uint32_t z = 0; setup && z < setup->GetNumZones(); ++z) {
        if (setup->GetZone(z).mScriptId == zoneID) return &setup->GetZone(z);
    }
    return nullptr;
}
