// The player's platoon reorganises its fire teams for the squad orders: soldier lists and
// their orders, the split of soldiers into Bravo or Charlie, one soldier's change of fire
// team, the regroup that gives a detached team up and the merge that folds it back.
#include <algorithm>
#include <cmath>

#include "ai/FireTeamAI.h"
#include "ai/IBehaviorMaker.h"
#include "ai/PlatoonAI.h"
#include "ai/PlatoonOrderSupport.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/KQSystemID.h"
#include "simulation/druvo/DruvoRecords.h"
#include "world/navmesh/NavPointSearch.h"

using platoon_orders::Flat;
using platoon_orders::IsUsable;
using platoon_orders::Line;

namespace {

using Entry = PlatoonAI::SoldierListEntry;

constexpr std::uint32_t kStatusTeamChange = 12;
// Where a status record carries its second unit id.
constexpr std::uint32_t kStatusSecondUnitAt = 52;
// A squared distance: the teams must be more than 5 units apart before a soldier is told to walk.
constexpr float kWalkToTeamDistanceSquared = 25.0f;
// Both the walk of a single soldier and the meeting point of a regroup stop this far from the
// destination team.
constexpr float kShortOfTeam = 3.0f;
constexpr std::int32_t kMoveModeWalkToTeam = 2;

// The list comparators put the best candidate last, because SplitPlayerPlatoon takes soldiers from
// the end. Here that means the farthest first and the nearest last.
bool CompareSoldierDistance(const Entry& a, const Entry& b) { return a.mDistance > b.mDistance; }
bool CompareSoldierScore(const Entry& a, const Entry& b) { return a.mScore < b.mScore; }
// Scored entries by score (lower first); unscored ones by distance, greater first.
bool CompareSoldierScoreOrGunDistance(const Entry& a, const Entry& b) {
    // Entries with the same nonzero score compare as equal whatever their distance, so a stable
    // sort keeps the order they already had.
    if (a.mScore != b.mScore) return a.mScore < b.mScore;
    return a.mScore == 0 && a.mDistance > b.mDistance;
}

// How far from a soldier a gun he may man is looked for.
constexpr float kGunSearchDistance = 10.0f;

// The change of fire team to every system, and its status record to the debugging tool.
void AnnounceTeamChange(std::int32_t company, const IHumanAI* human, std::int32_t from, std::int32_t to,
                        std::uint32_t memberIndex, std::int32_t receiverOwner) {
    // The platoon index falls back to 0 when there is no simulated human, but the human itself is
    // dereferenced below and must not be null.
    const ISimHuman* simHuman = platoon_orders::HumanOf(human);
    const std::uint32_t platoon = simHuman ? static_cast<std::uint32_t>(simHuman->GetPlatoonID()) : 0;
    const std::uint32_t id = human->GetControllerID();
    KQSendMessage(kMsgID_HumanChangeTeams, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [&](KQGameMessage* msg) {
        // The payloads carry no names, so their order is the layout of the message; changing it
        // means changing each reader too.
        msg->AddPayload(static_cast<unsigned int>(company));
        msg->AddPayload(static_cast<unsigned int>(platoon));
        msg->AddPayload(static_cast<unsigned int>(from));
        msg->AddPayload(static_cast<unsigned int>(to));
        msg->AddPayload(static_cast<unsigned int>(memberIndex));
        msg->AddPayload(static_cast<unsigned int>(id));
    });
    DruvoRecord record = DruvoStatusRecord(static_cast<std::int32_t>(id));
    // The first 12 is a position in the record and kStatusTeamChange, also 12, is the value stored
    // there; the two are unrelated.
    record.PutU32(12, kStatusTeamChange);
    record.PutS32(kStatusSecondUnitAt, receiverOwner);
    DruvoAccess::Get().SendNotification(record);
}

}  // namespace

// --- Soldier lists

