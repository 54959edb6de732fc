#include "data/mission/SetupFileData.h"

#include "core/debug/KQAssertText.h"

namespace {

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

SetupFileData::~SetupFileData() { SetupFileData::Clear(); }

void SetupFileData::Clear() {
    mNextVeskId = 1;
    for (SetupFilePlanEntry& plan : mPlans) plan.DeleteSteps();
    for (SetupFileSoundEntry& sound : mSounds) sound.mPoints.Clear();
    for (SetupFileWaypointEntry& waypoint : mWaypoints) waypoint.ClearLinkPoints();
    mActors.Clear();
    mCompanies.Clear();
    mEffects.Clear();
    mNotes.Clear();
    mObjects.Clear();
    mPlans.Clear();
    mPlatoons.Clear();
    mRooms.Clear();
    mSounds.Clear();
    mStations.Clear();
    mTeams.Clear();
    mVehicles.Clear();
    mWaypoints.Clear();
    mZones.Clear();
    mBarrages.Clear();
    mReferencePoints.Clear();
    mTrainCars.Clear();
    mHeliGridPoints.Clear();
    mRespawnCameras.Clear();
    mSupplyPoints.Clear();
}

void SetupFileData::ClearUnitData() {
    for (SetupFilePlanEntry& plan : mPlans) plan.DeleteSteps();
    for (SetupFileWaypointEntry& waypoint : mWaypoints) waypoint.ClearLinkPoints();
    mActors.Clear();
    mCompanies.Clear();
    mNotes.Clear();
    mPlatoons.Clear();
    mStations.Clear();
    mTeams.Clear();
    mVehicles.Clear();
    mPlans.Clear();
    mWaypoints.Clear();
}

// ------------------------------------------------------------------------- adding

void SetupFileData::AddActor(const SetupFileActorEntry& actorEntry) {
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

void SetupFileData::AddWaypoint(const SetupFileWaypointEntry& waypointEntry) {
    KQASSERT_TEXT(waypointEntry.mVeskId > 0, "waypointEntry.mVeskId > 0");
    if (mWaypoints.Add(waypointEntry) == kKQInvalidIndex) return;
    const std::int32_t links = waypointEntry.mValidLinks < kMaxWaypointLinks ? waypointEntry.mValidLinks : kMaxWaypointLinks;
    for (std::int32_t i = 0; i < links; ++i) {
        SetupFileWaypointEntry* other = FindWaypoint(waypointEntry.mLinks[i].mVeskId);
        if (!KQVERIFY_TEXT(other != nullptr, "linkedWaypoint != NULL")) continue;
        other->AddLink(waypointEntry.mVeskId);
    }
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
