// The XML sections of the mission setup: each entry kind lists its attributes once, in
// written order, for the reader (document order, the last of a repeated name wins, except
// the polygon points, which add up; entries are appended without checks) and the writer
// (which leaves out what the file's conditions leave out).
#include <cstring>
#include <string>

#include "core/debug/KQAssertText.h"
#include "core/files/KQPath.h"
#include "core/text/KQNamedTable.h"
#include "core/text/KQXMLTag.h"
#include "data/KQAttributeFields.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

namespace {

using F = KQAttributeFlag;

// Calls read(child) for each child element of that exact name.
template <typename Read>
void ForEachChild(const KQXMLTag& tag, const char* name, Read read) {
    // Direct children come in document order, and deeper elements are not visited. The next
    // sibling is asked for after read returns, so read must leave the child in its place.
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        if (KQIsName(child->GetName(), name)) read(*child);
    }
}

// The writers in this file test the result for null and then leave out that element with
// everything that would go below it.
KQXMLTag* NewChild(KQXMLTag& parent, const char* name) { return KQDataValues::AddElement(parent, name); }

// File fields keep only the file's base name: no directory, no extension. The same few
// kit and vehicle files come back entry after entry, so the base names made last are
// kept and shared instead of made again.
void ReadFileBase(const char* text, KQString& value) {
    // The kept names outlive a single load, because the slots are static and shared by the calls
    // for every kind of file field.
    constexpr std::uint32_t kKept = 16;
    static KQString sKept[kKept];
    static std::uint32_t sNext = 0;
    const KQPathPiece base = KQFindFileBaseName(text);
    // The lengths are compared first, so memcmp stays inside both texts. The match is byte for
    // byte: "Rifle" and "rifle" take a slot apiece.
    for (const KQString& kept : sKept) {
        if (kept.Length() == base.length && std::memcmp(kept.CStr(), base.chars, base.length) == 0) {
            value = kept;
            return;
        }
    }
    // This test has to come before the cast to unsigned short below, which would cut a longer
    // length. Such a name is not put among the kept ones.
    if (base.length > kMaxStringLength) {
        value = KQGetFileBaseName(text);  // as long as a string holds: made as it says
        return;
    }
    value = base.length > 0 ? KQString(base.chars, static_cast<unsigned short>(base.length)) : KQString();
    sKept[sNext] = value;
    // The slots are filled in a ring: after slot 15 comes (15 + 1) % 16 = 0. A hit does not move
    // the ring on, so the name made longest ago is replaced first, even if it was used a moment
    // ago.
    sNext = (sNext + 1) % kKept;
}
// These two are the writing halves of the file fields, whose reading half is ReadFileBase. Actor
// fields go out through FileNameOf; the files of vehicles, objects, effects and supply points go
// out as stored.
KQString AsWritten(const KQString& value) { return value; }
KQString FileNameOf(const KQString& value) { return KQGetFileName(value); }

void ReadAllegiance(const KQString& text, std::int32_t& allegiance) {
    // The match is exact, and whatever is neither word counts as Enemy, so "allied" in lower case
    // or an empty text gives an enemy.
    if (text == "Allied") {
        allegiance = kAllegiance_Allied;
    } else if (text == "Neutral") {
        allegiance = kAllegiance_Neutral;
    } else {
        allegiance = kAllegiance_Enemy;
    }
}

// The reverse of ReadAllegiance. A number outside the three is written as "Enemy" and so comes
// back as kAllegiance_Enemy.
const char* AllegianceText(std::int32_t allegiance) {
    if (allegiance == kAllegiance_Allied) return "Allied";
    if (allegiance == kAllegiance_Neutral) return "Neutral";
    return "Enemy";
}

// The links in use (slots past the array are not).
std::int32_t LinkCount(const SetupFileWaypointEntry& waypoint) {
    // Just the upper end is held. A count of 0 or less passes through, and then the loop in
    // LinksText does not run and the "Links" attribute fails its condition.
    return waypoint.mValidLinks < kMaxWaypointLinks ? waypoint.mValidLinks : kMaxWaypointLinks;
}

// "id;" for each link in use.
KQString LinksText(const SetupFileWaypointEntry& waypoint) {
    // Links to 12 and 7 give "12;7;". The last ";" is needed, because ReadWaypointLinks takes an
    // id when it meets the ";" after it.
    KQString text;
    for (std::int32_t i = 0; i < LinkCount(waypoint); ++i) {
        text += KQString(std::to_string(waypoint.mLinks[i].mVeskId).c_str());
        text += ";";
    }
    return text;
}

// ---- the attributes of each kind

// "VeskId" and "ScriptId", and "Name" of the kinds that begin with the three.
template <typename Self, typename Fields>
[[gnu::always_inline]] inline void ListIds(Self& entry, Fields& fields) {
    // One List serves both reading and writing, so name, member and write condition stay together.
    // A condition given after the member concerns the writer; the reader takes the attribute
    // whenever it is there.
    fields.Int("VeskId", entry.mVeskId);
    fields.Int("ScriptId", entry.mScriptId);
}
template <typename Self, typename Fields>
[[gnu::always_inline]] inline void ListBase(Self& entry, Fields& fields) {
    ListIds(entry, fields);
    fields.Text("Name", entry.mName);
}

