// The XML sections of the mission setup: the readers walk each entry element's
// attributes in document order (the last of a repeated name wins, except the polygon
// points, which add up) and append without checks; the writers follow the fixed
// attribute order and leave out what the file's conditions leave out.
#include <cmath>
#include <cstdio>

#include "core/debug/KQAssertText.h"
#include "core/files/KQPath.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

namespace {

using KQDataValues::ReadFlag;
using KQDataValues::IsName;
using KQDataValues::ReadInt;

// Calls read(name, value) for each attribute of the element in document order.
template <typename Read>
void ForEachAttribute(const KQXMLTag& tag, Read read) {
    for (std::uint32_t i = 0; i < tag.GetNumAttributes(); ++i) {
        const KQXMLAttribute& attribute = tag.GetAttribute(i);
        read(attribute.GetName(), attribute.GetValue());
    }
}

// Calls read(child) for each child element of that exact name.
template <typename Read>
void ForEachChild(const KQXMLTag& tag, const char* name, Read read) {
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        if (IsName(child->GetName(), name)) read(*child);
    }
}

// "VeskId", "ScriptId" and "Name" of the base; true when the attribute was one of them.
bool ReadBaseAttribute(SetupObjectEntry& entry, const KQString& name, const KQString& value) {
    if (IsName(name, "VeskId")) {
        entry.mVeskId = ReadInt(value);
    } else if (IsName(name, "ScriptId")) {
        entry.mScriptId = ReadInt(value);
    } else if (IsName(name, "Name")) {
        entry.mName = value;
    } else {
        return false;
    }
    return true;
}

// "VeskId" and "ScriptId" of a kind that keeps its name in a field of its own.
bool ReadIdAttribute(SetupObjectEntry& entry, const KQString& name, const KQString& value) {
    return name != "Name" && ReadBaseAttribute(entry, name, value);
}

// Only the file's base name is kept: no directory, no extension.
KQString FileBase(const KQString& value) { return KQGetFileBaseName(value); }

// ---- writing

KQXMLTag* NewChild(KQXMLTag& parent, const char* name) { return KQDataValues::AddElement(parent, name); }

void WriteInt(KQXMLTag& tag, const char* name, std::int32_t value) { tag.AddAttribute(name, value); }
void WriteText(KQXMLTag& tag, const char* name, const KQString& value) { tag.AddAttribute(name, value.CStr()); }
void WriteFlag(KQXMLTag& tag, const char* name, bool value) {
    if (value) tag.AddAttribute(name, "1");
}
void WriteFloat(KQXMLTag& tag, const char* name, float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    tag.AddAttribute(name, text);
}
// Floats of the "abs > 1e-6" rule.
void WriteFloatIfNotTiny(KQXMLTag& tag, const char* name, float value) {
    if (std::fabs(value) > 0.000001f) WriteFloat(tag, name, value);
}
void WriteVector(KQXMLTag& tag, const char* name, const KQVector3& value) {
    char text[128];
    KQXMLFile::FormatVector3(value, text);
    tag.AddAttribute(name, text);
}
void WriteBase(KQXMLTag& tag, const SetupObjectEntry& entry) {
    WriteInt(tag, "VeskId", entry.mVeskId);
    WriteInt(tag, "ScriptId", entry.mScriptId);
    WriteText(tag, "Name", entry.mName);
}
void WriteIds(KQXMLTag& tag, const SetupObjectEntry& entry) {
    WriteInt(tag, "VeskId", entry.mVeskId);
    WriteInt(tag, "ScriptId", entry.mScriptId);
}
// "Lvl" is left out when 0.
void WriteLevel(KQXMLTag& tag, std::int32_t level) {
    if (level != 0) WriteInt(tag, "Lvl", level);
}

const char* AllegianceText(std::int32_t allegiance) {
    if (allegiance == kAllegiance_Allied) return "Allied";
    if (allegiance == kAllegiance_Neutral) return "Neutral";
    return "Enemy";
}

std::int32_t ReadAllegiance(const KQString& text) {
    if (text == "Allied") return kAllegiance_Allied;
    if (text == "Neutral") return kAllegiance_Neutral;
    return kAllegiance_Enemy;
}

// ---- the attributes of each kind

void ReadCompanyAttributes(const KQXMLTag& tag, SetupFileCompanyEntry& company) {
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
        if (ReadBaseAttribute(company, name, value)) return;
        if (IsName(name, "Allied")) company.mAllegiance = ReadAllegiance(value);
    });
}

void ReadPlatoonAttributes(const KQXMLTag& tag, SetupFilePlatoonEntry& platoon) {
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) { ReadBaseAttribute(platoon, name, value); });
}

void ReadTeamAttributes(const KQXMLTag& tag, SetupFileTeamEntry& team) {
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
        if (ReadBaseAttribute(team, name, value)) return;
        if (IsName(name, "Plan")) {
            team.mPlanId = ReadInt(value);
            team.mPlanValid = true;
        }
    });
}