bool PlatoonAI::BuildSoldierListByDistance(SoldierListEntry* list, const KQVector3& location, std::int32_t& count,
                                           std::uint32_t excludedID, float radius) const {
    // On this early return count is not written, so callers set it to zero beforehand.
    if (!list || GetNumActiveSoldiers() < 2) return false;
    count = 0;
    for (std::uint32_t t = 0; t < GetNumberOfFireTeams(); ++t) {
        const FireTeamAI* team = GetFireTeamAI(t);
        // The bound on count keeps the writes inside the caller's array, which the split methods
        // size with kMaxNumSoldiersToSplit; soldiers beyond it are left out.
        for (std::uint32_t m = 0; team && m < team->GetNumMembers() && count < std::int32_t(kMaxNumSoldiersToSplit); ++m) {
            IHumanAI* member = team->GetHumanAI(m);
            if (!member || !IsUsable(member) || member->GetControllerID() == excludedID) continue;
            const float d2 = Flat(fireteam::LocationOf(member) - location).LengthSquared();
            // Both sides are squared, which spares a root: a radius of 10 admits values up to 100,
            // the limit included.
            if (d2 > radius * radius) continue;
            list[count++] = {d2, 0, member};
        }
    }
    std::stable_sort(list, list + count, CompareSoldierDistance);
    return true;
}

bool PlatoonAI::BuildSoldierListByItems(SoldierListEntry* list, const std::int32_t* kinds, std::int32_t numKinds,
                                        bool& anyoneMetHighestPriority, std::int32_t& count,
                                        const KQVector3* location) const {
    // Reset ahead of the argument checks, so the flag is defined even when the method returns
    // false; count is not.
    anyoneMetHighestPriority = false;
    if (!list || !kinds || numKinds < 1) return false;
    count = 0;
    for (std::int32_t slot = kFTAlpha; slot < kFTNumHandled; ++slot) {
        const FireTeamAI* team = FindFireTeamAI(slot);
        for (std::uint32_t m = 0; team && m < team->GetNumMembers() && count < std::int32_t(kMaxNumSoldiersToSplit); ++m) {
            IHumanAI* member = team->GetHumanAI(m);
            if (!member || !IsUsable(member)) continue;
            std::int32_t score = 0;
            for (std::int32_t e = 0; e < numKinds; ++e) {
                if (!member->HasItemType(kinds[e])) continue;
                // Earlier kinds weigh more: 100, 75, 50, 25. The scores add up, so a soldier
                // carrying the second and third kinds gets 125 and ranks above one carrying only
                // the first, with 100.
                score += 100 - 25 * e;
                if (e == 0) anyoneMetHighestPriority = true;
            }
            list[count++] = {0.0f, score, member};
        }
    }
    std::stable_sort(list, list + count, CompareSoldierScore);
    // Without a location, soldiers of equal score stay in team and member order, since the sort is
    // stable.
    if (!location) return true;
    // Soldiers of equal score: the nearest to the location last.
    for (std::int32_t start = 0; start < count;) {
        // Finds the run of equal scores from start up to, but not including, end. Scores 0, 0, 100
        // give the runs 0 to 2 and 2 to 3, and each is sorted on its own so that the score order
        // is kept.
        std::int32_t end = start + 1;
        while (end < count && list[end].mScore == list[start].mScore) ++end;
        for (std::int32_t i = start; i < end; ++i)
            list[i].mDistance = Flat(fireteam::LocationOf(list[i].mHumanAI) - *location).LengthSquared();
        std::stable_sort(list + start, list + end, CompareSoldierDistance);
        start = end;
    }
    return true;
}

bool PlatoonAI::SortSoldierListByGunProximity(SoldierListEntry* list, std::int32_t count,
                                              const KQVector3& location) const {
    if (!list) return false;
    const float range = kGunSearchDistance;
    const VokAIMgr* mgr = VokAIMgr::Get();
    for (std::int32_t i = 0; i < count; ++i) {
        if (!list[i].mHumanAI) continue;
        const VokSimController* gun =
            mgr ? mgr->FindGunForTarget(list[i].mHumanAI, location, range, mAttackAirVehicle) : nullptr;
        // Without a gun the entry gets 10 * 10 * 10 * 10 = 10000, far above the squared search
        // range of 100. Sorted greater first, such soldiers land at the front of the unscored ones
        // and are picked after those with a gun close by.
        list[i].mDistance = gun ? fireteam::DistanceSquared(gun->GetWorldPosition(), fireteam::LocationOf(list[i].mHumanAI))
                                : range * range * range * range;
    }
    std::stable_sort(list, list + count, CompareSoldierScoreOrGunDistance);
    return true;
}

