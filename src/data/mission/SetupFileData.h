// SetupFileData: the placed content of a mission (or of a TOE, sound or vehicle-grid
// file): one array per entry kind, in the order the entries were added, and the counter
// that hands out editor ids. It is no data file of its own: its owner calls the section
// readers on the elements of its document, the writers on the element that holds the
// sections, and Read/Write inside its own binary form. Entries live by value in the
// arrays and move when an array grows: keep ids or indices, never pointers, across adds.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "data/mission/SetupFileMapEntries.h"
#include "data/mission/SetupFilePlanEntry.h"
#include "data/mission/SetupFilePointEntries.h"
#include "data/mission/SetupFileUnitEntries.h"
#include "data/mission/SetupFileWaypointEntry.h"
#include "data/mission/SetupFileZoneEntry.h"

class KQXMLTag;

class SetupFileData {
public:
    // Told the kind's name ("Actor", "Zone" ...) and the script id of an entry that is removed.
    using RemovalCallback = void (*)(const char* kind, std::int32_t scriptId);

    // The longest "Links" token: longer tokens are skipped.
    static constexpr std::uint32_t kMaxLinkTokenLength = 31;

    SetupFileData();
    virtual ~SetupFileData();
    SetupFileData(const SetupFileData&) = delete;
    SetupFileData& operator=(const SetupFileData&) = delete;

    // Next editor id 1 and every array emptied (plans' steps let go of, kept for the plans
    // read next; sounds' points and waypoints' link points emptied); the removal callback
    // stays.
    virtual void Clear();
    // Drops the unit part (actors, companies, notes, platoons, stations, teams, vehicles,
    // plans, waypoints); the map's content and the id counter stay.
    void ClearUnitData();

    // ---- editor ids
    // Answers the counter, then increments it (1 first on a fresh setup).
    std::int32_t GetNextVeskId() { return mNextVeskId++; }
    void SetNextVeskId(std::int32_t id) { mNextVeskId = id; }
    std::int32_t PeekNextVeskId() const { return mNextVeskId; }
    void SetRemovalCallback(RemovalCallback callback) { mRemovalCallback = callback; }
    RemovalCallback GetRemovalCallback() const { return mRemovalCallback; }

    // ---- XML sections
    // Reads the element when it is one of the engine sections ("Units", "ZoneList",
    // "PlanList", "WaypointList", "RoomList", "ObjectList", "EffectList", "StationList",
    // "BarrageList", "ReferencePointList", "RespawnCameraList", "SupplyPointList",
    // "TrainCarList"; exact names) and answers true; false leaves it to the caller.
    bool ReadEngineSection(const KQXMLTag& element);
    // Whether ReadEngineSection reads an element of that name.
    static bool IsEngineSection(const char* name);
    // "ZoneList" only.
    bool ReadShellSection(const KQXMLTag& element);
    // "NoteList" only.
    bool ReadEditorSection(const KQXMLTag& element);
    // One zone element's attributes (the form of "ZoneList" children and of the sound
    // file's zones), without adding it.
    static SetupFileZoneEntry ReadZoneElement(const KQXMLTag& tag);
    // A zone element's attributes as the sound file writes them: no script id, and the
    // sound flag and environment tag.
    static void WriteSoundZoneElement(KQXMLTag& tag, const SetupFileZoneEntry& zone);
    // The "Company" children of the element, with their platoons, teams, actors and vehicles.
    void ReadUnits(const KQXMLTag& element);
    // Appends the non-empty engine sections in their fixed order.
    void WriteEngineSections(KQXMLTag& element) const;
    // Appends "NoteList" when there is a note.
    void WriteEditorSections(KQXMLTag& element) const;
    // Appends one "Company" per company, with the units its lists name.
    void WriteUnits(KQXMLTag& element) const;

    // ---- binary form: rooms, sounds, waypoints with an action, zones
    // Clears first. A count or length the stream cannot hold, a sound without points or
    // a sound, waypoint or zone without a positive editor id fails the stream and leaves
    // the setup cleared.
    void Read(std::istream& in);
    void Write(std::ostream& out) const;
    // The exact number of bytes Write produces.
    std::uint32_t GetStreamSize() const;