void ReadActorAttributes(const KQXMLTag& tag, SetupFileActorEntry& actor) {
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
        if (ReadBaseAttribute(actor, name, value)) return;
        if (IsName(name, "CharacterGameSetFile")) {
            actor.mCharacterGameSet = FileBase(value);
        } else if (IsName(name, "CharacterModelSetFile")) {
            actor.mCharacterModelSet = FileBase(value);
        } else if (IsName(name, "WeaponSetFile")) {
            actor.mWeaponSet = FileBase(value);
        } else if (IsName(name, "Pos")) {
            KQReadingFile::ReadFiniteVector(value, actor.mPosition, name.CStr());
            actor.mPositionValid = true;
        } else if (IsName(name, "Lvl")) {
            actor.mLevel = ReadInt(value);
        } else if (IsName(name, "Facing")) {
            KQReadingFile::ReadFinite(value, actor.mFacing, name.CStr());
        } else if (IsName(name, "Stance")) {
            actor.mStance = ReadInt(value);
        } else if (IsName(name, "Idle")) {
            actor.mIdle = ReadInt(value);
        } else if (IsName(name, "Normal")) {
            actor.mOnNormal = ReadFlag(value);
        } else if (IsName(name, "Hard")) {
            actor.mOnHard = ReadFlag(value);
        } else if (IsName(name, "Hidden")) {
            actor.mHidden = ReadFlag(value);
        } else if (IsName(name, "Dead")) {
            actor.mDead = ReadFlag(value);
        } else if (IsName(name, "CampaignLoad")) {
            actor.mCampaignLoad = ReadFlag(value);
        } else if (IsName(name, "Owner")) {
            actor.mOwner = ReadInt(value);
        } else if (IsName(name, "WhichAvatar")) {
            actor.mWhichAvatar = static_cast<std::uint8_t>(ReadInt(value));
        } else if (IsName(name, "PlatoonLeader")) {
            actor.mPlatoonLeader = ReadFlag(value);
        }
    });
}

void ReadVehicleAttributes(const KQXMLTag& tag, SetupFileVehicleEntry& vehicle) {
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
        if (ReadBaseAttribute(vehicle, name, value)) return;
        if (IsName(name, "File")) {
            vehicle.mFile = FileBase(value);
        } else if (IsName(name, "Pos")) {
            KQReadingFile::ReadFiniteVector(value, vehicle.mPosition, name.CStr());
            vehicle.mPositionValid = true;
        } else if (IsName(name, "Lvl")) {
            vehicle.mLevel = ReadInt(value);
        } else if (IsName(name, "Facing")) {
            KQReadingFile::ReadFinite(value, vehicle.mFacing, name.CStr());
        } else if (IsName(name, "Normal")) {
            vehicle.mOnNormal = ReadFlag(value);
        } else if (IsName(name, "Hard")) {
            vehicle.mOnHard = ReadFlag(value);
        } else if (IsName(name, "Hidden")) {
            vehicle.mHidden = ReadFlag(value);
        } else if (IsName(name, "Plan")) {
            vehicle.mPlanId = ReadInt(value);
            vehicle.mPlanValid = true;
        }
    });
}

SetupFileZoneEntry ReadZone(const KQXMLTag& tag) {
    SetupFileZoneEntry zone;
    ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
        if (ReadBaseAttribute(zone, name, value)) return;
        if (IsName(name, "IsPoly")) {
            zone.mPolygon = ReadFlag(value);
        } else if (IsName(name, "ZonePolyPos")) {
            KQVector3 point;
            if (KQReadingFile::ReadFiniteVector(value, point, name.CStr())) zone.mPolygonPoints.Add(point);
        } else if (IsName(name, "Type")) {
            zone.mType = ReadInt(value);
        } else if (IsName(name, "Pos0")) {
            KQReadingFile::ReadFiniteVector(value, zone.mCorner0, name.CStr());
        } else if (IsName(name, "Pos1")) {
            KQReadingFile::ReadFiniteVector(value, zone.mCorner1, name.CStr());
        } else if (IsName(name, "Lvl")) {
            zone.mLevel = ReadInt(value);
        } else if (IsName(name, "Facing")) {
            KQReadingFile::ReadFinite(value, zone.mFacing, name.CStr());
        } else if (IsName(name, "Insertion")) {
            zone.mInsertion = ReadFlag(value);
        } else if (IsName(name, "Extraction")) {
            zone.mExtraction = ReadFlag(value);
        } else if (IsName(name, "Point")) {
            zone.mPoint = ReadInt(value);
        } else if (IsName(name, "FirefightSpawn")) {
            zone.mFirefightSpawn = ReadFlag(value);
        } else if (IsName(name, "FirefightPlatoon")) {
            zone.mFirefightPlatoon = ReadInt(value);
        } else if (IsName(name, "Base")) {
            zone.mBase = ReadInt(value);
        } else if (IsName(name, "CoopBase")) {
            zone.mCoopBase = ReadFlag(value);
        } else if (IsName(name, "AssaultPlatoon")) {
            zone.mAssaultPlatoon = ReadInt(value);
            zone.mAssaultPlatoonSet = true;
        } else if (IsName(name, "CentralArea")) {
            zone.mCentralArea = ReadFlag(value);
        } else if (IsName(name, "ValeIn")) {
            zone.mValeIn = ReadFlag(value);
        } else if (IsName(name, "ValeOut")) {
            zone.mValeOut = ReadFlag(value);
        } else if (IsName(name, "Sound")) {
            zone.mSound = ReadFlag(value);
        } else if (IsName(name, "EnvTag")) {
            zone.mEnvTag = ReadInt(value);
        } else if (IsName(name, "IsBarrage")) {
            zone.mBarrage = ReadFlag(value);
        }
    });
    return zone;
}

// ---- writing each kind