// The list is left in member order with equal scores, and as the split picks from the end, the
// last members of the base team are the first to leave.
bool PlatoonAI::BuildBaseTeamSoldierList(SoldierListEntry* list, std::int32_t& count) const {
    if (!list) return false;
    const FireTeamAI* base = GetFireTeamAI(kFTAlpha);
    KQASSERT_TEXT(base, "BaseTeam");
    count = 0;
    for (std::uint32_t m = 0; base && m < base->GetNumMembers() && count < std::int32_t(kMaxNumSoldiersToSplit); ++m) {
        IHumanAI* member = base->GetHumanAI(m);
        if (member && IsUsable(member)) list[count++] = {0.0f, 0, member};
    }
    return true;
}

// --- Splits

bool PlatoonAI::SplitPlayerPlatoon(const std::int32_t* commanderID, SoldierListEntry* list, std::int32_t entries,
                                   std::uint32_t wanted, std::int32_t toDesiredFireTeam) {
    FireTeamAI* destTeam = FindFireTeamAI(toDesiredFireTeam);
    KQASSERT_TEXT(destTeam, "DestTeam");
    const std::uint32_t population = GetNumActiveSoldiers();
    KQASSERT_TEXT(population < kMaxNumSoldiersToSplit, "platoonPopulation < kMaxNumSoldiersToSplit");
    if (!destTeam || entries <= 0 || !list) return false;
    Line(GetOwnerID(), "== Splitting player platoon ==");
    const KQClockMgr* clock = KQClockMgr::Get();
    // Only Bravo and Charlie have a split time, hence the index shifted down by one from the slot.
    if (toDesiredFireTeam == kFTBravo || toDesiredFireTeam == kFTCharlie)
        mTeamSplitTime[toDesiredFireTeam - 1] = clock ? clock->GetCurrentTime() : 0.0f;
    // At most half of the active soldiers, rounded down, may end up in the destination: with 7
    // active and 4 wanted the size is 3. Members already there count towards it.
    const std::uint32_t destSize = std::min(population / 2, wanted);
    const IHumanAI* commander = commanderID ? FindHumanAI(static_cast<std::uint32_t>(*commanderID)) : nullptr;
    // Walks from the last entry to the first; 5 entries are visited as 4, 3, 2, 1, 0. The size is
    // tested before the index moves, so the loop stops as soon as the team is full.
    for (std::int32_t at = entries; destTeam->GetNumActiveMembers() < destSize && at-- > 0;) {
        IHumanAI* soldier = list[at].mHumanAI;
        // Skipped soldiers do not count towards the size, so the next entry is tried in their
        // place. The commander stays where he is even when he ranks best.
        if (!soldier || soldier == commander || soldier->HasJoinedKorrinTeam()) continue;
        FireTeamAI* srcTeam = soldier->GetFireTeam();
        if (!srcTeam || srcTeam == destTeam) continue;
        // Read before the soldier is moved, because the announcement needs the slot he came from.
        const std::int32_t srcSlot = srcTeam->GetTeamIndex();
        soldier->GetAI().Clear();
        // By identity: the index the simulated soldier reports moves only once 455 and 458
        // are delivered, so a second soldier of one split would be looked up at a stale index.
        srcTeam->RemoveHumanAI(soldier);
        destTeam->AddHumanAI(static_cast<std::uint32_t>(toDesiredFireTeam), soldier);
        // Must follow AddHumanAI: the member count minus one is the place of the soldier just
        // added.
        AnnounceTeamChange(mCompanyIndex, soldier, srcSlot, toDesiredFireTeam, destTeam->GetNumMembers() - 1,
                           destTeam->GetOwnerID());
    }
    if (destTeam->GetNumActiveMembers() == 0) return false;
    // Set after the moves, when the emptiness test above has shown that the team has somebody to
    // lead it.
    destTeam->SetFormationLeader(destTeam->GetHumanAI(0));
    return true;
}

