// VokScriptLoops: the responses that queue one run of a loop block per member of a unit, per
// company, platoon or fire team, per zone of a spawn-zone set or per setup effect of a set, and
// the three that edit the spawn-zone sets.
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileData.h"
#include "script/VokScriptMembers.h"
#include "script/VokScriptMgr.h"
#include "script/VokScriptResponses.h"
#include "script/VokScriptTriggers.h"
#include "sim/respawn/EnemyRespawn.h"
#include "state/rules/VokRulesMgr.h"

using vok_script::CompanyOf;
using vok_script::PlatoonOf;
using Block = VokScriptMgr::Block;

namespace {

// Calls each(block) for every block of the id whose trigger is the loop trigger; false, with the
// response's line, when there is none.
template <typename Each>
bool ForEachLoopBlock(VokScriptMgr& s, std::int32_t blockID, const VokScriptMgr::TriggerBase& trigger,
                      const char* response, Each each) {
    // Records that a matching block exists, not that anything was queued: a block run for a unit
    // with no members still counts as found.
    bool found = false;
    for (KQListIter<Block*> it = s.GetBlocks().Begin(); !it.AtEnd(); ++it) {
        Block* block = *it;
        // The trigger is compared by address, so a block with the right id but another trigger
        // type is passed over. A block awaiting deletion is skipped too, which keeps new runs from
        // being queued on it.
        if (block->id != blockID || s.GetTrigger(block->triggerType) != &trigger || block->mDeletionPending) continue;
        found = true;
        each(*block);
    }
    if (!found) KQChannelLine(0, "Scripting response ", response, " found no blocks to execute");
    return found;
}

// While a runaway script holds the most runs pending, a loop queues no more (said once a program run).
bool PendingFull(VokScriptMgr& s, const char* response) {
    // One flag serves all the loop responses, so only the first to hit the limit is named; later
    // ones stop queuing without a line.
    static bool told = false;
    if (s.GetPendingBlocks().GetCount() < kMaxScriptPendingRuns) return false;
    if (!told) KQChannelLine(0, "Scripting response ", response, " queued no run: ", kMaxScriptPendingRuns, " are pending");
    told = true;
    return true;
}

// One run of the block, handed the value through its trigger's member queue.
template <typename Trigger>
void QueueRun(VokScriptMgr& s, Block& block, Trigger& trigger, std::int32_t value) {
    // The count, the pending list and the trigger's values must move together, one of each per
    // run. Queuing platoons 0, 1 and 2 raises pendingCount by 3, adds the same block pointer three
    // times and pushes three values in that order.
    ++block.pendingCount;
    s.GetPendingBlocks().AddTail(&block);
    trigger.PushValue(value);
}

bool ActorLoop(VokScriptMgr& s, const char* response, const char* kind,
               void (*walk)(std::uint32_t, VokScriptMgr::MemberMethod, VokScriptMgr&)) {
    // The block id is on top of the stack and the unit id below it. Both are popped before any
    // early return, so a failed lookup leaves no argument behind for the next response.
    const std::int32_t blockID = s.PopInt();
    const std::int32_t unitID = s.PopInt();
    std::uint32_t unit = 0;
    if (!s.LookupUnit(unitID, unit)) {
        KQChannelLine(0, "Scripting response ", response, " could not find ", kind, " ", unitID);
        return true;
    }
    ForEachLoopBlock(s, blockID, VokScriptMgr::TrigLoopActors::Get(), response, [&](Block& block) {
        // The walk takes a member method but no block, so the block travels through the manager
        // and must be set before each walk.
        s.SetLoopBlock(&block);
        walk(unit, &VokScriptMgr::QueueLoopBlockForActor, s);
    });
    // Called only for its line, in case the walk has filled the pending list; the result is not
    // needed.
    PendingFull(s, response);
    // Cleared once after all blocks, so the manager does not keep pointing at a block outside the
    // walk.
    s.SetLoopBlock(nullptr);
    return true;
}

// The organisation loops: count(unit) members, each the unit id member(unit, i).
template <typename Trigger, typename Count, typename Member>
bool UnitLoop(VokScriptMgr& s, bool byUnit, const char* response, const char* kind, Trigger& trigger, Count count,
              Member member) {
    const std::int32_t blockID = s.PopInt();
    std::uint32_t unit = 0;
    // The company loop has no unit argument. Popping one for it would take a value that is not its
    // own, so unit stays 0 there.
    if (byUnit) {
        const std::int32_t unitID = s.PopInt();
        if (!s.LookupUnit(unitID, unit)) {
            KQChannelLine(0, "Scripting response ", response, " could not find ", kind, " ", unitID);
            return true;
        }
    }
    const VokRulesMgr* rules = VokRulesMgr::Get();
    if (!rules) return true;
    ForEachLoopBlock(s, blockID, trigger, response, [&](Block& block) {
        const std::uint32_t n = count(*rules, unit);
        // The index is tested first, so the limit line appears only when a run is really dropped.
        // With room for two runs and five platoons, 0 and 1 are queued and the loop stops at 2.
        for (std::uint32_t i = 0; i < n && !PendingFull(s, response); ++i) QueueRun(s, block, trigger, member(unit, i));
    });
    return true;
}

bool LoopCompanies(VokScriptMgr& s) {
    // The unit argument is unused here. Each value is a company id with 255 in the platoon and
    // team places, so company 2 is MakeUnitID(2, 255, 255).
    return UnitLoop(
        s, false, "QueueLoopCompanies", "", VokScriptMgr::TrigLoopCompanies::Get(),
        [](const VokRulesMgr& r, std::uint32_t) { return r.GetNumberOfCompanies(); },
        [](std::uint32_t, std::uint32_t i) { return MakeUnitID(static_cast<std::int32_t>(i), 255, 255); });
}

bool LoopPlatoons(VokScriptMgr& s) {
    return UnitLoop(
        s, true, "QueueLoopPlatoonsInCompany", "company", VokScriptMgr::TrigLoopPlatoons::Get(),
        [](const VokRulesMgr& r, std::uint32_t unit) { return r.GetNumberOfPlatoons(CompanyOf(unit)); },
        [](std::uint32_t unit, std::uint32_t i) {
            // Only the company byte of the argument counts: for unit 0x0103FFFF the loop runs over
            // the platoons of company 1, whatever its lower bytes hold.
            return MakeUnitID(static_cast<std::int32_t>(CompanyOf(unit)), static_cast<std::int32_t>(i), 255);
        });
}

bool LoopTeams(VokScriptMgr& s) {
    return UnitLoop(
        s, true, "QueueLoopTeamsInPlatoon", "platoon", VokScriptMgr::TrigLoopTeams::Get(),
        [](const VokRulesMgr& r, std::uint32_t unit) { return r.GetNumberOfFireTeams(CompanyOf(unit), PlatoonOf(unit)); },
        [](std::uint32_t unit, std::uint32_t i) {
            // Company and platoon are copied from the argument and i supplies the team, so the
            // argument must name a real platoon.
            return MakeUnitID(static_cast<std::int32_t>(CompanyOf(unit)), static_cast<std::int32_t>(PlatoonOf(unit)),
                              static_cast<std::int32_t>(i));
        });
}

bool LoopSpawnZones(VokScriptMgr& s) {
    const std::int32_t blockID = s.PopInt();
    const std::int32_t set = s.PopInt();
    const EnemyRespawn& respawn = EnemyRespawn::Get();
    const std::uint32_t n = respawn.GetZoneSetSize(set);
    // An empty set ends the response before the blocks are searched, so a missing loop block is
    // not reported in that case.
    if (n == 0) {
        KQChannelLine(0, "Scripting response QueueLoopSpawnZonesInSet found no zones");
        return true;
    }
    VokScriptMgr::TrigLoopSpawnZones& trigger = VokScriptMgr::TrigLoopSpawnZones::Get();
    ForEachLoopBlock(s, blockID, trigger, "QueueLoopSpawnZonesInSet", [&](Block& block) {
        for (std::uint32_t i = 0; i < n && !PendingFull(s, "QueueLoopSpawnZonesInSet"); ++i)
            QueueRun(s, block, trigger, respawn.GetZone(set, i));
    });
    return true;
}

bool LoopEffects(VokScriptMgr& s) {
    const std::int32_t blockID = s.PopInt();
    const std::int32_t set = s.PopInt();
    const SetupFileData* setup = VokScriptMgr::GetMissionSetup();
    VokScriptMgr::TrigLoopEffects& trigger = VokScriptMgr::TrigLoopEffects::Get();
    ForEachLoopBlock(s, blockID, trigger, "QueueLoopEffectsInSet", [&](Block& block) {
        // A missing setup counts as no effects, yet the search for blocks still runs and can still
        // report that there are none.
        const std::uint32_t n = setup ? setup->GetNumEffects() : 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const SetupFileEffectEntry& effect = setup->GetEffect(i);
            // The set is checked before the limit, so a full list is reported only when an effect
            // of this set would be dropped.
            if (effect.mSet != set) continue;
            if (PendingFull(s, "QueueLoopEffectsInSet")) break;
            QueueRun(s, block, trigger, effect.mScriptId);
        }
    });
    return true;
}