void WriteZone(KQXMLTag& list, const SetupFileZoneEntry& zone) {
    KQXMLTag* tag = NewChild(list, "Zone");
    if (!tag) return;
    WriteBase(*tag, zone);
    if (zone.mType != 0) WriteInt(*tag, "Type", zone.mType);
    WriteVector(*tag, "Pos0", zone.mCorner0);
    WriteVector(*tag, "Pos1", zone.mCorner1);
    WriteLevel(*tag, zone.mLevel);
    WriteFloatIfNotTiny(*tag, "Facing", zone.mFacing);
    WriteFlag(*tag, "Insertion", zone.mInsertion);
    WriteFlag(*tag, "Extraction", zone.mExtraction);
    if (zone.mPoint >= 0) WriteInt(*tag, "Point", zone.mPoint);
    if (zone.mBase >= 0) {
        WriteInt(*tag, "Base", zone.mBase);
        WriteFlag(*tag, "CoopBase", zone.mCoopBase);
    }
    WriteFlag(*tag, "CentralArea", zone.mCentralArea);
    WriteFlag(*tag, "ValeIn", zone.mValeIn);
    WriteFlag(*tag, "ValeOut", zone.mValeOut);
    if (zone.mFirefightSpawn) {
        WriteFlag(*tag, "FirefightSpawn", true);
        WriteInt(*tag, "FirefightPlatoon", zone.mFirefightPlatoon);
    }
    if (zone.mAssaultPlatoonSet) WriteInt(*tag, "AssaultPlatoon", zone.mAssaultPlatoon);
    if (zone.mPolygon) {
        WriteFlag(*tag, "IsPoly", true);
        for (const KQVector3& point : zone.mPolygonPoints) WriteVector(*tag, "ZonePolyPos", point);
    }
    WriteFlag(*tag, "IsBarrage", zone.mBarrage);
}

void WriteWaypoint(KQXMLTag& list, const SetupFileWaypointEntry& waypoint) {
    KQXMLTag* tag = NewChild(list, "Waypoint");
    if (!tag) return;
    WriteInt(*tag, "VeskId", waypoint.mVeskId);
    WriteVector(*tag, "Pos", waypoint.mPosition);
    WriteLevel(*tag, waypoint.mLevel);
    if (waypoint.mAction != 0) {
        WriteInt(*tag, "Action", waypoint.mAction);
        if (waypoint.mText.LengthGreaterThanZero()) WriteText(*tag, "Text", waypoint.mText);
        if (waypoint.mTextId != -1) WriteInt(*tag, "TextId", waypoint.mTextId);
    }
    const std::int32_t links = waypoint.mValidLinks < kMaxWaypointLinks ? waypoint.mValidLinks : kMaxWaypointLinks;
    if (links > 0) {
        KQString text;
        for (std::int32_t i = 0; i < links; ++i) {
            char number[16];
            std::snprintf(number, sizeof number, "%d;", static_cast<int>(waypoint.mLinks[i].mVeskId));
            text += number;
        }
        WriteText(*tag, "Links", text);
    }
    if (waypoint.mPlanValid) WriteInt(*tag, "Plan", waypoint.mPlanId);
}

void WriteObject(KQXMLTag& list, const SetupFileObjectEntry& object) {
    KQXMLTag* tag = NewChild(list, "Object");
    if (!tag) return;
    WriteBase(*tag, object);
    WriteText(*tag, "File", object.mFile);
    WriteVector(*tag, "Pos", object.mPosition);
    WriteLevel(*tag, object.mLevel);
    WriteFloatIfNotTiny(*tag, "Facing", object.mFacing);
}

void WriteEffect(KQXMLTag& list, const SetupFileEffectEntry& effect) {
    KQXMLTag* tag = NewChild(list, "Effect");
    if (!tag) return;
    WriteBase(*tag, effect);
    WriteText(*tag, "File", effect.mFile);
    WriteVector(*tag, "Pos", effect.mPosition);
    WriteLevel(*tag, effect.mLevel);
    WriteFloatIfNotTiny(*tag, "Facing", effect.mFacing);
    if (effect.mGrounded) WriteFloat(*tag, "Height", effect.mHeight);
    if (effect.mRoom != 0) WriteInt(*tag, "Room", effect.mRoom);
    if (effect.mDuration != 0.0f) WriteFloat(*tag, "Duration", effect.mDuration);
    if (effect.mDelay != 0.0f) WriteFloat(*tag, "Delay", effect.mDelay);
    // Scale and FadeOutKey do not default to 0: a 0 left out would read back as 1.
    WriteFloat(*tag, "Scale", effect.mScale);
    if (effect.mFadeInKey != 0.0f) WriteFloat(*tag, "FadeInKey", effect.mFadeInKey);
    WriteFloat(*tag, "FadeOutKey", effect.mFadeOutKey);
    WriteFlag(*tag, "Startup", effect.mStartup);
    WriteFlag(*tag, "Grounded", effect.mGrounded);
    if (effect.mSet != -1) WriteInt(*tag, "Set", effect.mSet);
}

void WriteStation(KQXMLTag& list, const SetupFileStationEntry& station) {
    KQXMLTag* tag = NewChild(list, "Station");
    if (!tag) return;
    WriteInt(*tag, "VeskId", station.mVeskId);
    WriteVector(*tag, "Pos0", station.mCorner0);
    WriteVector(*tag, "Pos1", station.mCorner1);
    WriteLevel(*tag, station.mLevel);
    WriteFlag(*tag, "Interior", station.mInterior);
    if (station.mPriority != 1) WriteInt(*tag, "Priority", station.mPriority);
    if (station.mPlatoon != 0) WriteInt(*tag, "Platoon", station.mPlatoon);
}

