/*
 * Keeps a setup's entries in one array per kind and covers emptying them, appending copies and
 * finding them by editor id. The adders expect the caller to have filled in a positive mVeskId,
 * which the finders later match on. Waypoints differ from the other kinds: adding one looks up its
 * neighbours through FindWaypoint and changes them too, so a neighbour has to be in the setup
 * first. Clear resets the whole setup, ClearUnitData only part of it, and both hand plan steps to
 * the shared mSpareSteps before the plans are dropped.
 */
#include "data/mission/SetupFileData.h"

#include "core/debug/KQAssertText.h"

namespace {

// Linear search in array order, so with duplicate ids the earliest added entry wins. The result
// points into the array's own storage and is good only until that array next grows.
template <typename Entry>
Entry* FindById(KQArray<Entry>& entries, std::int32_t id) {
    for (Entry& entry : entries) {
        if (entry.mVeskId == id) return &entry;
    }
    return nullptr;
}

template <typename Entry>
const Entry* FindById(const KQArray<Entry>& entries, std::int32_t id) {
    for (const Entry& entry : entries) {
        if (entry.mVeskId == id) return &entry;
    }
    return nullptr;
}

}  // namespace

SetupFileData::SetupFileData() = default;

// The qualified call fixes the version that runs: a derived class's override of Clear is not
// reached from here and has to be cleaned up by that class.
SetupFileData::~SetupFileData() { SetupFileData::Clear(); }

// The lists keep their storage: every load clears them and fills them again, and freeing
// and re-making the storage cost a default record for every slot of it, each way. A slot
// past the count is never read; the next Add assigns the whole record over it.
void SetupFileData::Clear() {
    // Ids restart at 1 because the adders assert that an id is above 0.
    mNextVeskId = 1;
    // These three loops visit counted entries only, so they must run before the RemoveAll calls;
    // afterwards the arrays are empty and the steps would never reach mSpareSteps.
    for (SetupFilePlanEntry& plan : mPlans) plan.GiveSteps(mSpareSteps);
    for (SetupFileSoundEntry& sound : mSounds) sound.mPoints.RemoveAll();
    for (SetupFileWaypointEntry& waypoint : mWaypoints) waypoint.ClearLinkPoints();
    mActors.RemoveAll();
    mCompanies.RemoveAll();
    mEffects.RemoveAll();
    mNotes.RemoveAll();
    mObjects.RemoveAll();
    mPlans.RemoveAll();
    mPlatoons.RemoveAll();
    mRooms.RemoveAll();
    mSounds.RemoveAll();
    mStations.RemoveAll();
    mTeams.RemoveAll();
    mVehicles.RemoveAll();
    mWaypoints.RemoveAll();
    mZones.RemoveAll();
    mBarrages.RemoveAll();
    mReferencePoints.RemoveAll();
    mTrainCars.RemoveAll();
    mHeliGridPoints.RemoveAll();
    mRespawnCameras.RemoveAll();
    mSupplyPoints.RemoveAll();
}

// mNextVeskId is left alone because zones, objects and other map entries keep their ids, and a
// restarted counter could hand those out again.
void SetupFileData::ClearUnitData() {
    for (SetupFilePlanEntry& plan : mPlans) plan.GiveSteps(mSpareSteps);
    for (SetupFileWaypointEntry& waypoint : mWaypoints) waypoint.ClearLinkPoints();
    mActors.RemoveAll();
    mCompanies.RemoveAll();
    mNotes.RemoveAll();
    mPlatoons.RemoveAll();
    mStations.RemoveAll();
    mTeams.RemoveAll();
    mVehicles.RemoveAll();
    mPlans.RemoveAll();
    mWaypoints.RemoveAll();
}

// ------------------------------------------------------------------------- adding

void SetupFileData::AddActor(const SetupFileActorEntry& actorEntry) {
    // The checks only assert; no branch here turns the entry away, and a duplicate id is not
    // looked for.
    KQASSERT_TEXT(actorEntry.mVeskId > 0, "actorEntry.mVeskId > 0");
    KQASSERT_TEXT(actorEntry.mName.LengthGreaterThanZero(), "actorEntry.mName.LengthGreaterThanZero()");
    mActors.Add(actorEntry);
}

void SetupFileData::AddCompany(const SetupFileCompanyEntry& companyEntry) {
    KQASSERT_TEXT(companyEntry.mVeskId > 0, "companyEntry.mVeskId > 0");
    KQASSERT_TEXT(companyEntry.mName.LengthGreaterThanZero(), "companyEntry.mName.LengthGreaterThanZero()");
    mCompanies.Add(companyEntry);
}

void SetupFileData::AddPlatoon(const SetupFilePlatoonEntry& platoonEntry) {
    KQASSERT_TEXT(platoonEntry.mVeskId > 0, "platoonEntry.mVeskId > 0");
    KQASSERT_TEXT(platoonEntry.mName.LengthGreaterThanZero(), "platoonEntry.mName.LengthGreaterThanZero()");
    mPlatoons.Add(platoonEntry);
}