namespace {

// A destination that still has members is regrouped into where its first member came from.
void RegroupDestination(PlatoonAI& platoon, std::int32_t slot) {
    const FireTeamAI* team = platoon.FindFireTeamAI(slot);
    if (!team || team->GetNumMembers() == 0) return;
    const IHumanAI* first = team->GetHumanAI(0);
    const std::int32_t none = -1;
    // Signal is false, so Regroup starts it as kOrderNone, without the regroup timer and without
    // telling VokAIMgr.
    platoon.Regroup(&none, slot, first ? first->GetLastFireTeamIndex() : PlatoonAI::kFTAlpha, false);
}

}  // namespace

bool PlatoonAI::SplitByDistance(const std::int32_t* commanderID, const KQVector3& location, std::uint32_t wanted,
                                std::int32_t toDesiredFireTeam, std::uint32_t excludedID, float radius) {
    if (GetNumActiveSoldiers() < 2) return false;
    // Comes before the list is built, because Regroup goes through StartOrder, which clears the
    // behaviours of the handled teams.
    RegroupDestination(*this, toDesiredFireTeam);
    SoldierListEntry list[kMaxNumSoldiersToSplit];
    std::int32_t count = 0;
    if (!BuildSoldierListByDistance(list, location, count, excludedID, radius)) return false;
    return SplitPlayerPlatoon(commanderID, list, count, wanted, toDesiredFireTeam);
}

bool PlatoonAI::SplitByItems(const std::int32_t* commanderID, const std::int32_t* kinds, std::int32_t numKinds,
                             std::uint32_t wanted, std::int32_t toDesiredFireTeam, const KQVector3* location,
                             bool useGuns) {
    if (GetNumActiveSoldiers() < 2) return false;
    RegroupDestination(*this, toDesiredFireTeam);
    SoldierListEntry list[kMaxNumSoldiersToSplit];
    std::int32_t count = 0;
    bool anyoneMetHighestPriority = false;
    if (!BuildSoldierListByItems(list, kinds, numKinds, anyoneMetHighestPriority, count, location)) return false;
    // Gun proximity matters only when nobody carries the first kind. The sort then replaces the
    // distances to the location, but soldiers with a score keep their earlier order.
    if (!anyoneMetHighestPriority && useGuns && location && !SortSoldierListByGunProximity(list, count, *location))
        return false;
    return SplitPlayerPlatoon(commanderID, list, count, wanted, toDesiredFireTeam);
}

bool PlatoonAI::SplitFromBaseTeam(const std::int32_t* commanderID, std::uint32_t wanted,
                                  std::int32_t toDesiredFireTeam) {
    const FireTeamAI* dest = FindFireTeamAI(toDesiredFireTeam);
    // Unlike the other splits, this one refuses a destination that still has members instead of
    // regrouping it.
    if (GetNumActiveSoldiers() < 2 || (dest && dest->GetNumMembers() > 0)) return false;
    SoldierListEntry list[kMaxNumSoldiersToSplit];
    std::int32_t count = 0;
    if (!BuildBaseTeamSoldierList(list, count)) return false;
    return SplitPlayerPlatoon(commanderID, list, count, wanted, toDesiredFireTeam);
}

// --- Changes of fire team

namespace {

// The two slots name fire teams of the player's platoon.
bool ValidSlots(const PlatoonAI& platoon, std::int32_t mergeTo, std::int32_t mergeEE) {
    // Once this returns true both lookups are known to be non-null, which is why the callers use
    // the two teams without testing them again.
    KQASSERT_TEXT(platoon.PlayerControlled(), "PlayerControlled()");
    const bool ok = platoon.GetNumberOfFireTeams() > 1 && mergeTo >= 0 && mergeEE >= 0 &&
                    mergeTo < PlatoonAI::kFTNumHandled && mergeEE < PlatoonAI::kFTNumHandled &&
                    platoon.FindFireTeamAI(mergeTo) && platoon.FindFireTeamAI(mergeEE);
    KQASSERT_TEXT(ok, "toDesiredFireTeam");
    return ok;
}

}  // namespace