void WriteNote(KQXMLTag& list, const SetupFileNoteEntry& note) {
    KQXMLTag* tag = NewChild(list, "Note");
    if (!tag) return;
    WriteInt(*tag, "VeskId", note.mVeskId);
    WriteText(*tag, "Text", note.mText);
    if (note.mPositionValid) {
        WriteVector(*tag, "Pos", note.mPosition);
        WriteLevel(*tag, note.mLevel);
    }
}

}  // namespace

// ------------------------------------------------------------------------- section dispatch

bool SetupFileData::ReadEngineSection(const KQXMLTag& element) {
    const KQString& name = element.GetName();
    if (IsName(name, "Units")) {
        ReadUnits(element);
    } else if (IsName(name, "ZoneList")) {
        ReadZoneList(element);
    } else if (IsName(name, "PlanList")) {
        ReadPlanList(element);
    } else if (IsName(name, "WaypointList")) {
        ReadWaypointList(element);
    } else if (IsName(name, "RoomList")) {
        ReadRoomList(element);
    } else if (IsName(name, "ObjectList")) {
        ReadObjectList(element);
    } else if (IsName(name, "EffectList")) {
        ReadEffectList(element);
    } else if (IsName(name, "StationList")) {
        ReadStationList(element);
    } else if (IsName(name, "BarrageList")) {
        ReadBarrageList(element);
    } else if (IsName(name, "ReferencePointList")) {
        ReadReferencePointList(element);
    } else if (IsName(name, "RespawnCameraList")) {
        ReadRespawnCameraList(element);
    } else if (IsName(name, "SupplyPointList")) {
        ReadSupplyPointList(element);
    } else if (IsName(name, "TrainCarList")) {
        ReadTrainCarList(element);
    } else {
        return false;
    }
    return true;
}

bool SetupFileData::ReadShellSection(const KQXMLTag& element) {
    if (element.GetName() != "ZoneList") return false;
    ReadZoneList(element);
    return true;
}

bool SetupFileData::ReadEditorSection(const KQXMLTag& element) {
    if (element.GetName() != "NoteList") return false;
    ReadNoteList(element);
    return true;
}

// ------------------------------------------------------------------------- reading

void SetupFileData::ReadUnits(const KQXMLTag& element) {
    ForEachChild(element, "Company", [&](const KQXMLTag& tag) { ReadCompany(tag); });
}

void SetupFileData::ReadCompany(const KQXMLTag& tag) {
    SetupFileCompanyEntry company;
    ReadCompanyAttributes(tag, company);
    const std::uint32_t companyIndex = mCompanies.Add(company);
    if (companyIndex == kKQInvalidIndex) return;
    const std::int32_t allegiance = company.mAllegiance;
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        if (IsName(child->GetName(), "Platoon")) {
            SetupFilePlatoonEntry platoon;
            ReadPlatoonAttributes(*child, platoon);
            mCompanies[companyIndex].mPlatoonIds.Add(platoon.mVeskId);
            const std::uint32_t platoonIndex = mPlatoons.Add(platoon);
            if (platoonIndex == kKQInvalidIndex) continue;
            ForEachChild(*child, "Team", [&](const KQXMLTag& teamTag) {
                SetupFileTeamEntry team;
                ReadTeamAttributes(teamTag, team);
                team.mAllegiance = allegiance;
                mPlatoons[platoonIndex].mTeamIds.Add(team.mVeskId);
                const std::uint32_t teamIndex = mTeams.Add(team);
                if (teamIndex == kKQInvalidIndex) return;
                ForEachChild(teamTag, "Actor", [&](const KQXMLTag& actorTag) {
                    SetupFileActorEntry actor;
                    ReadActorAttributes(actorTag, actor);
                    actor.mAllegiance = allegiance;
                    mTeams[teamIndex].mActorIds.Add(actor.mVeskId);
                    mActors.Add(actor);
                });
            });
        } else if (IsName(child->GetName(), "Vehicle")) {
            SetupFileVehicleEntry vehicle;
            ReadVehicleAttributes(*child, vehicle);
            mCompanies[companyIndex].mVehicleIds.Add(vehicle.mVeskId);
            mVehicles.Add(vehicle);
        }
    }
}

SetupFileZoneEntry SetupFileData::ReadZoneElement(const KQXMLTag& tag) { return ReadZone(tag); }

void SetupFileData::ReadZoneList(const KQXMLTag& list) {
    ForEachChild(list, "Zone", [&](const KQXMLTag& tag) { mZones.Add(ReadZone(tag)); });
}

void SetupFileData::ReadWaypointList(const KQXMLTag& list) {
    ForEachChild(list, "Waypoint", [&](const KQXMLTag& tag) {
        SetupFileWaypointEntry waypoint;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (IsName(name, "VeskId")) {
                waypoint.mVeskId = ReadInt(value);
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, waypoint.mPosition, name.CStr());
            } else if (IsName(name, "Lvl")) {
                waypoint.mLevel = ReadInt(value);
            } else if (IsName(name, "Action")) {
                waypoint.mAction = ReadInt(value);
            } else if (IsName(name, "Text")) {
                waypoint.mText = value;
            } else if (IsName(name, "TextId")) {
                waypoint.mTextId = ReadInt(value);
            } else if (IsName(name, "Links")) {
                ReadWaypointLinks(value, waypoint);
            } else if (IsName(name, "Plan")) {
                waypoint.mPlanId = ReadInt(value);
                waypoint.mPlanValid = true;
            }
        });
        mWaypoints.Add(waypoint);
    });
}