// The kinds are handed over as template arguments to KQReadAttributes and KQWriteAttributes. An
// attribute that is added to a List is thereby both read and written.
struct CompanyAttributes {
    template <typename Self, typename Fields>
    static void List(Self& company, Fields& fields) {
        ListBase(company, fields);
        // The allegiance stands in the file at the company alone. Teams and actors do not list
        // theirs; ReadCompany copies it down to them.
        fields.Via("Allied", company.mAllegiance, ReadAllegiance, AllegianceText);
    }
};

// The teams of a platoon are not an attribute: they are its child elements, and ReadCompany turns
// that nesting into mTeamIds.
struct PlatoonAttributes {
    template <typename Self, typename Fields>
    static void List(Self& platoon, Fields& fields) {
        ListBase(platoon, fields);
    }
};

struct TeamAttributes {
    template <typename Self, typename Fields>
    static void List(Self& team, Fields& fields) {
        ListBase(team, fields);
        fields.Int("Plan", team.mPlanId, team.mPlanValid);
        // Marks names no attribute of its own and belongs to the one listed just before it, so the
        // two lines must stay together. The flag, not a special plan number, tells whether there
        // is a plan, so plan 0 can be written.
        fields.Marks(team.mPlanValid);
    }
};

struct ActorAttributes {
    template <typename Self, typename Fields>
    static void List(Self& actor, Fields& fields) {
        ListBase(actor, fields);
        // A path such as "kits/Rifle.xml" is kept as "Rifle", so the directory it came with is not
        // there to be written back.
        fields.Via("CharacterGameSetFile", actor.mCharacterGameSet, ReadFileBase, FileNameOf);
        fields.Via("CharacterModelSetFile", actor.mCharacterModelSet, ReadFileBase, FileNameOf);
        fields.Via("WeaponSetFile", actor.mWeaponSet, ReadFileBase, FileNameOf);
        fields.U8("WhichAvatar", actor.mWhichAvatar);
        // Position, level and facing go out together or not at all: an actor without a valid
        // position loses a level of 3 when the mission is written and read again.
        const bool placed = actor.mPositionValid;
        fields.Vector("Pos", actor.mPosition, placed);
        fields.Marks(actor.mPositionValid);
        fields.Int("Lvl", actor.mLevel, placed && actor.mLevel != 0);
        fields.Float("Facing", actor.mFacing, placed && KQNotTiny(actor.mFacing));
        fields.Int("Stance", actor.mStance, actor.mStance != 0);
        fields.Int("Idle", actor.mIdle, actor.mIdle != 0);
        fields.Flag("Normal", actor.mOnNormal, F::ZeroWhenClear);
        fields.Flag("Hard", actor.mOnHard, F::ZeroWhenClear);
        fields.Flag("Hidden", actor.mHidden);
        fields.Flag("Dead", actor.mDead);
        fields.Flag("CampaignLoad", actor.mCampaignLoad);
        // The value for no owner is -1, so an owner of 0 is written.
        fields.Int("Owner", actor.mOwner, actor.mOwner != -1);
        fields.Flag("PlatoonLeader", actor.mPlatoonLeader);
    }
};

struct VehicleAttributes {
    template <typename Self, typename Fields>
    static void List(Self& vehicle, Fields& fields) {
        ListBase(vehicle, fields);
        fields.Via("File", vehicle.mFile, ReadFileBase, AsWritten);
        // The same rule as for actors: without a valid position, level and facing are left out
        // too.
        const bool placed = vehicle.mPositionValid;
        fields.Vector("Pos", vehicle.mPosition, placed);
        fields.Marks(vehicle.mPositionValid);
        fields.Int("Lvl", vehicle.mLevel, placed && vehicle.mLevel != 0);
        fields.Float("Facing", vehicle.mFacing, placed && KQNotTiny(vehicle.mFacing));
        fields.Flag("Normal", vehicle.mOnNormal, F::ZeroWhenClear);
        fields.Flag("Hard", vehicle.mOnHard, F::ZeroWhenClear);
        fields.Flag("Hidden", vehicle.mHidden);
        // Written on the strength of the flag, whatever the number is, as for teams.
        fields.Int("Plan", vehicle.mPlanId, vehicle.mPlanValid);
        fields.Marks(vehicle.mPlanValid);
    }
};