    // ---- adding (a copy is appended; the asserts name the entry's missing id or name)
    void AddActor(const SetupFileActorEntry& actorEntry);
    void AddCompany(const SetupFileCompanyEntry& companyEntry);
    void AddPlatoon(const SetupFilePlatoonEntry& platoonEntry);
    void AddTeam(const SetupFileTeamEntry& teamEntry);
    void AddSound(const SetupFileSoundEntry& soundEntry);
    void AddZone(const SetupFileZoneEntry& zoneEntry);
    void AddHeliGridPoint(const SetupFileHeliGridPointEntry& heliGridPointEntry);
    // Also links every waypoint the new one names back to it. Refused (false, nothing
    // added) when a named waypoint is missing or already has all its links.
    bool AddWaypoint(const SetupFileWaypointEntry& waypointEntry);
    void AddRoom(const SetupFileRoomEntry& roomEntry) { mRooms.Add(roomEntry); }

    // ---- the first entry with that editor id, or null
    SetupFilePlatoonEntry* FindPlatoon(std::int32_t id);
    const SetupFilePlatoonEntry* FindPlatoon(std::int32_t id) const;
    SetupFileTeamEntry* FindTeam(std::int32_t id);
    const SetupFileTeamEntry* FindTeam(std::int32_t id) const;
    SetupFileActorEntry* FindActor(std::int32_t id);
    const SetupFileActorEntry* FindActor(std::int32_t id) const;
    SetupFileVehicleEntry* FindVehicle(std::int32_t id);
    const SetupFileVehicleEntry* FindVehicle(std::int32_t id) const;
    SetupFileReferencePointEntry* FindReferencePoint(std::int32_t id);
    const SetupFileReferencePointEntry* FindReferencePoint(std::int32_t id) const;
    SetupFileZoneEntry* FindZone(std::int32_t id);
    const SetupFileZoneEntry* FindZone(std::int32_t id) const;
    SetupFileWaypointEntry* FindWaypoint(std::int32_t id);
    const SetupFileWaypointEntry* FindWaypoint(std::int32_t id) const;

    // ---- editing: index lookups, steps, plan assignment, removals
    // The band's first id (1, 20001 or 40001, from the counter's band), raised past every
    // id of the setup, steps included. Logs the result on debugging channel 0.
    void RecomputeNextVeskId();

    // The index of the first entry with that editor id (rooms: that room number), or -1
    // with a failed assertion when none has it.
#define KQ_SETUP_INDEX(Kind) std::int32_t Find##Kind##Index(std::int32_t id) const;
    KQ_SETUP_INDEX(Actor) KQ_SETUP_INDEX(Barrage) KQ_SETUP_INDEX(Company) KQ_SETUP_INDEX(Effect)
    KQ_SETUP_INDEX(Note) KQ_SETUP_INDEX(Object) KQ_SETUP_INDEX(Plan) KQ_SETUP_INDEX(Platoon)
    KQ_SETUP_INDEX(ReferencePoint) KQ_SETUP_INDEX(TrainCar) KQ_SETUP_INDEX(RespawnCamera)
    KQ_SETUP_INDEX(HeliGridPoint) KQ_SETUP_INDEX(Room) KQ_SETUP_INDEX(Sound) KQ_SETUP_INDEX(Station)
    KQ_SETUP_INDEX(SupplyPoint) KQ_SETUP_INDEX(Team) KQ_SETUP_INDEX(Vehicle) KQ_SETUP_INDEX(Waypoint)
    KQ_SETUP_INDEX(Zone)
#undef KQ_SETUP_INDEX

    // The first plan (in array order) holding a step of that editor id, the step, and
    // its position in the plan from 1 (0: no plan holds it).
    SetupFilePlanEntry* FindPlanOfStep(std::int32_t stepId);
    SetupFilePlanEntry::Step* FindStep(std::int32_t stepId);
    std::int32_t GetStepNumber(std::int32_t stepId) const;