void SetupFileData::ReadWaypointLinks(const KQString& text, SetupFileWaypointEntry& waypoint) const {
    // Each id ends with ";"; what follows the last ";" is no id. A token longer than
    // the longest id text is skipped whole.
    char token[kMaxLinkTokenLength + 1];
    std::uint32_t length = 0;
    bool tooLong = false;
    for (const char* c = text.CStr(); *c; ++c) {
        if (*c != ';') {
            if (length < kMaxLinkTokenLength) {
                token[length++] = *c;
            } else {
                tooLong = true;
            }
            continue;
        }
        token[length] = '\0';
        // A ninth link is reported and not stored by AddLink.
        if (KQVERIFY_TEXT(!tooLong, "it < 32")) waypoint.AddLink(ReadInt(KQString(token)));
        length = 0;
        tooLong = false;
    }
}

void SetupFileData::ReadRoomList(const KQXMLTag& list) {
    ForEachChild(list, "Room", [&](const KQXMLTag& tag) {
        SetupFileRoomEntry room;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (IsName(name, "VeskId")) {
                room.mVeskId = ReadInt(value);
            } else if (IsName(name, "Room")) {
                room.mRoom = ReadInt(value);
            } else if (IsName(name, "EnvTag")) {
                room.mEnvTag = ReadInt(value);
            } else if (IsName(name, "Cold")) {
                room.mCold = ReadFlag(value);
            }
        });
        mRooms.Add(room);
    });
}

void SetupFileData::ReadObjectList(const KQXMLTag& list) {
    ForEachChild(list, "Object", [&](const KQXMLTag& tag) {
        SetupFileObjectEntry object;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (ReadBaseAttribute(object, name, value)) return;
            if (IsName(name, "File")) {
                object.mFile = FileBase(value);
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, object.mPosition, name.CStr());
            } else if (IsName(name, "Lvl")) {
                object.mLevel = ReadInt(value);
            } else if (IsName(name, "Facing")) {
                KQReadingFile::ReadFinite(value, object.mFacing, name.CStr());
            }
        });
        mObjects.Add(object);
    });
}

void SetupFileData::ReadEffectList(const KQXMLTag& list) {
    ForEachChild(list, "Effect", [&](const KQXMLTag& tag) {
        SetupFileEffectEntry effect;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (ReadBaseAttribute(effect, name, value)) return;
            if (IsName(name, "File")) {
                effect.mFile = FileBase(value);
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, effect.mPosition, name.CStr());
            } else if (IsName(name, "Lvl")) {
                effect.mLevel = ReadInt(value);
            } else if (IsName(name, "Facing")) {
                KQReadingFile::ReadFinite(value, effect.mFacing, name.CStr());
            } else if (IsName(name, "Height")) {
                KQReadingFile::ReadFinite(value, effect.mHeight, name.CStr());
            } else if (IsName(name, "Room")) {
                effect.mRoom = ReadInt(value);
            } else if (IsName(name, "Duration")) {
                KQReadingFile::ReadFinite(value, effect.mDuration, name.CStr());
            } else if (IsName(name, "Delay")) {
                KQReadingFile::ReadFinite(value, effect.mDelay, name.CStr());
            } else if (IsName(name, "Scale")) {
                KQReadingFile::ReadFinite(value, effect.mScale, name.CStr());
            } else if (IsName(name, "FadeInKey")) {
                KQReadingFile::ReadFinite(value, effect.mFadeInKey, name.CStr());
            } else if (IsName(name, "FadeOutKey")) {
                KQReadingFile::ReadFinite(value, effect.mFadeOutKey, name.CStr());
            } else if (IsName(name, "Startup")) {
                effect.mStartup = ReadFlag(value);
            } else if (IsName(name, "Grounded")) {
                effect.mGrounded = ReadFlag(value);
            } else if (IsName(name, "Set")) {
                effect.mSet = ReadInt(value);
            }
        });
        mEffects.Add(effect);
    });
}

void SetupFileData::ReadStationList(const KQXMLTag& list) {
    ForEachChild(list, "Station", [&](const KQXMLTag& tag) {
        SetupFileStationEntry station;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (IsName(name, "VeskId")) {
                station.mVeskId = ReadInt(value);
            } else if (IsName(name, "Pos0")) {
                KQReadingFile::ReadFiniteVector(value, station.mCorner0, name.CStr());
            } else if (IsName(name, "Pos1")) {
                KQReadingFile::ReadFiniteVector(value, station.mCorner1, name.CStr());
            } else if (IsName(name, "Lvl")) {
                station.mLevel = ReadInt(value);
            } else if (IsName(name, "Interior")) {
                station.mInterior = ReadFlag(value);
            } else if (IsName(name, "Priority")) {
                station.mPriority = ReadInt(value);
            } else if (IsName(name, "Platoon")) {
                station.mPlatoon = ReadInt(value);
            }
        });
        mStations.Add(station);
    });
}