// The mission's zones, and the sound file's (`soundFile`), which are written without their
// script id and with their sound flag and environment tag; both read every attribute.
struct ZoneAttributes {
    template <typename Self, typename Fields>
    static void List(Self& zone, Fields& fields, bool soundFile = false) {
        // The reading calls leave soundFile at false, which costs nothing as it takes part in
        // write conditions alone. WriteSoundZoneElement is the one that passes true.
        fields.Int("VeskId", zone.mVeskId);
        fields.Int("ScriptId", zone.mScriptId, !soundFile);
        fields.Text("Name", zone.mName);
        fields.Int("Type", zone.mType, zone.mType != 0);
        fields.Vector("Pos0", zone.mCorner0);
        fields.Vector("Pos1", zone.mCorner1);
        fields.Int("Lvl", zone.mLevel, zone.mLevel != 0);
        fields.Float("Facing", zone.mFacing, KQNotTiny(zone.mFacing));
        fields.Flag("Insertion", zone.mInsertion);
        fields.Flag("Extraction", zone.mExtraction);
        // Point and Base count from 0, and a negative number means none, so both are tested with
        // >= 0 where Type and Lvl are tested against 0.
        fields.Int("Point", zone.mPoint, zone.mPoint >= 0);
        fields.Int("Base", zone.mBase, zone.mBase >= 0);
        // The flag depends on the base: with mBase at -1 it is left out even when set, and is lost
        // on the next load.
        fields.Flag("CoopBase", zone.mCoopBase, F::OneWhenSet, zone.mBase >= 0);
        fields.Flag("CentralArea", zone.mCentralArea);
        fields.Flag("ValeIn", zone.mValeIn);
        fields.Flag("ValeOut", zone.mValeOut);
        fields.Flag("FirefightSpawn", zone.mFirefightSpawn);
        // Here the spawn flag decides and not the number, so platoon 0 is written for a spawn
        // zone, while a number left in another zone is dropped.
        fields.Int("FirefightPlatoon", zone.mFirefightPlatoon, zone.mFirefightSpawn);
        fields.Int("AssaultPlatoon", zone.mAssaultPlatoon, zone.mAssaultPlatoonSet);
        fields.Marks(zone.mAssaultPlatoonSet);
        fields.Flag("Sound", zone.mSound, F::OneWhenSet, soundFile);
        // Three things must hold: the sound file is being written, the zone is a sound zone, and
        // the tag is not 0. In the mission file neither this nor the sound flag appears.
        fields.Int("EnvTag", zone.mEnvTag, soundFile && zone.mSound && zone.mEnvTag != 0);
        fields.Flag("IsPoly", zone.mPolygon);
        // Points still held by a zone whose mPolygon is clear are not written, so clearing the
        // flag and saving discards them.
        fields.Vectors("ZonePolyPos", zone.mPolygonPoints, zone.mPolygon);
        fields.Flag("IsBarrage", zone.mBarrage);
    }
};

struct WaypointAttributes {
    template <typename Self, typename Fields>
    static void List(Self& waypoint, Fields& fields, const SetupFileData& setup) {
        fields.Int("VeskId", waypoint.mVeskId);
        fields.Vector("Pos", waypoint.mPosition);
        fields.Int("Lvl", waypoint.mLevel, waypoint.mLevel != 0);
        // A waypoint without an action writes neither text nor text id, even when it holds them.
        // With an action, a text id of 0 is written, as -1 is the value for none.
        const bool acts = waypoint.mAction != 0;
        fields.Int("Action", waypoint.mAction, acts);
        fields.Text("Text", waypoint.mText, acts && waypoint.mText.LengthGreaterThanZero());
        fields.Int("TextId", waypoint.mTextId, acts && waypoint.mTextId != -1);
        // The field is the whole waypoint and not one member, because reading the links goes
        // through AddLink on the entry and writing them needs both the count and the slots.
        fields.Via(
            "Links", waypoint,
            [&setup](const KQString& text, SetupFileWaypointEntry& entry) { setup.ReadWaypointLinks(text, entry); },
            LinksText, LinkCount(waypoint) > 0);
        fields.Int("Plan", waypoint.mPlanId, waypoint.mPlanValid);
        fields.Marks(waypoint.mPlanValid);
    }
};

struct RoomAttributes {
    template <typename Self, typename Fields>
    static void List(Self& room, Fields& fields) {
        // The false condition makes this a read-only attribute: an id in the file is taken in, but
        // rooms are written without one.
        fields.Int("VeskId", room.mVeskId, false);
        fields.Int("Room", room.mRoom);
        // Written also when 0: left out, it would read back as the default 19.
        fields.Int("EnvTag", room.mEnvTag);
        fields.Flag("Cold", room.mCold);
    }
};

// "File", "Pos", "Lvl" and "Facing" after the base, of objects and effects.
template <typename Self, typename Fields>
[[gnu::always_inline]] inline void ListPlacedFile(Self& entry, Fields& fields) {
    // Unlike actors and vehicles, these entries have no flag for a valid position, so Pos is
    // written without a condition, and level and facing depend on their own values alone.
    ListBase(entry, fields);
    fields.Via("File", entry.mFile, ReadFileBase, AsWritten);
    fields.Vector("Pos", entry.mPosition);
    fields.Int("Lvl", entry.mLevel, entry.mLevel != 0);
    fields.Float("Facing", entry.mFacing, KQNotTiny(entry.mFacing));
}

struct ObjectAttributes {
    template <typename Self, typename Fields>
    static void List(Self& object, Fields& fields) {
        ListPlacedFile(object, fields);
    }
};

