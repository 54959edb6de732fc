// Editing a mission setup: index lookups, plan steps and plan assignment, removals with
// what hangs on them, the id counter recomputed from the content, and stripping a setup
// to the map's fixed content. Only the editor calls these; every id is checked, so a
// wrong id is refused and never acts on another entry.
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileData.h"

namespace {

// Gives the position of the first entry with the id, or -1 after a failed assertion. Callers test
// for a negative result before using it as an index, because a cast of -1 to unsigned would
// address far past the end. The position only holds until an entry is removed from the same array.
template <typename Entry>
std::int32_t IndexOf(const KQArray<Entry>& entries, std::int32_t id) {
    for (std::uint32_t i = 0; i < entries.Size(); ++i) {
        if (entries.Get(i).mVeskId == id) return static_cast<std::int32_t>(i);
    }
    KQASSERT_TEXT(false, "false");
    return -1;
}

// Moves the later elements down one place; the freed last element is reset before the
// size shrinks, so a plan's steps are deleted now rather than with the storage.
template <typename Entry>
void RemoveAt(KQArray<Entry>& entries, std::int32_t index) {
    const std::uint32_t size = entries.Size();
    // Going upwards reads each element before it is overwritten. Removing index 1 from a, b, c, d
    // gives a, c, d, d, and the last place is then reset and cut off. The index must come from a
    // successful lookup, since neither it nor an empty array is checked here.
    for (std::uint32_t i = static_cast<std::uint32_t>(index); i + 1 < size; ++i) entries[i] = entries[i + 1];
    entries[size - 1] = Entry();
    entries.Resize(size - 1);
}

// Removes every element equal to the id from an id list.
void DropId(KQArray<std::int32_t>& ids, std::int32_t id) {
    std::uint32_t kept = 0;
    // Compacts in place: the write position never passes the read position, so the order of the
    // remaining ids is kept and duplicates go too. Dropping 5 from 5, 7, 5, 9 leaves 7, 9.
    for (std::uint32_t i = 0; i < ids.Size(); ++i) {
        if (ids[i] != id) ids[kept++] = ids[i];
    }
    if (kept != ids.Size()) ids.Resize(kept);
}

// Lifts the counter past the highest id in the array and never lowers it, so the order in which
// arrays are passed does not change the result. An id equal to the counter counts as taken:
// counter 7 with an entry 7 becomes 8.
template <typename Entry>
void RaiseCounter(const KQArray<Entry>& entries, std::int32_t& counter) {
    for (const Entry& entry : entries) {
        if (entry.mVeskId >= counter) counter = entry.mVeskId + 1;
    }
}

// Clears the holder's plan when it holds the plan; true when it did.
template <typename Holder>
bool Release(KQArray<Holder>& holders, std::int32_t planId) {
    // Stops at the first holder found. That is enough for plans given out by Assign, which refuses
    // a plan that already has a parent.
    for (Holder& holder : holders) {
        if (holder.mPlanValid && holder.mPlanId == planId) {
            holder.mPlanValid = false;
            holder.mPlanId = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

// ------------------------------------------------------------------------- ids

void SetupFileData::RecomputeNextVeskId() {
    std::int32_t counter = 1;
    // The old counter picks the range the new one starts in, so recomputing never falls below that
    // range's first id. With a counter of 20500 and ids 12 and 20007 the result is 20008; with no
    // entries left it is 20001. An id above the range still pushes the counter up.
    if (mNextVeskId > 39999) {
        counter = 40001;
    } else if (mNextVeskId > 19999) {
        counter = 20001;
    }
    RaiseCounter(mActors, counter);
    RaiseCounter(mBarrages, counter);
    RaiseCounter(mCompanies, counter);
    RaiseCounter(mEffects, counter);
    RaiseCounter(mNotes, counter);
    RaiseCounter(mObjects, counter);
    // Plans are walked by hand because their steps carry ids from the same counter. Looking at the
    // plans alone could hand out an id that a step already uses.
    for (const SetupFilePlanEntry& plan : mPlans) {
        if (plan.mVeskId >= counter) counter = plan.mVeskId + 1;
        for (KQListIter<SetupFilePlanEntry::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it) {
            if ((*it)->mVeskId >= counter) counter = (*it)->mVeskId + 1;
        }
    }
    RaiseCounter(mPlatoons, counter);
    RaiseCounter(mHeliGridPoints, counter);
    RaiseCounter(mRespawnCameras, counter);
    RaiseCounter(mReferencePoints, counter);
    RaiseCounter(mRooms, counter);
    RaiseCounter(mSounds, counter);
    RaiseCounter(mStations, counter);
    RaiseCounter(mSupplyPoints, counter);
    RaiseCounter(mTeams, counter);
    RaiseCounter(mTrainCars, counter);
    RaiseCounter(mVehicles, counter);
    RaiseCounter(mWaypoints, counter);
    RaiseCounter(mZones, counter);
    mNextVeskId = counter;
    if (KQDebugger::Get(0)) {
        KQDebugger::Lock(0);
        *KQDebugger::Instance(0) << "NextVeskId set to " << mNextVeskId << std::endl;
        KQDebugger::Instance(0)->Flush();
        KQDebugger::Unlock(0);
    }
}

// ------------------------------------------------------------------------- index lookups

#define KQ_SETUP_INDEX(Kind, Member) \
    std::int32_t SetupFileData::Find##Kind##Index(std::int32_t id) const { return IndexOf(Member, id); }
// Each line defines one const lookup over one array, so FindPlanIndex(7) searches mPlans for
// mVeskId 7. The assignments and removals below rely on the -1 for an unknown id to refuse the
// call.
KQ_SETUP_INDEX(Actor, mActors)
KQ_SETUP_INDEX(Barrage, mBarrages)
KQ_SETUP_INDEX(Company, mCompanies)
KQ_SETUP_INDEX(Effect, mEffects)
KQ_SETUP_INDEX(Note, mNotes)
KQ_SETUP_INDEX(Object, mObjects)
KQ_SETUP_INDEX(Plan, mPlans)
KQ_SETUP_INDEX(Platoon, mPlatoons)
KQ_SETUP_INDEX(ReferencePoint, mReferencePoints)
KQ_SETUP_INDEX(TrainCar, mTrainCars)
KQ_SETUP_INDEX(RespawnCamera, mRespawnCameras)
KQ_SETUP_INDEX(HeliGridPoint, mHeliGridPoints)
KQ_SETUP_INDEX(Sound, mSounds)
KQ_SETUP_INDEX(Station, mStations)
KQ_SETUP_INDEX(SupplyPoint, mSupplyPoints)
KQ_SETUP_INDEX(Team, mTeams)
KQ_SETUP_INDEX(Vehicle, mVehicles)
KQ_SETUP_INDEX(Waypoint, mWaypoints)
KQ_SETUP_INDEX(Zone, mZones)
#undef KQ_SETUP_INDEX

std::int32_t SetupFileData::FindRoomIndex(std::int32_t id) const {
    // Rooms are matched on mRoom, not on mVeskId as the other kinds are. RemoveRoom looks its
    // entry up here, so it takes the same number.
    for (std::uint32_t i = 0; i < mRooms.Size(); ++i) {
        if (mRooms.Get(i).mRoom == id) return static_cast<std::int32_t>(i);
    }
    KQASSERT_TEXT(false, "false");
    return -1;
}

// ------------------------------------------------------------------------- steps

SetupFilePlanEntry* SetupFileData::FindPlanOfStep(std::int32_t stepId) {
    // A step does not lead back to its plan here, so all plans are searched. An unknown id gives
    // null without an assertion. The pointer refers to a place in mPlans, and removing an earlier
    // plan would leave it at a different entry.
    for (SetupFilePlanEntry& plan : mPlans) {
        for (KQListIter<SetupFilePlanEntry::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it) {
            if ((*it)->mVeskId == stepId) return &plan;
        }
    }
    return nullptr;
}

// Returns the step object held in the plan's list, not a copy, so changes through it reach the
// setup. The step goes when its plan is removed, so don't keep the pointer across removals.
SetupFilePlanEntry::Step* SetupFileData::FindStep(std::int32_t stepId) {
    for (SetupFilePlanEntry& plan : mPlans) {
        for (KQListIter<SetupFilePlanEntry::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it) {
            if ((*it)->mVeskId == stepId) return *it;
        }
    }
    return nullptr;
}

// Numbers start at 1 and restart in each plan, so the second step of the third plan gives 2. That
// leaves 0 free to mean that no plan has the step.
std::int32_t SetupFileData::GetStepNumber(std::int32_t stepId) const {
    for (const SetupFilePlanEntry& plan : mPlans) {
        std::int32_t number = 1;
        for (KQListIter<SetupFilePlanEntry::Step*> it = plan.mSteps.Begin(); !it.AtEnd(); ++it, ++number) {
            if ((*it)->mVeskId == stepId) return number;
        }
    }
    return 0;
}

// ------------------------------------------------------------------------- plan assignment

namespace {

// Links a plan to a holder, or returns null and changes nothing. Both sides are checked before
// either is written, so a refusal never leaves a half-made link.
template <typename Holder>
SetupFilePlanEntry* Assign(KQArray<Holder>& holders, std::int32_t holderIndex, KQArray<SetupFilePlanEntry>& plans,
                           std::int32_t planIndex, const char* holderCheck) {
    if (holderIndex < 0 || planIndex < 0) return nullptr;
    Holder& holder = holders[static_cast<std::uint32_t>(holderIndex)];
    SetupFilePlanEntry& plan = plans[static_cast<std::uint32_t>(planIndex)];
    // A holder has at most one plan and a plan at most one holder. To move a plan, the old link
    // has to be released first.
    if (!KQVERIFY_TEXT(!holder.mPlanValid, holderCheck)) return nullptr;
    if (!KQVERIFY_TEXT(!plan.mParent, "!mPlans[planIndex].mParent")) return nullptr;
    // The holder stores the plan's id, while the plan only stores that it has some parent. Finding
    // the holder from the plan therefore takes a search, as RemovePlan does.
    holder.mPlanId = plan.mVeskId;
    holder.mPlanValid = true;
    plan.mParent = true;
    return &plan;
}

}  // namespace

// Both lookups run before Assign, and a -1 from either makes the result null. The text is passed
// in because the shared template cannot name the team array in its check.
SetupFilePlanEntry* SetupFileData::AssignPlanToTeam(std::int32_t teamId, std::int32_t planId) {
    return Assign(mTeams, FindTeamIndex(teamId), mPlans, FindPlanIndex(planId), "!mTeams[teamIndex].mPlanValid");
}

SetupFilePlanEntry* SetupFileData::AssignPlanToVehicle(std::int32_t vehicleId, std::int32_t planId) {
    return Assign(mVehicles, FindVehicleIndex(vehicleId), mPlans, FindPlanIndex(planId),
                  "!mVehicles[vehicleIndex].mPlanValid");
}

SetupFilePlanEntry* SetupFileData::AssignPlanToWaypoint(std::int32_t waypointId, std::int32_t planId) {
    return Assign(mWaypoints, FindWaypointIndex(waypointId), mPlans, FindPlanIndex(planId),
                  "!mWaypoints[waypointIndex].mPlanValid");
}

// ------------------------------------------------------------------------- removals

bool SetupFileData::RemoveActor(std::int32_t id, bool, bool detach) {
    const std::int32_t index = FindActorIndex(id);
    if (index < 0) return false;
    // RemoveTeam passes false here, since the team whose list names the actor is about to go as
    // well. A direct removal should pass true, or the id stays behind in the team lists.
    if (detach) {
        for (SetupFileTeamEntry& team : mTeams) DropId(team.mActorIds, id);
    }
    Notify("Actor", mActors[static_cast<std::uint32_t>(index)].mScriptId);
    RemoveAt(mActors, FindActorIndex(id));
    return true;
}

// With cascade, removal runs down from the company to its platoons, their teams, and the teams'
// actors and plans, as well as to its vehicles and their plans. Without it, only the company entry
// goes. The last flag is ignored.
bool SetupFileData::RemoveCompany(std::int32_t id, bool cascade, bool) {
    const std::int32_t index = FindCompanyIndex(id);
    if (index < 0) return false;
    if (cascade) {
        // Copies: the removals below move the company.
        const KQArray<std::int32_t> platoons = mCompanies[static_cast<std::uint32_t>(index)].mPlatoonIds;
        const KQArray<std::int32_t> vehicles = mCompanies[static_cast<std::uint32_t>(index)].mVehicleIds;
        // No detach is asked for, because the lists that name these platoons and vehicles belong
        // to the company being removed.
        for (std::int32_t platoon : platoons) RemovePlatoon(platoon, true, false);
        for (std::int32_t vehicle : vehicles) RemoveVehicle(vehicle, true, false);
    }
    const std::int32_t at = FindCompanyIndex(id);
    Notify("Company", mCompanies[static_cast<std::uint32_t>(at)].mScriptId);
    RemoveAt(mCompanies, at);
    return true;
}

bool SetupFileData::RemovePlatoon(std::int32_t id, bool cascade, bool detach) {
    const std::int32_t index = FindPlatoonIndex(id);
    if (index < 0) return false;
    if (cascade) {
        // The loop runs over a copy, so it does not depend on the platoon's own list while teams
        // are being removed.
        const KQArray<std::int32_t> teams = mPlatoons[static_cast<std::uint32_t>(index)].mTeamIds;
        for (std::int32_t team : teams) RemoveTeam(team, true, false);
    }
    if (detach) {
        // Every company is swept, so an id listed in more than one of them is cleared from all.
        for (SetupFileCompanyEntry& company : mCompanies) DropId(company.mPlatoonIds, id);
    }
    const std::int32_t at = FindPlatoonIndex(id);
    Notify("Platoon", mPlatoons[static_cast<std::uint32_t>(at)].mScriptId);
    RemoveAt(mPlatoons, at);
    return true;
}

bool SetupFileData::RemoveTeam(std::int32_t id, bool cascade, bool detach) {
    const std::int32_t index = FindTeamIndex(id);
    if (index < 0) return false;
    if (cascade) {
        // The whole entry is copied, so both the actor list and the plan id stay readable during
        // the nested removals.
        const SetupFileTeamEntry team = mTeams[static_cast<std::uint32_t>(index)];
        for (std::int32_t actor : team.mActorIds) RemoveActor(actor, false, false);
        // Without detach, RemovePlan does not clear the team's plan fields. They stay stale only
        // until the team itself is removed below.
        if (team.mPlanValid) RemovePlan(team.mPlanId, false, false);
    }
    if (detach) {
        for (SetupFilePlatoonEntry& platoon : mPlatoons) DropId(platoon.mTeamIds, id);
    }
    const std::int32_t at = FindTeamIndex(id);
    Notify("Team", mTeams[static_cast<std::uint32_t>(at)].mScriptId);
    RemoveAt(mTeams, at);
    return true;
}

bool SetupFileData::RemoveVehicle(std::int32_t id, bool cascade, bool detach) {
    const std::int32_t index = FindVehicleIndex(id);
    if (index < 0) return false;
    const SetupFileVehicleEntry& vehicle = mVehicles[static_cast<std::uint32_t>(index)];
    // This shifts entries in mPlans, not in mVehicles, so the vehicle's index found above is still
    // used afterwards.
    if (cascade && vehicle.mPlanValid) RemovePlan(vehicle.mPlanId, false, false);
    if (detach) {
        for (SetupFileCompanyEntry& company : mCompanies) DropId(company.mVehicleIds, id);
    }
    Notify("Vehicle", mVehicles[static_cast<std::uint32_t>(index)].mScriptId);
    RemoveAt(mVehicles, index);
    return true;
}

bool SetupFileData::RemovePlan(std::int32_t id, bool, bool detach) {
    const std::int32_t index = FindPlanIndex(id);
    if (index < 0) return false;
    SetupFilePlanEntry& plan = mPlans[static_cast<std::uint32_t>(index)];
    // Callers that remove the holder too pass no detach and skip this search. Otherwise the holder
    // must be released, or it would go on naming a plan that no longer exists.
    if (detach && plan.mParent) {
        // The search stops at the first kind that held the plan: teams, then vehicles, then
        // waypoints. A plan marked as having a parent but found in none of them trips the
        // assertion.
        const bool found = Release(mTeams, id) || Release(mVehicles, id) || Release(mWaypoints, id);
        KQASSERT_TEXT(found, "found");
    }
    // Comes before the removal because afterwards the reference would show the next plan or a
    // place past the end.
    Notify("Plan", plan.mScriptId);
    RemoveAt(mPlans, index);
    return true;
}

bool SetupFileData::RemoveWaypoint(std::int32_t id, bool, bool) {
    const std::int32_t index = FindWaypointIndex(id);
    if (index < 0) return false;
    SetupFileWaypointEntry& waypoint = mWaypoints[static_cast<std::uint32_t>(index)];
    // Takes this waypoint out of its neighbours' links, so none keeps an id that no longer exists.
    // The second bound keeps the walk inside the link array even if the stored count is too large.
    for (std::int32_t i = 0; i < waypoint.mValidLinks && i < kMaxWaypointLinks; ++i) {
        SetupFileWaypointEntry* other = FindWaypoint(waypoint.mLinks[i].mVeskId);
        // Skipping the waypoint itself matters for a self-link, as removing that would change the
        // links being walked.
        if (other && other != &waypoint && other->IsLinkedTo(id)) other->RemoveLink(id);
    }
    if (waypoint.mPlanValid) {
        // The id is saved first because the waypoint's plan fields are cleared before the plan is
        // removed. With the link already gone, RemovePlan needs no detach.
        const std::int32_t planId = waypoint.mPlanId;
        waypoint.mPlanValid = false;
        waypoint.mPlanId = 0;
        RemovePlan(planId, false, false);
    }
    RemoveAt(mWaypoints, FindWaypointIndex(id));
    return true;
}

bool SetupFileData::RemoveHeliGridPoint(std::int32_t id, bool, bool) {
    const std::int32_t index = FindHeliGridPointIndex(id);
    if (index < 0) return false;
    // Connections hold positions in this array, not ids, so a removal makes them wrong in all
    // remaining points. The entry goes first, and the loop then repairs only the survivors against
    // its old position.
    RemoveAt(mHeliGridPoints, index);
    for (SetupFileHeliGridPointEntry& point : mHeliGridPoints) {
        std::uint32_t kept = 0;
        for (std::uint32_t i = 0; i < point.mConnectedPoints.Size(); ++i) {
            const std::int32_t connection = point.mConnectedPoints[i];
            if (connection == index) continue;
            // Positions after the removed one move down by one. With index 2 removed, connections
            // 1, 2, 4 become 1, 3.
            point.mConnectedPoints[kept++] = connection > index ? connection - 1 : connection;
        }
        if (kept != point.mConnectedPoints.Size()) point.mConnectedPoints.Resize(kept);
    }
    return true;
}

bool SetupFileData::RemoveSound(std::int32_t id, bool, bool) {
    const std::int32_t index = FindSoundIndex(id);
    if (index < 0) return false;
    mSounds[static_cast<std::uint32_t>(index)].mPoints.Clear();
    RemoveAt(mSounds, index);
    return true;
}

// For kinds that need no further cleaning up, so both flags are ignored. A null Text skips the
// notification, but the branch is still compiled, so every entry type used here needs an
// mScriptId.
#define KQ_SETUP_REMOVE(Kind, Member, Text)                                \
    bool SetupFileData::Remove##Kind(std::int32_t id, bool, bool) {        \
        const std::int32_t index = Find##Kind##Index(id);                  \
        if (index < 0) return false;                                       \
        if (Text) Notify(Text, Member[static_cast<std::uint32_t>(index)].mScriptId); \
        RemoveAt(Member, index);                                           \
        return true;                                                       \
    }
KQ_SETUP_REMOVE(Barrage, mBarrages, "Barrage")
KQ_SETUP_REMOVE(Effect, mEffects, "Effect")
KQ_SETUP_REMOVE(Object, mObjects, "Object")
KQ_SETUP_REMOVE(ReferencePoint, mReferencePoints, "ReferencePoint")
KQ_SETUP_REMOVE(TrainCar, mTrainCars, "TrainCar")
KQ_SETUP_REMOVE(SupplyPoint, mSupplyPoints, "SupplyPoint")
KQ_SETUP_REMOVE(Zone, mZones, "Zone")
KQ_SETUP_REMOVE(Note, mNotes, nullptr)
KQ_SETUP_REMOVE(RespawnCamera, mRespawnCameras, nullptr)
KQ_SETUP_REMOVE(Room, mRooms, nullptr)
KQ_SETUP_REMOVE(Station, mStations, nullptr)
#undef KQ_SETUP_REMOVE

// ------------------------------------------------------------------------- stripping

bool SetupFileData::IsSpecialZone(const SetupFileZoneEntry& zone) {
    // Negative means not set for these two numbers, so point 0 or base 0 already makes a zone
    // special.
    return zone.mAssaultPlatoonSet || zone.mFirefightSpawn || zone.mPoint >= 0 || zone.mBase >= 0 ||
           zone.mCentralArea || zone.mValeIn || zone.mValeOut || zone.mSound || zone.mBarrage;
}

// Companies go first, and their cascade is the only thing here that removes platoons, teams,
// actors and vehicles. Plans follow with detach, which releases any holder still left, so the
// waypoints removed later normally have no plan to take along. Rooms, sounds, objects and barrages
// are not touched.
void SetupFileData::RemoveMissionContent() {
    while (mCompanies.Size() > 0) RemoveCompany(mCompanies[0].mVeskId, true, true);
    while (mNotes.Size() > 0) RemoveAt(mNotes, 0);
    while (mPlans.Size() > 0) RemovePlan(mPlans[0].mVeskId, false, true);
    while (mStations.Size() > 0) RemoveAt(mStations, 0);
    while (mWaypoints.Size() > 0) RemoveWaypoint(mWaypoints[0].mVeskId);
    // The front entry's position is known, so the lookup by id is skipped, and the notification
    // the Remove method would send is made here instead.
    while (mReferencePoints.Size() > 0) {
        Notify("ReferencePoint", mReferencePoints[0].mScriptId);
        RemoveAt(mReferencePoints, 0);
    }
    while (mRespawnCameras.Size() > 0) RemoveAt(mRespawnCameras, 0);
    while (mHeliGridPoints.Size() > 0) RemoveHeliGridPoint(mHeliGridPoints[0].mVeskId);
    while (mSupplyPoints.Size() > 0) {
        Notify("SupplyPoint", mSupplyPoints[0].mScriptId);
        RemoveAt(mSupplyPoints, 0);
    }
    while (mTrainCars.Size() > 0) {
        Notify("TrainCar", mTrainCars[0].mScriptId);
        RemoveAt(mTrainCars, 0);
    }
    // Startup effects stay. The index only advances past a kept entry, because a removal slides
    // the next one into the same place. With A kept and B, C to go, B and then C are both removed
    // at index 1.
    for (std::uint32_t i = 0; i < mEffects.Size();) {
        if (mEffects[i].mStartup) {
            ++i;
            continue;
        }
        Notify("Effect", mEffects[i].mScriptId);
        RemoveAt(mEffects, static_cast<std::int32_t>(i));
    }
    // Walks like the effects loop, keeping the zones that IsSpecialZone picks out.
    for (std::uint32_t i = 0; i < mZones.Size();) {
        if (IsSpecialZone(mZones[i])) {
            ++i;
            continue;
        }
        Notify("Zone", mZones[i].mScriptId);
        RemoveAt(mZones, static_cast<std::int32_t>(i));
    }
}