void SetupFileData::AddTeam(const SetupFileTeamEntry& teamEntry) {
    KQASSERT_TEXT(teamEntry.mVeskId > 0, "teamEntry.mVeskId > 0");
    KQASSERT_TEXT(teamEntry.mName.LengthGreaterThanZero(), "teamEntry.mName.LengthGreaterThanZero()");
    mTeams.Add(teamEntry);
}

void SetupFileData::AddSound(const SetupFileSoundEntry& soundEntry) {
    KQASSERT_TEXT(soundEntry.mVeskId > 0, "soundEntry.mVeskId > 0");
    // Sounds and zones may be nameless, so only the id is asserted.
    mSounds.Add(soundEntry);
}

void SetupFileData::AddZone(const SetupFileZoneEntry& zoneEntry) {
    KQASSERT_TEXT(zoneEntry.mVeskId > 0, "zoneEntry.mVeskId > 0");
    mZones.Add(zoneEntry);
}

void SetupFileData::AddHeliGridPoint(const SetupFileHeliGridPointEntry& heliGridPointEntry) {
    KQASSERT_TEXT(heliGridPointEntry.mVeskId > 0, "heliGridPointEntry.mVeskId > 0");
    KQASSERT_TEXT(heliGridPointEntry.mName.LengthGreaterThanZero(), "heliGridPointEntry.mName.LengthGreaterThanZero()");
    mHeliGridPoints.Add(heliGridPointEntry);
}

bool SetupFileData::AddWaypoint(const SetupFileWaypointEntry& waypointEntry) {
    KQASSERT_TEXT(waypointEntry.mVeskId > 0, "waypointEntry.mVeskId > 0");
    // Bounds the count before it is used to index mLinks below.
    if (waypointEntry.mValidLinks < 0 || waypointEntry.mValidLinks > kMaxWaypointLinks) return false;
    // Every reverse link must fit before anything changes, so links stay symmetric.
    for (std::int32_t i = 0; i < waypointEntry.mValidLinks; ++i) {
        // The new waypoint is not in the array yet, so a link to its own id finds nothing unless
        // another waypoint already has that id.
        const SetupFileWaypointEntry* other = FindWaypoint(waypointEntry.mLinks[i].mVeskId);
        if (!KQVERIFY_TEXT(other != nullptr, "linkedWaypoint != NULL")) return false;
        // Strictly less, as the neighbour needs one free slot. If waypoint 7 links to 3 and 5 and
        // 5 is full, the call ends here with 3 still unchanged.
        if (!KQVERIFY_TEXT(other->mValidLinks < kMaxWaypointLinks, "mValidLinks < kMaxWaypointLinks")) return false;
    }
    if (mWaypoints.Add(waypointEntry) == kKQInvalidIndex) return false;
    for (std::int32_t i = 0; i < waypointEntry.mValidLinks; ++i) {
        // Looked up again rather than kept from the first loop, since Add may have moved the
        // array. In the example, 3 and 5 now each receive a link to 7.
        FindWaypoint(waypointEntry.mLinks[i].mVeskId)->AddLink(waypointEntry.mVeskId);
    }
    return true;
}

// ------------------------------------------------------------------------- finding

SetupFilePlatoonEntry* SetupFileData::FindPlatoon(std::int32_t id) { return FindById(mPlatoons, id); }
const SetupFilePlatoonEntry* SetupFileData::FindPlatoon(std::int32_t id) const { return FindById(mPlatoons, id); }
SetupFileTeamEntry* SetupFileData::FindTeam(std::int32_t id) { return FindById(mTeams, id); }
const SetupFileTeamEntry* SetupFileData::FindTeam(std::int32_t id) const { return FindById(mTeams, id); }
SetupFileActorEntry* SetupFileData::FindActor(std::int32_t id) { return FindById(mActors, id); }
const SetupFileActorEntry* SetupFileData::FindActor(std::int32_t id) const { return FindById(mActors, id); }
SetupFileVehicleEntry* SetupFileData::FindVehicle(std::int32_t id) { return FindById(mVehicles, id); }
const SetupFileVehicleEntry* SetupFileData::FindVehicle(std::int32_t id) const { return FindById(mVehicles, id); }
SetupFileReferencePointEntry* SetupFileData::FindReferencePoint(std::int32_t id) {
    return FindById(mReferencePoints, id);
}
const SetupFileReferencePointEntry* SetupFileData::FindReferencePoint(std::int32_t id) const {
    return FindById(mReferencePoints, id);
}
SetupFileZoneEntry* SetupFileData::FindZone(std::int32_t id) { return FindById(mZones, id); }
const SetupFileZoneEntry* SetupFileData::FindZone(std::int32_t id) const { return FindById(mZones, id); }
SetupFileWaypointEntry* SetupFileData::FindWaypoint(std::int32_t id) { return FindById(mWaypoints, id); }
const SetupFileWaypointEntry* SetupFileData::FindWaypoint(std::int32_t id) const { return FindById(mWaypoints, id); }