struct EffectAttributes {
    template <typename Self, typename Fields>
    static void List(Self& effect, Fields& fields) {
        ListPlacedFile(effect, fields);
        // A height goes out when the effect is grounded, even if it is 0. The writer looks at the
        // entry itself, so it does not matter that "Grounded" is listed further down.
        fields.Float("Height", effect.mHeight, effect.mGrounded);
        fields.Int("Room", effect.mRoom, effect.mRoom != 0);
        // Compared with exactly 0, not through KQNotTiny as facing is, so a very small duration or
        // delay is still written.
        fields.Float("Duration", effect.mDuration, effect.mDuration != 0.0f);
        fields.Float("Delay", effect.mDelay, effect.mDelay != 0.0f);
        // Scale and FadeOutKey do not default to 0: a 0 left out would read back as 1.
        fields.Float("Scale", effect.mScale);
        fields.Float("FadeInKey", effect.mFadeInKey, effect.mFadeInKey != 0.0f);
        fields.Float("FadeOutKey", effect.mFadeOutKey);
        fields.Flag("Startup", effect.mStartup);
        fields.Flag("Grounded", effect.mGrounded);
        fields.Int("Set", effect.mSet, effect.mSet != -1);
    }
};

struct StationAttributes {
    template <typename Self, typename Fields>
    static void List(Self& station, Fields& fields) {
        fields.Int("VeskId", station.mVeskId);
        fields.Vector("Pos0", station.mCorner0);
        fields.Vector("Pos1", station.mCorner1);
        fields.Int("Lvl", station.mLevel, station.mLevel != 0);
        fields.Flag("Interior", station.mInterior);
        // A priority of 1 is the one left out, so a 0 is written. The default of the entry has to
        // stay in step with this number, or stations would change priority over a save and load.
        fields.Int("Priority", station.mPriority, station.mPriority != 1);
        fields.Int("Platoon", station.mPlatoon, station.mPlatoon != 0);
    }
};

struct NoteAttributes {
    template <typename Self, typename Fields>
    static void List(Self& note, Fields& fields) {
        fields.Int("VeskId", note.mVeskId);
        fields.Text("Text", note.mText);
        // A note may have no place. Its text is then still written, but its position and level are
        // not.
        const bool placed = note.mPositionValid;
        fields.Vector("Pos", note.mPosition, placed);
        fields.Marks(note.mPositionValid);
        fields.Int("Lvl", note.mLevel, placed && note.mLevel != 0);
    }
};

struct ReferencePointAttributes {
    template <typename Self, typename Fields>
    static void List(Self& point, Fields& fields) {
        ListBase(point, fields);
        fields.Vector("Pos", point.mPosition);
        // Validity is an attribute of its own here, where actors and notes derive it from the
        // presence of "Pos". The position is therefore written even when it is not valid.
        fields.Flag("PositionValid", point.mPositionValid);
    }
};

struct TrainCarAttributes {
    template <typename Self, typename Fields>
    static void List(Self& car, Fields& fields, const SetupFileData& setup) {
        ListBase(car, fields);
        fields.Text("NextCarName", car.mNextCarName);
        fields.Vector("Pos", car.mPosition);
        fields.Float("Speed", car.mSpeed, KQNotTiny(car.mSpeed));
        fields.Flag("PositionValid", car.mPositionValid);
        fields.Flag("IsEngine", car.mEngine);
        // The file holds the point's name, the entry holds a copy of the point. Reading looks the
        // name up among the points loaded so far, so ReferencePointList has to be read before
        // TrainCarList.
        fields.Via(
            "AssociatedPoint", car.mPoint,
            [&setup](const KQString& text, SetupFileReferencePointEntry& point) {
                point = setup.ReferencePointNamed(text);
            },
            [&setup](const SetupFileReferencePointEntry& point) { return setup.ReferencePointNameOf(point); });
    }
};

// "AssociatedZone": a zone by its name.
template <typename Self, typename Fields>
[[gnu::always_inline]] inline void ListZoneLink(Self& entry, Fields& fields, const SetupFileData& setup) {
    // Works like "AssociatedPoint" of train cars, with the zones: respawn cameras and barrages
    // find their zone by name only if ZoneList was read before them.
    fields.Via(
        "AssociatedZone", entry.mZone,
        [&setup](const KQString& text, SetupFileZoneEntry& zone) { zone = setup.ZoneNamed(text); },
        [&setup](const SetupFileZoneEntry& zone) { return setup.ZoneNameOf(zone); });
}

struct RespawnCameraAttributes {
    template <typename Self, typename Fields>
    static void List(Self& camera, Fields& fields, const SetupFileData& setup) {
        ListBase(camera, fields);
        fields.Vector("Pos", camera.mPosition);
        fields.Flag("PositionValid", camera.mPositionValid);
        fields.Float("Facing", camera.mFacing, KQNotTiny(camera.mFacing));
        ListZoneLink(camera, fields, setup);
    }
};