void SetupFileData::ReadBarrageList(const KQXMLTag& list) {
    ForEachChild(list, "Barrage", [&](const KQXMLTag& tag) {
        BarrageEntry barrage;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (ReadBaseAttribute(barrage, name, value)) return;
            if (IsName(name, "Type")) {
                barrage.mType = ReadInt(value);
            } else if (IsName(name, "Intensity")) {
                barrage.mIntensity = ReadInt(value);
            } else if (IsName(name, "AirburstPercentage")) {
                KQReadingFile::ReadFinite(value, barrage.mAirburstPercentage, name.CStr());
            } else if (IsName(name, "ProximityThreshold")) {
                KQReadingFile::ReadFinite(value, barrage.mProximityThreshold, name.CStr());
            } else if (IsName(name, "AssociatedZone")) {
                barrage.mZone = ZoneNamed(value);
            } else if (IsName(name, "BatteryLoc")) {
                barrage.mBatteryLocation = ReadInt(value);
            } else if (IsName(name, "TubeCount")) {
                barrage.mTubeCount = ReadInt(value);
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, barrage.mPosition, name.CStr());
            } else if (IsName(name, "KorrinProximityTriggered")) {
                barrage.mSquadProximityTriggered = ReadFlag(value);
            } else if (IsName(name, "EnemyProximityTriggered")) {
                barrage.mEnemyProximityTriggered = ReadFlag(value);
            } else if (IsName(name, "NoLaunchEffects")) {
                barrage.mNoLaunchEffects = ReadFlag(value);
            } else if (IsName(name, "NotHarmKorrins")) {
                barrage.mNotHarmSquad = ReadFlag(value);
            } else if (IsName(name, "NotHarmAvatar")) {
                barrage.mNotHarmAvatar = ReadFlag(value);
            }
        });
        mBarrages.Add(barrage);
    });
}

void SetupFileData::ReadReferencePointList(const KQXMLTag& list) {
    ForEachChild(list, "ReferencePoint", [&](const KQXMLTag& tag) {
        SetupFileReferencePointEntry point;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (ReadIdAttribute(point, name, value)) return;
            if (IsName(name, "Name")) {
                point.mName = value;
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, point.mPosition, name.CStr());
            } else if (IsName(name, "PositionValid")) {
                point.mPositionValid = ReadFlag(value);
            }
        });
        mReferencePoints.Add(point);
    });
}

void SetupFileData::ReadRespawnCameraList(const KQXMLTag& list) {
    ForEachChild(list, "RespawnCamera", [&](const KQXMLTag& tag) {
        SetupFileRespawnCameraEntry camera;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (ReadIdAttribute(camera, name, value)) return;
            if (IsName(name, "Name")) {
                camera.mName = value;
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, camera.mPosition, name.CStr());
            } else if (IsName(name, "PositionValid")) {
                camera.mPositionValid = ReadFlag(value);
            } else if (IsName(name, "Facing")) {
                KQReadingFile::ReadFinite(value, camera.mFacing, name.CStr());
            } else if (IsName(name, "AssociatedZone")) {
                camera.mZone = ZoneNamed(value);
            }
        });
        mRespawnCameras.Add(camera);
    });
}

void SetupFileData::ReadSupplyPointList(const KQXMLTag& list) {
    ForEachChild(list, "SupplyPoint", [&](const KQXMLTag& tag) {
        SetupFileSupplyPointEntry supply;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (ReadIdAttribute(supply, name, value)) return;
            if (IsName(name, "Name")) {
                supply.mName = value;
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, supply.mPosition, name.CStr());
            } else if (IsName(name, "PositionValid")) {
                supply.mPositionValid = ReadFlag(value);
            } else if (IsName(name, "Facing")) {
                KQReadingFile::ReadFinite(value, supply.mFacing, name.CStr());
            } else if (IsName(name, "ModelFilename")) {
                supply.mModelFile = FileBase(value);
            } else if (IsName(name, "Refills")) {
                supply.mRefills = ReadInt(value);
            }
        });
        mSupplyPoints.Add(supply);
    });
}

void SetupFileData::ReadTrainCarList(const KQXMLTag& list) {
    ForEachChild(list, "TrainCar", [&](const KQXMLTag& tag) {
        SetupFileTrainCarEntry car;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (ReadIdAttribute(car, name, value)) return;
            if (IsName(name, "NextCarName")) {
                car.mNextCarName = value;
            } else if (IsName(name, "Name")) {
                car.mName = value;
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, car.mPosition, name.CStr());
            } else if (IsName(name, "PositionValid")) {
                car.mPositionValid = ReadFlag(value);
            } else if (IsName(name, "IsEngine")) {
                car.mEngine = ReadFlag(value);
            } else if (IsName(name, "Speed")) {
                KQReadingFile::ReadFinite(value, car.mSpeed, name.CStr());
            } else if (IsName(name, "AssociatedPoint")) {
                car.mPoint = ReferencePointNamed(value);
            }
        });
        mTrainCars.Add(car);
    });
}

void SetupFileData::ReadNoteList(const KQXMLTag& list) {
    ForEachChild(list, "Note", [&](const KQXMLTag& tag) {
        SetupFileNoteEntry note;
        ForEachAttribute(tag, [&](const KQString& name, const KQString& value) {
            if (IsName(name, "VeskId")) {
                note.mVeskId = ReadInt(value);
            } else if (IsName(name, "Text")) {
                note.mText = value;
            } else if (IsName(name, "Pos")) {
                KQReadingFile::ReadFiniteVector(value, note.mPosition, name.CStr());
                note.mPositionValid = true;
            } else if (IsName(name, "Lvl")) {
                note.mLevel = ReadInt(value);
            }
        });
        mNotes.Add(note);
    });
}

SetupFileZoneEntry SetupFileData::ZoneNamed(const KQString& name) const {
    for (std::uint32_t i = mZones.Size(); i-- > 0;) {
        if (mZones[i].mName == name) return mZones[i];
    }
    return SetupFileZoneEntry();
}