    // Ties a free plan to a holder without one and answers the plan; a missing id, a
    // holder that already has a plan or a plan that already has one is refused (null).
    SetupFilePlanEntry* AssignPlanToTeam(std::int32_t teamId, std::int32_t planId);
    SetupFilePlanEntry* AssignPlanToVehicle(std::int32_t vehicleId, std::int32_t planId);
    SetupFilePlanEntry* AssignPlanToWaypoint(std::int32_t waypointId, std::int32_t planId);

    // Removes the first entry with that id (rooms: room number) and answers true; an id
    // that names none is refused (false). `cascade` also removes what the entry owns
    // (company: platoons and vehicles; platoon: teams; team: actors and plan; vehicle:
    // plan); `detach` removes the id from the lists of its owners (plan: frees its holder).
    // A waypoint always takes its reverse links and its plan with it, a helicopter grid
    // point its connections, a sound its points. The removal callback hears the kinds
    // scripts know, before the entry goes.
    bool RemoveActor(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveCompany(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemovePlatoon(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveTeam(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveVehicle(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemovePlan(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveWaypoint(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveHeliGridPoint(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveSound(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveBarrage(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveEffect(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveObject(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveReferencePoint(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveTrainCar(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveSupplyPoint(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveZone(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveNote(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveRespawnCamera(std::int32_t id, bool cascade = false, bool detach = false);
    bool RemoveRoom(std::int32_t roomNumber, bool cascade = false, bool detach = false);
    bool RemoveStation(std::int32_t id, bool cascade = false, bool detach = false);

    // A zone the map itself needs (spawn, base, point, area, sound, barrage ...).
    static bool IsSpecialZone(const SetupFileZoneEntry& zone);
    // Strips the setup to the map's fixed content: rooms, objects, sounds, barrages,
    // start-up effects, special zones and the id counter stay.
    void RemoveMissionContent();

    // ---- per kind: a count and the entry of an index (out of range asserts and answers
    // a scratch entry), in array order
#define KQ_SETUP_KIND(Kind, Plural, Type, Member)                                   \
    std::uint32_t GetNum##Plural() const { return Member.Size(); }                   \
    Type& Get##Kind(std::uint32_t index) { return Member[index]; }                   \
    const Type& Get##Kind(std::uint32_t index) const { return Member.Get(index); }
    KQ_SETUP_KIND(Actor, Actors, SetupFileActorEntry, mActors)
    KQ_SETUP_KIND(Company, Companies, SetupFileCompanyEntry, mCompanies)
    KQ_SETUP_KIND(Effect, Effects, SetupFileEffectEntry, mEffects)
    KQ_SETUP_KIND(Note, Notes, SetupFileNoteEntry, mNotes)
    KQ_SETUP_KIND(Object, Objects, SetupFileObjectEntry, mObjects)
    KQ_SETUP_KIND(Plan, Plans, SetupFilePlanEntry, mPlans)
    KQ_SETUP_KIND(Platoon, Platoons, SetupFilePlatoonEntry, mPlatoons)
    KQ_SETUP_KIND(Room, Rooms, SetupFileRoomEntry, mRooms)
    KQ_SETUP_KIND(Sound, Sounds, SetupFileSoundEntry, mSounds)
    KQ_SETUP_KIND(Station, Stations, SetupFileStationEntry, mStations)
    KQ_SETUP_KIND(Team, Teams, SetupFileTeamEntry, mTeams)
    KQ_SETUP_KIND(Vehicle, Vehicles, SetupFileVehicleEntry, mVehicles)
    KQ_SETUP_KIND(Waypoint, Waypoints, SetupFileWaypointEntry, mWaypoints)
    KQ_SETUP_KIND(Zone, Zones, SetupFileZoneEntry, mZones)
    KQ_SETUP_KIND(Barrage, Barrages, BarrageEntry, mBarrages)
    KQ_SETUP_KIND(ReferencePoint, ReferencePoints, SetupFileReferencePointEntry, mReferencePoints)
    KQ_SETUP_KIND(TrainCar, TrainCars, SetupFileTrainCarEntry, mTrainCars)
    KQ_SETUP_KIND(HeliGridPoint, HeliGridPoints, SetupFileHeliGridPointEntry, mHeliGridPoints)
    KQ_SETUP_KIND(RespawnCamera, RespawnCameras, SetupFileRespawnCameraEntry, mRespawnCameras)
    KQ_SETUP_KIND(SupplyPoint, SupplyPoints, SetupFileSupplyPointEntry, mSupplyPoints)
#undef KQ_SETUP_KIND
    std::uint32_t GetZoneCount() const { return mZones.Size(); }

    // ---- the links between entries in the XML form
    // A waypoint's "Links" text ("id;id;..."): each id is linked (AddLink).
    void ReadWaypointLinks(const KQString& text, SetupFileWaypointEntry& waypoint) const;
    // The last zone (reference point) of that name, or the default when none has it.
    SetupFileZoneEntry ZoneNamed(const KQString& name) const;
    SetupFileReferencePointEntry ReferencePointNamed(const KQString& name) const;
    // The name of the setup's zone (reference point) that a copy stands for, or "".
    KQString ZoneNameOf(const SetupFileZoneEntry& copy) const;
    KQString ReferencePointNameOf(const SetupFileReferencePointEntry& copy) const;

protected:
    void ReadZoneList(const KQXMLTag& list);
    void ReadPlanList(const KQXMLTag& list);
    // The steps of one "Plan" element into the plan.
    void ReadPlanSteps(const KQXMLTag& tag, SetupFilePlanEntry& plan);
    void ReadWaypointList(const KQXMLTag& list);
    void ReadRoomList(const KQXMLTag& list);
    void ReadObjectList(const KQXMLTag& list);
    void ReadEffectList(const KQXMLTag& list);
    void ReadStationList(const KQXMLTag& list);
    void ReadBarrageList(const KQXMLTag& list);
    void ReadReferencePointList(const KQXMLTag& list);
    void ReadRespawnCameraList(const KQXMLTag& list);
    void ReadSupplyPointList(const KQXMLTag& list);
    void ReadTrainCarList(const KQXMLTag& list);
    void ReadNoteList(const KQXMLTag& list);

    void WritePlanList(KQXMLTag& parent) const;
    // The step elements of one plan into its "Plan" element.
    void WritePlanSteps(KQXMLTag& tag, const SetupFilePlanEntry& plan) const;

    std::int32_t mNextVeskId = 1;
    RemovalCallback mRemovalCallback = nullptr;
    KQArray<SetupFileActorEntry> mActors{20};
    KQArray<SetupFileCompanyEntry> mCompanies{2};
    KQArray<SetupFileEffectEntry> mEffects{5};
    KQArray<SetupFileNoteEntry> mNotes{2};
    KQArray<SetupFileObjectEntry> mObjects{2};
    KQArray<SetupFilePlanEntry> mPlans{20};
    KQArray<SetupFilePlatoonEntry> mPlatoons{10};
    KQArray<SetupFileRoomEntry> mRooms{5};
    KQArray<SetupFileSoundEntry> mSounds{5};
    KQArray<SetupFileStationEntry> mStations{10};
    KQArray<SetupFileTeamEntry> mTeams{5};
    KQArray<SetupFileVehicleEntry> mVehicles{5};
    KQArray<SetupFileWaypointEntry> mWaypoints{20};
    KQArray<SetupFileZoneEntry> mZones{5};
    KQArray<BarrageEntry> mBarrages{5};
    KQArray<SetupFileReferencePointEntry> mReferencePoints{5};
    KQArray<SetupFileTrainCarEntry> mTrainCars{5};
    KQArray<SetupFileHeliGridPointEntry> mHeliGridPoints{5};
    KQArray<SetupFileRespawnCameraEntry> mRespawnCameras{5};
    KQArray<SetupFileSupplyPointEntry> mSupplyPoints{5};
    // The steps of the plans cleared, for the plans read next.
    SetupFilePlanEntry::SpareSteps mSpareSteps;

private:
    using SectionReader = void (SetupFileData::*)(const KQXMLTag&);
    // The reader of an engine section of that name, or null.
    static SectionReader FindEngineSection(const char* name, std::uint32_t length);
    void ReadCompany(const KQXMLTag& tag);
    void Notify(const char* kind, std::int32_t scriptId) const {
        if (mRemovalCallback) mRemovalCallback(kind, scriptId);
    }
};