// Returns true even when nobody was moved, so the result does not tell whether the change took
// place; MergeFireTeams compares member counts instead.
bool PlatoonAI::MoveHumanToFireTeam(IHumanAI* human, std::int32_t mergeTo, std::int32_t mergeEE) {
    KQASSERT_TEXT(human, "humanAI");
    if (!human || !ValidSlots(*this, mergeTo, mergeEE)) return true;
    std::int32_t destSlot = mergeTo;
    FireTeamAI* destTeam = FindFireTeamAI(destSlot);
    FireTeamAI* srcTeam = FindFireTeamAI(mergeEE);
    if (destTeam->GetNumActiveMembers() == 0) {
        Line(GetOwnerID(),
             "== MoveHumanToFireTeam: Desired team to regroup to is empty, changing destination team to Alpha==");
        destSlot = kFTAlpha;
        destTeam = FindFireTeamAI(kFTAlpha);
    }
    KQASSERT_TEXT(destSlot != mergeEE, "destTeam != mergeEE");
    // Also reached through the fallback: a move from Alpha to an empty Bravo turns into Alpha to
    // Alpha and ends here with nothing changed.
    if (destSlot == mergeEE) return true;
    // Measured before the soldier changes hands, so it is the distance between the teams as they
    // stood.
    const float d2 = fireteam::DistanceSquared(destTeam->GetLocation(), srcTeam->GetLocation());
    srcTeam->RemoveHumanAI(human);
    destTeam->AddHumanAI(static_cast<std::uint32_t>(destSlot), human);
    AnnounceTeamChange(mCompanyIndex, human, mergeEE, destSlot, destTeam->GetNumMembers() - 1, destTeam->GetOwnerID());
    if (destSlot != kFTAlpha && d2 > kWalkToTeamDistanceSquared) {
        const KQVector3 teamAt = destTeam->GetLocation();
        // A soldier standing on the team's point walks to it as it is.
        const KQVector3 toward = teamAt - fireteam::LocationOf(human);
        // Stops 3 units short on the line from the soldier to the team: with him at 0 and the team
        // at 10 he walks to 7. The length test keeps a zero vector from being normalised.
        const KQVector3 point = toward.LengthSquared() > 0.0f ? teamAt - platoon_orders::Normalized(toward) * kShortOfTeam : teamAt;
        IBehaviorMaker* maker = IBehaviorMaker::Get();
        if (Behavior* walk = maker ? maker->MakeLocation(point, kMoveModeWalkToTeam) : nullptr)
            human->GetAI().PushFront(walk);
    }
    return true;
}

bool PlatoonAI::MergeFireTeams(std::int32_t mergeTo, std::int32_t mergeEE) {
    if (!ValidSlots(*this, mergeTo, mergeEE)) return true;
    // The fallback is repeated here, ahead of the loop, so that the loop's test compares the
    // source with the slot that will really receive the soldiers.
    if (FindFireTeamAI(mergeTo)->GetNumActiveMembers() == 0) {
        Line(GetOwnerID(), "== MergeFireTeams: Desired team to regroup to is empty, changing destination team to Alpha==");
        mergeTo = kFTAlpha;
    }
    KQASSERT_TEXT(mergeTo != mergeEE, "destTeam != mergeEE");
    FireTeamAI* source = FindFireTeamAI(mergeEE);
    // A merge into itself, or a removal that does not shrink the team, would never end.
    while (mergeTo != mergeEE && source->GetNumMembers() > 0) {
        const std::uint32_t before = source->GetNumMembers();
        // Takes member 0 on each pass, because the soldier just moved has left the list. A null
        // first member is not removed, and the count check below then ends the loop.
        MoveHumanToFireTeam(source->GetHumanAI(0), mergeTo, mergeEE);
        if (source->GetNumMembers() >= before) break;
    }
    return true;
}