struct SupplyPointAttributes {
    template <typename Self, typename Fields>
    static void List(Self& supply, Fields& fields) {
        ListBase(supply, fields);
        // Written without a condition, so a supply point with 0 refills says so in the file.
        fields.Int("Refills", supply.mRefills);
        fields.Via("ModelFilename", supply.mModelFile, ReadFileBase, AsWritten);
        fields.Vector("Pos", supply.mPosition);
        fields.Flag("PositionValid", supply.mPositionValid);
        fields.Float("Facing", supply.mFacing, KQNotTiny(supply.mFacing));
    }
};

struct BarrageAttributes {
    template <typename Self, typename Fields>
    static void List(Self& barrage, Fields& fields, const SetupFileData& setup) {
        ListBase(barrage, fields);
        ListZoneLink(barrage, fields, setup);
        // The numbers of a barrage carry no conditions, so a zero is written and does not depend
        // on what the defaults are.
        fields.Int("Type", barrage.mType);
        fields.Int("Intensity", barrage.mIntensity);
        fields.Int("BatteryLoc", barrage.mBatteryLocation);
        fields.Vector("Pos", barrage.mPosition);
        fields.Float("AirburstPercentage", barrage.mAirburstPercentage);
        fields.Float("ProximityThreshold", barrage.mProximityThreshold);
        fields.Int("TubeCount", barrage.mTubeCount);
        fields.Flag("KorrinProximityTriggered", barrage.mSquadProximityTriggered);
        fields.Flag("EnemyProximityTriggered", barrage.mEnemyProximityTriggered);
        fields.Flag("NoLaunchEffects", barrage.mNoLaunchEffects);
        fields.Flag("NotHarmKorrins", barrage.mNotHarmSquad);
        fields.Flag("NotHarmAvatar", barrage.mNotHarmAvatar);
    }
};

// A new entry of the kind starts as a copy of one default record made once: its strings
// share that record's texts instead of each taking a record of its own, and the slot it
// is copied over lets go of last load's copies without freeing them.
template <typename Entry>
const Entry& DefaultEntry() {
    // What an absent attribute reads as is decided here. A value that a write condition leaves out
    // must therefore equal the default of that member, or it would change over a save and load.
    static const Entry kDefault;
    return kDefault;
}

// Reads the element into a new entry at the end of the array, then gives it and its index
// to use(entry, index). The entry is read in its place, so it is neither copied in nor
// destroyed after; when the array cannot grow it is read all the same into a copy that
// is dropped after use (index kKQInvalidIndex), so its refusals are still logged.
template <typename Attributes, typename Entry, typename Use, typename... Context>
void ReadEntry(const KQXMLTag& tag, KQArray<Entry>& entries, Use use, const Context&... context) {
    // The new entry's index is the old size: with 3 entries it becomes index 3. kKQInvalidIndex
    // itself is refused, since use takes that number to mean a dropped entry.
    const std::uint32_t index = entries.Size();
    if (index == kKQInvalidIndex || !entries.Resize(index + 1)) {
        Entry dropped(DefaultEntry<Entry>());
        KQReadAttributes<Attributes>(tag, dropped, context...);
        use(dropped, kKQInvalidIndex);
        return;
    }
    // The reference points into the array, so use must not append to this same array. ReadCompany
    // keeps to that: what it reads inside use goes into the arrays of other kinds.
    Entry& entry = entries[index];
    // Resize may give back a slot filled by an earlier load. Without this copy, attributes missing
    // from the element would keep that load's values.
    entry = DefaultEntry<Entry>();
    KQReadAttributes<Attributes>(tag, entry, context...);
    use(entry, index);
}

// The children of a list element of that name, each read into a new entry and appended.
template <typename Attributes, typename Entry, typename... Context>
void ReadEntries(const KQXMLTag& list, const char* name, KQArray<Entry>& entries, const Context&... context) {
    // Nothing has to be linked to a parent in these flat lists, so use does nothing. Children with
    // another name are passed over.
    ForEachChild(list, name, [&](const KQXMLTag& tag) {
        ReadEntry<Attributes>(tag, entries, [](const Entry&, std::uint32_t) {}, context...);
    });
}

}  // namespace

// ------------------------------------------------------------------------- section dispatch

SetupFileData::SectionReader SetupFileData::FindEngineSection(const char* name, std::uint32_t length) {
    // A new section needs its line here and a reader of the same signature. NoteList is not in the
    // table: it is left to ReadEditorSection.
    static constexpr KQNamed<SectionReader> kSections[] = {
        {"Units", &SetupFileData::ReadUnits},
        {"ZoneList", &SetupFileData::ReadZoneList},
        {"PlanList", &SetupFileData::ReadPlanList},
        {"WaypointList", &SetupFileData::ReadWaypointList},
        {"RoomList", &SetupFileData::ReadRoomList},
        {"ObjectList", &SetupFileData::ReadObjectList},
        {"EffectList", &SetupFileData::ReadEffectList},
        {"StationList", &SetupFileData::ReadStationList},
        {"BarrageList", &SetupFileData::ReadBarrageList},
        {"ReferencePointList", &SetupFileData::ReadReferencePointList},
        {"RespawnCameraList", &SetupFileData::ReadRespawnCameraList},
        {"SupplyPointList", &SetupFileData::ReadSupplyPointList},
        {"TrainCarList", &SetupFileData::ReadTrainCarList},
    };
    // Built once, on the first call. The place it gives is the position in kSections, so index and
    // table must come from the same array; a negative place means the name is unknown.
    static const KQNameIndex kIndex = KQIndexNames(kSections);
    const std::int32_t place = kIndex.Place(name, length);
    return place >= 0 ? kSections[place].read : nullptr;
}