SetupFileReferencePointEntry SetupFileData::ReferencePointNamed(const KQString& name) const {
    for (std::uint32_t i = mReferencePoints.Size(); i-- > 0;) {
        if (mReferencePoints[i].mName == name) return mReferencePoints[i];
    }
    return SetupFileReferencePointEntry();
}

KQString SetupFileData::ZoneNameOf(const SetupFileZoneEntry& copy) const {
    const SetupFileZoneEntry* zone = copy.mVeskId != 0 ? FindZone(copy.mVeskId) : nullptr;
    return zone ? zone->mName : KQString();
}

KQString SetupFileData::ReferencePointNameOf(const SetupFileReferencePointEntry& copy) const {
    const SetupFileReferencePointEntry* point = copy.mVeskId != 0 ? FindReferencePoint(copy.mVeskId) : nullptr;
    return point ? point->mName : KQString();
}

// ------------------------------------------------------------------------- writing

void SetupFileData::WriteUnits(KQXMLTag& element) const {
    for (const SetupFileCompanyEntry& company : mCompanies) {
        KQXMLTag* companyTag = NewChild(element, "Company");
        if (!companyTag) continue;
        WriteBase(*companyTag, company);
        companyTag->AddAttribute("Allied", AllegianceText(company.mAllegiance));
        // An id that names no entry is left out rather than written as an empty unit.
        for (std::int32_t platoonId : company.mPlatoonIds) {
            const SetupFilePlatoonEntry* platoon = FindPlatoon(platoonId);
            KQXMLTag* platoonTag = platoon ? NewChild(*companyTag, "Platoon") : nullptr;
            if (!platoonTag) continue;
            WriteBase(*platoonTag, *platoon);
            for (std::int32_t teamId : platoon->mTeamIds) {
                const SetupFileTeamEntry* team = FindTeam(teamId);
                KQXMLTag* teamTag = team ? NewChild(*platoonTag, "Team") : nullptr;
                if (!teamTag) continue;
                WriteBase(*teamTag, *team);
                if (team->mPlanValid) WriteInt(*teamTag, "Plan", team->mPlanId);
                for (std::int32_t actorId : team->mActorIds) {
                    const SetupFileActorEntry* actor = FindActor(actorId);
                    KQXMLTag* tag = actor ? NewChild(*teamTag, "Actor") : nullptr;
                    if (!tag) continue;
                    WriteBase(*tag, *actor);
                    WriteText(*tag, "CharacterGameSetFile", KQGetFileName(actor->mCharacterGameSet));
                    WriteText(*tag, "CharacterModelSetFile", KQGetFileName(actor->mCharacterModelSet));
                    WriteText(*tag, "WeaponSetFile", KQGetFileName(actor->mWeaponSet));
                    WriteInt(*tag, "WhichAvatar", actor->mWhichAvatar);
                    if (actor->mPositionValid) {
                        WriteVector(*tag, "Pos", actor->mPosition);
                        WriteLevel(*tag, actor->mLevel);
                        WriteFloatIfNotTiny(*tag, "Facing", actor->mFacing);
                    }
                    if (actor->mStance != 0) WriteInt(*tag, "Stance", actor->mStance);
                    if (actor->mIdle != 0) WriteInt(*tag, "Idle", actor->mIdle);
                    if (!actor->mOnNormal) tag->AddAttribute("Normal", "0");
                    if (!actor->mOnHard) tag->AddAttribute("Hard", "0");
                    WriteFlag(*tag, "Hidden", actor->mHidden);
                    WriteFlag(*tag, "Dead", actor->mDead);
                    WriteFlag(*tag, "CampaignLoad", actor->mCampaignLoad);
                    if (actor->mOwner != -1) WriteInt(*tag, "Owner", actor->mOwner);
                    WriteFlag(*tag, "PlatoonLeader", actor->mPlatoonLeader);
                }
            }
        }
        for (std::int32_t vehicleId : company.mVehicleIds) {
            const SetupFileVehicleEntry* vehicle = FindVehicle(vehicleId);
            KQXMLTag* tag = vehicle ? NewChild(*companyTag, "Vehicle") : nullptr;
            if (!tag) continue;
            WriteBase(*tag, *vehicle);
            WriteText(*tag, "File", vehicle->mFile);
            if (vehicle->mPositionValid) {
                WriteVector(*tag, "Pos", vehicle->mPosition);
                WriteLevel(*tag, vehicle->mLevel);
                WriteFloatIfNotTiny(*tag, "Facing", vehicle->mFacing);
            }
            if (!vehicle->mOnNormal) tag->AddAttribute("Normal", "0");
            if (!vehicle->mOnHard) tag->AddAttribute("Hard", "0");
            WriteFlag(*tag, "Hidden", vehicle->mHidden);
            if (vehicle->mPlanValid) WriteInt(*tag, "Plan", vehicle->mPlanId);
        }
    }
}