// The spawn-zone sets: the zone through its variable; -1 is never a member.
bool ZoneSetEdit(VokScriptMgr& s, bool add) {
    // The zone is on top of the stack, the set below it.
    std::int32_t zone = s.PopInt();
    const std::int32_t set = s.PopInt();
    // The id is looked up in place, so a zone variable is replaced by the zone it holds before the
    // set is touched.
    s.LookupZone(zone, zone);
    // The check comes after the lookup because a variable may itself hold -1. Removal needs no
    // such guard.
    if (add && zone != -1) EnemyRespawn::Get().AddZone(set, zone);
    if (!add) EnemyRespawn::Get().RemoveZone(set, zone);
    return true;
}

}  // namespace

// Null means the id is not a loop or spawn-zone set response, so the result must be checked before
// it is called.
VokScriptResponseFn FindLoopResponse(std::int32_t id) {
    switch (id) {
    // The three actor loops share ActorLoop and differ in the walk they pass, which decides how
    // much of the unit is covered.
    case 109: return [](VokScriptMgr& s) {
        return ActorLoop(s, "QueueLoopActorsInCompany", "company", &VokScriptMgr::ForEachMemberOfCompanyWith);
    };
    case 110: return [](VokScriptMgr& s) {
        return ActorLoop(s, "QueueLoopActorsInPlatoon", "platoon", &VokScriptMgr::ForEachMemberOfPlatoonWith);
    };
    case 111: return [](VokScriptMgr& s) {
        return ActorLoop(s, "QueueLoopActorsInTeam", "team", &VokScriptMgr::ForEachMemberOfTeamWith);
    };
    case 112: return &LoopCompanies;
    case 113: return &LoopPlatoons;
    case 114: return &LoopTeams;
    case 166: return [](VokScriptMgr& s) { return ZoneSetEdit(s, true); };
    case 167: return [](VokScriptMgr& s) { return ZoneSetEdit(s, false); };
    // The comma discards whatever ClearZoneSet gives back and answers true, like the other
    // responses here.
    case 168: return [](VokScriptMgr& s) { return EnemyRespawn::Get().ClearZoneSet(s.PopInt()), true; };
    case 169: return &LoopSpawnZones;
    case 171: return &LoopEffects;
    default: return nullptr;
    }
}