bool SetupFileData::IsEngineSection(const char* name) {
    return FindEngineSection(name, static_cast<std::uint32_t>(std::strlen(name))) != nullptr;
}

// The result tells whether the name is known, not whether the content was good. On false the
// mission is unchanged, and the caller can offer the element to another reader.
bool SetupFileData::ReadEngineSection(const KQXMLTag& element) {
    const KQString& name = element.GetName();
    const SectionReader read = FindEngineSection(name.CStr(), name.Length());
    if (read) (this->*read)(element);
    return read != nullptr;
}

bool SetupFileData::ReadShellSection(const KQXMLTag& element) {
    // Takes the zones alone and appends them to the same mZones as the engine section does, so an
    // element must go to one of the two readers, or its zones are stored twice.
    if (element.GetName() != "ZoneList") return false;
    ReadZoneList(element);
    return true;
}

bool SetupFileData::ReadEditorSection(const KQXMLTag& element) {
    // Notes have their own reader, so a load that does not call it simply has no notes.
    if (element.GetName() != "NoteList") return false;
    ReadNoteList(element);
    return true;
}

// ------------------------------------------------------------------------- reading

void SetupFileData::ReadUnits(const KQXMLTag& element) {
    ForEachChild(element, "Company", [&](const KQXMLTag& tag) { ReadCompany(tag); });
}

void SetupFileData::ReadCompany(const KQXMLTag& tag) {
    using Index = std::uint32_t;
    // The lambdas follow the nesting of the file: company, platoon, team, actor. Entries go into
    // flat arrays, and the tree is kept as lists of VeskIds in the parents, which are reached by
    // their index.
    const auto readActors = [this](const KQXMLTag& teamTag, Index teamIndex, std::int32_t allegiance) {
        ForEachChild(teamTag, "Actor", [&](const KQXMLTag& actorTag) {
            ReadEntry<ActorAttributes>(actorTag, mActors, [&](SetupFileActorEntry& actor, Index) {
                // Set after the attributes are read, since the actor element carries no
                // allegiance.
                actor.mAllegiance = allegiance;
                // The id is noted even if the actor found no room in mActors. WriteUnits copes
                // with this by skipping ids that name no entry.
                mTeams[teamIndex].mActorIds.Add(actor.mVeskId);
            });
        });
    };
    const auto readTeams = [&](const KQXMLTag& platoonTag, Index platoonIndex, std::int32_t allegiance) {
        ForEachChild(platoonTag, "Team", [&](const KQXMLTag& teamTag) {
            ReadEntry<TeamAttributes>(teamTag, mTeams, [&](SetupFileTeamEntry& team, Index teamIndex) {
                team.mAllegiance = allegiance;
                mPlatoons[platoonIndex].mTeamIds.Add(team.mVeskId);
                // A team that could not be stored has no index to hang actors on, so its actors
                // are not read.
                if (teamIndex != kKQInvalidIndex) readActors(teamTag, teamIndex, allegiance);
            });
        });
    };
    ReadEntry<CompanyAttributes>(tag, mCompanies, [&](const SetupFileCompanyEntry& company, Index companyIndex) {
        // A company that could not be stored ends the matter here: its platoons and vehicles would
        // have no parent to be listed in.
        if (companyIndex == kKQInvalidIndex) return;
        const std::int32_t allegiance = company.mAllegiance;
        // Platoons and vehicles may stand mixed below a company. One walk takes both, and each id
        // list keeps the order of the document.
        for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
            if (KQIsName(child->GetName(), "Platoon")) {
                ReadEntry<PlatoonAttributes>(*child, mPlatoons, [&](const SetupFilePlatoonEntry& platoon, Index index) {
                    mCompanies[companyIndex].mPlatoonIds.Add(platoon.mVeskId);
                    if (index != kKQInvalidIndex) readTeams(*child, index, allegiance);
                });
            } else if (KQIsName(child->GetName(), "Vehicle")) {
                ReadEntry<VehicleAttributes>(*child, mVehicles, [&](const SetupFileVehicleEntry& vehicle, Index) {
                    mCompanies[companyIndex].mVehicleIds.Add(vehicle.mVeskId);
                });
            }
        }
    });
}

SetupFileZoneEntry SetupFileData::ReadZoneElement(const KQXMLTag& tag) {
    // The zone is handed back and not added to mZones, so the caller decides where it goes.
    SetupFileZoneEntry zone(DefaultEntry<SetupFileZoneEntry>());
    KQReadAttributes<ZoneAttributes>(tag, zone);
    return zone;
}

