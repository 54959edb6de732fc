#include "data/map/SoundFileReader.h"

#include <cmath>
#include <cstdio>

#include "core/debug/KQAssertText.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

namespace {

using KQDataValues::ReadFlag;
using KQDataValues::ReadFloat;
using KQDataValues::ReadInt;

void AddFloat(KQXMLTag& tag, const char* name, float value, const char* format) {
    char text[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, static_cast<double>(value));
#pragma GCC diagnostic pop
    tag.AddAttribute(name, text);
}

void AddVector(KQXMLTag& tag, const char* name, const KQVector3& value) {
    char text[128];
    KQXMLFile::FormatVector3(value, text);
    tag.AddAttribute(name, text);
}

void AddFlag(KQXMLTag& tag, const char* name, bool value) {
    if (value) tag.AddAttribute(name, "1");
}

void WriteSound(KQXMLTag& list, const SetupFileSoundEntry& sound) {
    KQXMLTag* tag = KQDataValues::AddElement(list, "Sound");
    if (!tag) return;
    tag->AddAttribute("VeskId", sound.mVeskId);
    tag->AddAttribute("File", sound.mFile.CStr());
    AddFloat(*tag, "Volume", sound.mVolume, "%.2f");
    AddFloat(*tag, "MinPeriod", sound.mMinPeriod, "%1f");
    AddFloat(*tag, "MaxPeriod", sound.mMaxPeriod, "%1f");
    if (sound.mGrounded) AddFloat(*tag, "Height", sound.mHeight, "%.2f");
    if (sound.mType == 2) AddFloat(*tag, "Speed", sound.mSpeed, "%.2f");
    tag->AddAttribute("MaxPlays", sound.mMaxPlays);
    AddFlag(*tag, "DisableProp", sound.mPropagationDisabled);
    tag->AddAttribute("Is3D", sound.m3D ? "1" : "0");
    AddFlag(*tag, "Grounded", sound.mGrounded);
    if (sound.mType != 0) tag->AddAttribute("Type", sound.mType);
    AddVector(*tag, "Pos", sound.GetPosition());
    if (sound.GetLevel() != 0) tag->AddAttribute("Lvl", sound.GetLevel());
    for (std::uint32_t i = 1; i < sound.mPoints.Size(); ++i) {
        KQXMLTag* point = KQDataValues::AddElement(*tag, "Point");
        if (!point) continue;
        AddVector(*point, "Pos", sound.mPoints[i].mPosition);
        if (sound.mPoints[i].mLevel != 0) point->AddAttribute("Lvl", sound.mPoints[i].mLevel);
    }
}

void WriteZone(KQXMLTag& list, const SetupFileZoneEntry& zone) {
    KQXMLTag* tag = KQDataValues::AddElement(list, "Zone");
    if (!tag) return;
    tag->AddAttribute("VeskId", zone.mVeskId);
    tag->AddAttribute("Name", zone.mName.CStr());
    if (zone.mType != 0) tag->AddAttribute("Type", zone.mType);
    AddVector(*tag, "Pos0", zone.mCorner0);
    AddVector(*tag, "Pos1", zone.mCorner1);
    if (zone.mLevel != 0) tag->AddAttribute("Lvl", zone.mLevel);
    if (std::fabs(zone.mFacing) > 0.000001f) AddFloat(*tag, "Facing", zone.mFacing, "%.2f");
    AddFlag(*tag, "Insertion", zone.mInsertion);
    AddFlag(*tag, "Extraction", zone.mExtraction);
    if (zone.mPoint >= 0) tag->AddAttribute("Point", zone.mPoint);
    if (zone.mBase >= 0) {
        tag->AddAttribute("Base", zone.mBase);
        AddFlag(*tag, "CoopBase", zone.mCoopBase);
    }
    AddFlag(*tag, "CentralArea", zone.mCentralArea);
    AddFlag(*tag, "ValeIn", zone.mValeIn);
    AddFlag(*tag, "ValeOut", zone.mValeOut);
    if (zone.mFirefightSpawn) {
        AddFlag(*tag, "FirefightSpawn", true);
        tag->AddAttribute("FirefightPlatoon", zone.mFirefightPlatoon);
    }
    if (zone.mAssaultPlatoonSet) tag->AddAttribute("AssaultPlatoon", zone.mAssaultPlatoon);
    if (zone.mSound) {
        AddFlag(*tag, "Sound", true);
        if (zone.mEnvTag != 0) tag->AddAttribute("EnvTag", zone.mEnvTag);
    }
    if (zone.mPolygon) {
        AddFlag(*tag, "IsPoly", true);
        for (const KQVector3& point : zone.mPolygonPoints) AddVector(*tag, "ZonePolyPos", point);
    }
    AddFlag(*tag, "IsBarrage", zone.mBarrage);
}

}  // namespace