void SetupFileData::WriteEngineSections(KQXMLTag& element) const {
    if (mCompanies.Size() != 0) {
        if (KQXMLTag* units = NewChild(element, "Units")) WriteUnits(*units);
    }
    if (mZones.Size() != 0) {
        // Sound zones belong to the sound file; the list stays even when all are.
        if (KQXMLTag* list = NewChild(element, "ZoneList")) {
            for (const SetupFileZoneEntry& zone : mZones) {
                if (!zone.mSound) WriteZone(*list, zone);
            }
        }
    }
    WritePlanList(element);
    if (mWaypoints.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "WaypointList")) {
            for (const SetupFileWaypointEntry& waypoint : mWaypoints) WriteWaypoint(*list, waypoint);
        }
    }
    // Only rooms that change something; the list comes with the first of them.
    KQXMLTag* rooms = nullptr;
    for (const SetupFileRoomEntry& room : mRooms) {
        if (room.mEnvTag == 0 && !room.mCold) continue;
        if (!rooms) rooms = NewChild(element, "RoomList");
        KQXMLTag* tag = rooms ? NewChild(*rooms, "Room") : nullptr;
        if (!tag) continue;
        WriteInt(*tag, "Room", room.mRoom);
        // Written also when 0: left out, it would read back as the default 19.
        WriteInt(*tag, "EnvTag", room.mEnvTag);
        WriteFlag(*tag, "Cold", room.mCold);
    }
    if (mObjects.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "ObjectList")) {
            for (const SetupFileObjectEntry& object : mObjects) WriteObject(*list, object);
        }
    }
    if (mEffects.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "EffectList")) {
            for (const SetupFileEffectEntry& effect : mEffects) WriteEffect(*list, effect);
        }
    }
    if (mReferencePoints.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "ReferencePointList")) {
            for (const SetupFileReferencePointEntry& point : mReferencePoints) {
                KQXMLTag* tag = NewChild(*list, "ReferencePoint");
                if (!tag) continue;
                WriteIds(*tag, point);
                WriteText(*tag, "Name", point.mName);
                WriteVector(*tag, "Pos", point.mPosition);
                WriteFlag(*tag, "PositionValid", point.mPositionValid);
            }
        }
    }
    if (mTrainCars.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "TrainCarList")) {
            for (const SetupFileTrainCarEntry& car : mTrainCars) {
                KQXMLTag* tag = NewChild(*list, "TrainCar");
                if (!tag) continue;
                WriteIds(*tag, car);
                WriteText(*tag, "Name", car.mName);
                WriteText(*tag, "NextCarName", car.mNextCarName);
                WriteVector(*tag, "Pos", car.mPosition);
                WriteFloatIfNotTiny(*tag, "Speed", car.mSpeed);
                WriteFlag(*tag, "PositionValid", car.mPositionValid);
                WriteFlag(*tag, "IsEngine", car.mEngine);
                WriteText(*tag, "AssociatedPoint", ReferencePointNameOf(car.mPoint));
            }
        }
    }
    if (mRespawnCameras.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "RespawnCameraList")) {
            for (const SetupFileRespawnCameraEntry& camera : mRespawnCameras) {
                KQXMLTag* tag = NewChild(*list, "RespawnCamera");
                if (!tag) continue;
                WriteIds(*tag, camera);
                WriteText(*tag, "Name", camera.mName);
                WriteVector(*tag, "Pos", camera.mPosition);
                WriteFlag(*tag, "PositionValid", camera.mPositionValid);
                WriteFloatIfNotTiny(*tag, "Facing", camera.mFacing);
                WriteText(*tag, "AssociatedZone", ZoneNameOf(camera.mZone));
            }
        }
    }
    if (mSupplyPoints.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "SupplyPointList")) {
            for (const SetupFileSupplyPointEntry& supply : mSupplyPoints) {
                KQXMLTag* tag = NewChild(*list, "SupplyPoint");
                if (!tag) continue;
                WriteIds(*tag, supply);
                WriteText(*tag, "Name", supply.mName);
                WriteInt(*tag, "Refills", supply.mRefills);
                WriteText(*tag, "ModelFilename", supply.mModelFile);
                WriteVector(*tag, "Pos", supply.mPosition);
                WriteFlag(*tag, "PositionValid", supply.mPositionValid);
                WriteFloatIfNotTiny(*tag, "Facing", supply.mFacing);
            }
        }
    }
    if (mBarrages.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "BarrageList")) {
            for (const BarrageEntry& barrage : mBarrages) {
                KQXMLTag* tag = NewChild(*list, "Barrage");
                if (!tag) continue;
                WriteBase(*tag, barrage);
                WriteText(*tag, "AssociatedZone", ZoneNameOf(barrage.mZone));
                WriteInt(*tag, "Type", barrage.mType);
                WriteInt(*tag, "Intensity", barrage.mIntensity);
                WriteInt(*tag, "BatteryLoc", barrage.mBatteryLocation);
                WriteVector(*tag, "Pos", barrage.mPosition);
                WriteFloat(*tag, "AirburstPercentage", barrage.mAirburstPercentage);
                WriteFloat(*tag, "ProximityThreshold", barrage.mProximityThreshold);
                WriteInt(*tag, "TubeCount", barrage.mTubeCount);
                WriteFlag(*tag, "KorrinProximityTriggered", barrage.mSquadProximityTriggered);
                WriteFlag(*tag, "EnemyProximityTriggered", barrage.mEnemyProximityTriggered);
                WriteFlag(*tag, "NoLaunchEffects", barrage.mNoLaunchEffects);
                WriteFlag(*tag, "NotHarmKorrins", barrage.mNotHarmSquad);
                WriteFlag(*tag, "NotHarmAvatar", barrage.mNotHarmAvatar);
            }
        }
    }
    if (mStations.Size() != 0) {
        if (KQXMLTag* list = NewChild(element, "StationList")) {
            for (const SetupFileStationEntry& station : mStations) WriteStation(*list, station);
        }
    }
}

void SetupFileData::WriteEditorSections(KQXMLTag& element) const {
    if (mNotes.Size() == 0) return;
    if (KQXMLTag* list = NewChild(element, "NoteList")) {
        for (const SetupFileNoteEntry& note : mNotes) WriteNote(*list, note);
    }
}