// Moves no soldier itself: it picks a meeting point and queues a team regroup behaviour on the
// team being given up. True also covers a regroup already running and two equal slots.
bool PlatoonAI::Regroup(const std::int32_t* commanderID, std::int32_t mergeEE, std::int32_t mergeTo, bool signal) {
    if (!ValidSlots(*this, mergeTo, mergeEE)) return false;
    std::int32_t destSlot = mergeTo;
    FireTeamAI* destTeam = FindFireTeamAI(destSlot);
    FireTeamAI* mergeTeam = FindFireTeamAI(mergeEE);
    const std::int32_t owner = GetOwnerID();
    // Must precede StartOrder, which would clear the regroup that is already on top.
    if (mergeTeam->IsTopBehavior(kTeamRegroupBehaviorType)) {
        Line(owner, "== MergeFireTeams: Already merging ==");
        return true;
    }
    if (destTeam->GetNumActiveMembers() == 0) {
        Line(owner, "== Regroup: Desired team to regroup to is empty, changing destination team to Alpha==");
        destSlot = kFTAlpha;
        destTeam = FindFireTeamAI(kFTAlpha);
    }
    if (!IsFireTeamDeployed(mergeEE)) return false;
    // Done before the slots are compared, so regrouping a team with itself still releases its
    // hold.
    OverrideHoldForOrder(destTeam);
    OverrideHoldForOrder(mergeTeam);
    if (mergeTo == mergeEE || destSlot == mergeEE) {
        Line(owner, "== Regroup: both teams are the same, removing HoldPosition and returning ==");
        return true;
    }
    Line(owner, "== Merging player platoon ==");
    if (mergeTeam->GetNumActiveMembers() > 0) {
        static constexpr const char16_t* kTexts[] = {u"Alpha: Regrouping", u"Bravo: Regrouping", u"Charlie: Regrouping"};
        ShowSquadFeedback(mergeEE >= 0 && mergeEE < 3 ? kTexts[mergeEE] : u"Undefined: Regrouping");
    }
    KQASSERT_TEXT(!mergeTeam->GetPlayerAI(), "!TeamBeingMerged->GetPlayerAI()");
    // Must run before the behaviour is pushed below, since it clears the handled teams. A
    // signalled regroup also starts the five-second timer.
    StartOrder(signal ? kOrderRegroup : kOrderNone, kFTNumHandled + 1);
    const KQVector3 a = destTeam->GetLocation();
    const KQVector3 b = mergeTeam->GetLocation();
    const KQVector3 between = a - b;
    // Teams on one point regroup there.
    KQVector3 point = between.LengthSquared() > 0.0f
                          ? b + platoon_orders::Normalized(between) * (std::sqrt(between.LengthSquared()) - kShortOfTeam)
                          : b;
    const NavigationMesh* mesh = platoon_orders::NavMesh();
    if (!mesh || !FindNavPointNear(*mesh, point, mesh->GetRoomIndex(a))) {
        Line(owner, "== Regroup: No good navpoint for regroup destination ==");
        return false;
    }
    // Replaces the AdvanceAtAllCosts that OverrideHoldForOrder may have set on this team; the
    // destination team keeps it.
    mergeTeam->SetOrderedMovementROE(kMovementROEAdvance);
    mergeTeam->SetOrderedCombatROE(kCombatROEAssault);
    IBehaviorMaker* maker = IBehaviorMaker::Get();
    // Passes destSlot rather than mergeTo, so the behaviour gets Alpha when the wanted team was
    // empty.
    if (Behavior* regroup = maker ? maker->MakeTeamRegroup(point, mergeEE, destSlot) : nullptr)
        mergeTeam->PushBack(regroup);
    // Signalled last, so a regroup that found no navigation point is not announced.
    if (signal)
        if (VokAIMgr* mgr = VokAIMgr::Get()) mgr->SignalOrder(commanderID ? *commanderID : -1, kOrderRegroup);
    return true;
}