SoundFileReader::SoundFileReader() : KQDataFile(kCurrentVersion), mSetupData(new SetupFileData) {
    mSetupData->SetNextVeskId(kFirstVeskId);
}

SoundFileReader::~SoundFileReader() { delete mSetupData; }

void SoundFileReader::SetDefaults() {
    mSetupData->Clear();
    mSetupData->SetNextVeskId(kFirstVeskId);
}

std::uint32_t SoundFileReader::GetNumSounds() const { return mSetupData->GetNumSounds(); }
const SetupFileSoundEntry& SoundFileReader::GetSound(std::uint32_t index) const { return mSetupData->GetSound(index); }
std::uint32_t SoundFileReader::GetNumZones() const { return mSetupData->GetNumZones(); }
const SetupFileZoneEntry& SoundFileReader::GetZone(std::uint32_t index) const { return mSetupData->GetZone(index); }

void SoundFileReader::ReadSound(const KQXMLTag& tag) {
    SetupFileSoundEntry sound;
    for (std::uint32_t i = 0; i < tag.GetNumAttributes(); ++i) {
        const KQXMLAttribute& attribute = tag.GetAttribute(i);
        const KQString& name = attribute.GetName();
        const KQString& value = attribute.GetValue();
        if (name == "VeskId") {
            sound.mVeskId = ReadInt(value);
        } else if (name == "File") {
            sound.mFile = value;
        } else if (name == "Volume") {
            sound.mVolume = ReadFloat(value);
        } else if (name == "MinPeriod") {
            sound.mMinPeriod = ReadFloat(value);
        } else if (name == "MaxPeriod") {
            sound.mMaxPeriod = ReadFloat(value);
        } else if (name == "Height") {
            sound.mHeight = ReadFloat(value);
        } else if (name == "Speed") {
            sound.mSpeed = ReadFloat(value);
        } else if (name == "MaxPlays") {
            sound.mMaxPlays = ReadInt(value);
        } else if (name == "DisableProp") {
            sound.mPropagationDisabled = ReadFlag(value);
        } else if (name == "Is3D" || name == "3D") {
            sound.m3D = ReadFlag(value);
        } else if (name == "Grounded") {
            sound.mGrounded = ReadFlag(value);
        } else if (name == "Type") {
            sound.mType = ReadInt(value);
        } else if (name == "Pos") {
            sound.SetPosition(KQDataValues::ReadVector3(value));
        } else if (name == "Lvl") {
            sound.SetLevel(ReadInt(value));
        } else {
            KQASSERT_TEXT(false, "an unknown sound attribute: what were you thinking?");
        }
    }
    for (const KQXMLTag* child = tag.GetFirstChild(); child; child = child->GetNext()) {
        SetupFileSoundPoint point;
        point.mPosition = KQDataValues::ReadVector3(KQDataValues::Attribute(*child, "Pos", KQString("0;0;0;")));
        point.mLevel = ReadInt(KQDataValues::Attribute(*child, "Lvl"));
        sound.mPoints.Add(point);
    }
    mSetupData->AddSound(sound);
}

void SoundFileReader::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* list = root.GetFirstChild(); list; list = list->GetNext()) {
        if (list->GetName() == "SoundList") {
            for (const KQXMLTag* tag = list->GetFirstChild(); tag; tag = tag->GetNext()) ReadSound(*tag);
        } else if (list->GetName() == "ZoneList") {
            for (const KQXMLTag* tag = list->GetFirstChild(); tag; tag = tag->GetNext()) {
                mSetupData->AddZone(SetupFileData::ReadZoneElement(*tag));
            }
        }
    }
}

void SoundFileReader::WriteTags(KQXMLTag& root) const {
    if (mSetupData->GetNumSounds() != 0) {
        if (KQXMLTag* list = KQDataValues::AddElement(root, "SoundList")) {
            for (std::uint32_t i = 0; i < mSetupData->GetNumSounds(); ++i) WriteSound(*list, mSetupData->GetSound(i));
        }
    }
    if (mSetupData->GetNumZones() != 0) {
        // The list stays even when no zone carries sound.
        if (KQXMLTag* list = KQDataValues::AddElement(root, "ZoneList")) {
            for (std::uint32_t i = 0; i < mSetupData->GetNumZones(); ++i) {
                if (mSetupData->GetZone(i).mSound) WriteZone(*list, mSetupData->GetZone(i));
            }
        }
    }
}