void SetupFileData::WriteSoundZoneElement(KQXMLTag& tag, const SetupFileZoneEntry& zone) {
    KQWriteAttributes<ZoneAttributes>(tag, zone, true);
}

void SetupFileData::ReadZoneList(const KQXMLTag& list) { ReadEntries<ZoneAttributes>(list, "Zone", mZones); }

void SetupFileData::ReadWaypointList(const KQXMLTag& list) {
    // The mission itself goes along as context because the attribute list calls ReadWaypointLinks
    // on it.
    ReadEntries<WaypointAttributes>(list, "Waypoint", mWaypoints, *this);
}

void SetupFileData::ReadWaypointLinks(const KQString& text, SetupFileWaypointEntry& waypoint) const {
    // Each id ends with ";"; what follows the last ";" is no id. A token longer than
    // the longest id text is skipped whole.
    char token[kMaxLinkTokenLength + 1];
    std::uint32_t length = 0;
    bool tooLong = false;
    // "12;7;" gives links to 12 and 7, while "12;7" gives 12 alone, as the 7 is still in the token
    // when the text ends.
    for (const char* c = text.CStr(); *c; ++c) {
        if (*c != ';') {
            // The length stops at kMaxLinkTokenLength, which leaves the last byte of the token for
            // the closing zero.
            if (length < kMaxLinkTokenLength) {
                token[length++] = *c;
            } else {
                tooLong = true;
            }
            continue;
        }
        token[length] = '\0';
        // A ninth link is reported and not stored by AddLink.
        if (KQVERIFY_TEXT(!tooLong, "it < 32")) waypoint.AddLink(KQDataValues::ReadInt(token));
        // Both are reset even after a token that was too long, so one bad id does not take the
        // following ones with it.
        length = 0;
        tooLong = false;
    }
}

void SetupFileData::ReadRoomList(const KQXMLTag& list) { ReadEntries<RoomAttributes>(list, "Room", mRooms); }

void SetupFileData::ReadObjectList(const KQXMLTag& list) {
    ReadEntries<ObjectAttributes>(list, "Object", mObjects);
}

void SetupFileData::ReadEffectList(const KQXMLTag& list) {
    ReadEntries<EffectAttributes>(list, "Effect", mEffects);
}

void SetupFileData::ReadStationList(const KQXMLTag& list) {
    ReadEntries<StationAttributes>(list, "Station", mStations);
}

void SetupFileData::ReadBarrageList(const KQXMLTag& list) {
    ReadEntries<BarrageAttributes>(list, "Barrage", mBarrages, *this);
}

void SetupFileData::ReadReferencePointList(const KQXMLTag& list) {
    ReadEntries<ReferencePointAttributes>(list, "ReferencePoint", mReferencePoints);
}

void SetupFileData::ReadRespawnCameraList(const KQXMLTag& list) {
    ReadEntries<RespawnCameraAttributes>(list, "RespawnCamera", mRespawnCameras, *this);
}

void SetupFileData::ReadSupplyPointList(const KQXMLTag& list) {
    ReadEntries<SupplyPointAttributes>(list, "SupplyPoint", mSupplyPoints);
}

void SetupFileData::ReadTrainCarList(const KQXMLTag& list) {
    ReadEntries<TrainCarAttributes>(list, "TrainCar", mTrainCars, *this);
}

void SetupFileData::ReadNoteList(const KQXMLTag& list) { ReadEntries<NoteAttributes>(list, "Note", mNotes); }

SetupFileZoneEntry SetupFileData::ZoneNamed(const KQString& name) const {
    // Goes from the last to the first, so of several zones with one name the last is taken. The
    // test comes before the decrement takes effect in the body: 3 zones give 2, 1, 0, and an empty
    // list gives no turn.
    for (std::uint32_t i = mZones.Size(); i-- > 0;) {
        if (mZones[i].mName == name) return mZones[i];
    }
    // An unknown name is not reported here; the caller gets a default zone.
    return SetupFileZoneEntry();
}

SetupFileReferencePointEntry SetupFileData::ReferencePointNamed(const KQString& name) const {
    // The same backward search as in ZoneNamed, so the last point of a repeated name wins.
    for (std::uint32_t i = mReferencePoints.Size(); i-- > 0;) {
        if (mReferencePoints[i].mName == name) return mReferencePoints[i];
    }
    return SetupFileReferencePointEntry();
}

KQString SetupFileData::ZoneNameOf(const SetupFileZoneEntry& copy) const {
    // The name comes from the zone that has this id now and not from the copy. If zone 5 was
    // linked as "Gate" and later renamed "North", "North" is written; if it is gone, or the id is
    // 0, the text is empty.
    const SetupFileZoneEntry* zone = copy.mVeskId != 0 ? FindZone(copy.mVeskId) : nullptr;
    return zone ? zone->mName : KQString();
}

KQString SetupFileData::ReferencePointNameOf(const SetupFileReferencePointEntry& copy) const {
    // Follows the id as ZoneNameOf does, so a renamed reference point keeps its train cars.
    const SetupFileReferencePointEntry* point = copy.mVeskId != 0 ? FindReferencePoint(copy.mVeskId) : nullptr;
    return point ? point->mName : KQString();
}

// ------------------------------------------------------------------------- writing

void SetupFileData::WriteUnits(KQXMLTag& element) const {
    // The walk starts at the companies and follows the id lists down. A platoon, team, actor or
    // vehicle that no parent lists is not written, and one listed twice is written twice.
    for (const SetupFileCompanyEntry& company : mCompanies) {
        KQXMLTag* companyTag = NewChild(element, "Company");
        if (!companyTag) continue;
        KQWriteAttributes<CompanyAttributes>(*companyTag, company);
        // An id that names no entry is left out rather than written as an empty unit.
        for (std::int32_t platoonId : company.mPlatoonIds) {
            const SetupFilePlatoonEntry* platoon = FindPlatoon(platoonId);
            KQXMLTag* platoonTag = platoon ? NewChild(*companyTag, "Platoon") : nullptr;
            if (!platoonTag) continue;
            KQWriteAttributes<PlatoonAttributes>(*platoonTag, *platoon);
            for (std::int32_t teamId : platoon->mTeamIds) {
                const SetupFileTeamEntry* team = FindTeam(teamId);
                KQXMLTag* teamTag = team ? NewChild(*platoonTag, "Team") : nullptr;
                if (!teamTag) continue;
                KQWriteAttributes<TeamAttributes>(*teamTag, *team);
                for (std::int32_t actorId : team->mActorIds) {
                    const SetupFileActorEntry* actor = FindActor(actorId);
                    KQXMLTag* tag = actor ? NewChild(*teamTag, "Actor") : nullptr;
                    if (tag) KQWriteAttributes<ActorAttributes>(*tag, *actor);
                }
            }
        }
        for (std::int32_t vehicleId : company.mVehicleIds) {
            const SetupFileVehicleEntry* vehicle = FindVehicle(vehicleId);
            KQXMLTag* tag = vehicle ? NewChild(*companyTag, "Vehicle") : nullptr;
            if (tag) KQWriteAttributes<VehicleAttributes>(*tag, *vehicle);
        }
    }
}

void SetupFileData::WriteEngineSections(KQXMLTag& element) const {
    // Without a company there is no "Units" element, even if other unit arrays hold entries.
    if (mCompanies.Size() != 0) {
        if (KQXMLTag* units = NewChild(element, "Units")) WriteUnits(*units);
    }
    if (mZones.Size() != 0) {
        // Sound zones belong to the sound file; the list stays even when all are.
        if (KQXMLTag* list = NewChild(element, "ZoneList")) {
            for (const SetupFileZoneEntry& zone : mZones) {
                // The null tag for a sound zone makes the test below skip it without an empty
                // "Zone" being added.
                KQXMLTag* tag = zone.mSound ? nullptr : NewChild(*list, "Zone");
                if (tag) KQWriteAttributes<ZoneAttributes>(*tag, zone);
            }
        }
    }
    WritePlanList(element);
    KQWriteAttributeList<WaypointAttributes>(element, "WaypointList", "Waypoint", mWaypoints, *this);
    // Only rooms that change something; the list comes with the first of them.
    KQXMLTag* rooms = nullptr;
    for (const SetupFileRoomEntry& room : mRooms) {
        // A room with tag 0 that is not cold is left out. A cold room with tag 0 is written, and
        // so is one with tag 19, though that is the default.
        if (room.mEnvTag == 0 && !room.mCold) continue;
        // If the list cannot be made, rooms stays null and the next room that qualifies tries
        // again.
        if (!rooms) rooms = NewChild(element, "RoomList");
        KQXMLTag* tag = rooms ? NewChild(*rooms, "Room") : nullptr;
        if (tag) KQWriteAttributes<RoomAttributes>(*tag, room);
    }
    KQWriteAttributeList<ObjectAttributes>(element, "ObjectList", "Object", mObjects);
    KQWriteAttributeList<EffectAttributes>(element, "EffectList", "Effect", mEffects);
    // Zones and reference points must stand before the train cars, cameras and barrages below,
    // which look up their names while they are being read.
    KQWriteAttributeList<ReferencePointAttributes>(element, "ReferencePointList", "ReferencePoint", mReferencePoints);
    KQWriteAttributeList<TrainCarAttributes>(element, "TrainCarList", "TrainCar", mTrainCars, *this);
    KQWriteAttributeList<RespawnCameraAttributes>(element, "RespawnCameraList", "RespawnCamera", mRespawnCameras, *this);
    KQWriteAttributeList<SupplyPointAttributes>(element, "SupplyPointList", "SupplyPoint", mSupplyPoints);
    KQWriteAttributeList<BarrageAttributes>(element, "BarrageList", "Barrage", mBarrages, *this);
    KQWriteAttributeList<StationAttributes>(element, "StationList", "Station", mStations);
}

void SetupFileData::WriteEditorSections(KQXMLTag& element) const {
    // Kept apart from WriteEngineSections, so the caller chooses whether and under which element
    // the notes are written.
    KQWriteAttributeList<NoteAttributes>(element, "NoteList", "Note", mNotes);
}
