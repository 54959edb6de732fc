// The binary form of the mission setup, part of a mission's download form: rooms,
// sounds, the waypoints that have an action, and zones. It may come from another
// console, so every count and length is checked against the bytes left before anything
// is made for it, and a record the setup could not hold fails the read.
#include <cmath>

#include "core/streams/KQStreamIO.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/mission/SetupFileData.h"

namespace {

constexpr const char* kReader = "SetupFileData::Read";

// The fixed bytes of each record (strings and point lists come on top).
constexpr std::uint32_t kRoomBytes = 4 + 4 + 1;
constexpr std::uint32_t kSoundBytes = 4 + 4 + 4 * 4 + 4 + 3 + 4 + 4 + 4;
constexpr std::uint32_t kSoundPointBytes = 12 + 4;
constexpr std::uint32_t kWaypointBytes = 4 + 12 + 4 + 4 + 4;
constexpr std::uint32_t kZoneBytes = 71;
constexpr std::uint32_t kZonePointBytes = 12;

std::uint8_t Flag(bool value) { return value ? 1 : 0; }

void WriteFlag(std::ostream& out, bool value) {
    const std::uint8_t byte = Flag(value);
    KQWriteByte(out, &byte);
}

// The readers read nothing once the stream has failed (a value refused as not finite fails
// it part-way through a record); the record's check then drops it, and no read runs on.
bool ReadFlag(std::istream& in) {
    std::uint8_t byte = 0;
    if (in) KQReadByte(in, &byte);
    return byte != 0;
}

void WriteU32(std::ostream& out, std::int32_t value) {
    const std::uint32_t word = static_cast<std::uint32_t>(value);
    KQWriteUInt32(out, &word);
}

std::int32_t ReadU32(std::istream& in) {
    std::uint32_t word = 0;
    if (in) KQReadUInt32(in, &word);
    return static_cast<std::int32_t>(word);
}

std::int32_t ReadI32(std::istream& in) {
    std::int32_t value = 0;
    if (in) KQReadInt32(in, &value);
    return value;
}

// A value that is not a finite number fails the stream, as the XML form refuses it.
void RefuseUnlessFinite(std::istream& in, float value) {
    if (in && !std::isfinite(value)) KQFailStream(in, kReader, "a value is not a finite number");
}

float ReadF32(std::istream& in) {
    float value = 0.0f;
    if (!in) return value;
    KQReadFloat(in, &value);
    RefuseUnlessFinite(in, value);
    return value;
}

KQVector3 ReadVector(std::istream& in) {
    KQVector3 value = SetupOrigin();
    if (!in) return value;
    KQReadVector3(in, &value);
    RefuseUnlessFinite(in, value.x);
    RefuseUnlessFinite(in, value.y);
    RefuseUnlessFinite(in, value.z);
    return value;
}

// Editor ids of the records the setup adds with its checks must be positive.
bool HasEditorId(std::istream& in, std::int32_t id, const char* kind) {
    if (id > 0) return true;
    KQFailStream(in, kReader, kind, " without an editor id");
    return false;
}

}  // namespace

void SetupFileData::Write(std::ostream& out) const {
    WriteU32(out, static_cast<std::int32_t>(mRooms.Size()));
    for (const SetupFileRoomEntry& room : mRooms) {
        WriteU32(out, room.mRoom);
        WriteU32(out, room.mEnvTag);
        WriteFlag(out, room.mCold);
    }

    WriteU32(out, static_cast<std::int32_t>(mSounds.Size()));
    for (const SetupFileSoundEntry& sound : mSounds) {
        WriteU32(out, sound.mVeskId);
        KQString::WriteBinary(out, sound.mFile);
        KQWriteFloat(out, &sound.mVolume);
        KQWriteFloat(out, &sound.mMinPeriod);
        KQWriteFloat(out, &sound.mMaxPeriod);
        KQWriteFloat(out, &sound.mHeight);
        KQWriteInt32(out, &sound.mMaxPlays);
        WriteFlag(out, sound.m3D);
        WriteFlag(out, sound.mPropagationDisabled);
        WriteFlag(out, sound.mGrounded);
        KQWriteFloat(out, &sound.mSpeed);
        KQWriteInt32(out, &sound.mType);
        WriteU32(out, static_cast<std::int32_t>(sound.mPoints.Size()));
        for (const SetupFileSoundPoint& point : sound.mPoints) {
            KQWriteVector3(out, &point.mPosition);
            WriteU32(out, point.mLevel);
        }
    }

    std::uint32_t actions = 0;
    for (const SetupFileWaypointEntry& waypoint : mWaypoints) actions += waypoint.mAction != 0 ? 1 : 0;
    KQWriteUInt32(out, &actions);
    for (const SetupFileWaypointEntry& waypoint : mWaypoints) {
        if (waypoint.mAction == 0) continue;
        WriteU32(out, waypoint.mVeskId);
        KQWriteVector3(out, &waypoint.mPosition);
        WriteU32(out, waypoint.mLevel);
        WriteU32(out, waypoint.mAction);
        KQWriteInt32(out, &waypoint.mTextId);
        if (waypoint.mTextId == -1) KQString::WriteBinary(out, waypoint.mText);
    }

    WriteU32(out, static_cast<std::int32_t>(mZones.Size()));
    for (const SetupFileZoneEntry& zone : mZones) {
        WriteU32(out, zone.mVeskId);
        WriteU32(out, zone.mType);
        KQWriteVector3(out, &zone.mCorner0);
        KQWriteVector3(out, &zone.mCorner1);
        WriteU32(out, static_cast<std::int32_t>(zone.mPolygonPoints.Size()));
        for (const KQVector3& point : zone.mPolygonPoints) KQWriteVector3(out, &point);
        WriteU32(out, zone.mLevel);
        KQWriteFloat(out, &zone.mFacing);
        WriteFlag(out, zone.mInsertion);
        WriteFlag(out, zone.mExtraction);
        KQWriteInt32(out, &zone.mPoint);
        WriteFlag(out, zone.mFirefightSpawn);
        KQWriteInt32(out, &zone.mFirefightPlatoon);
        KQWriteInt32(out, &zone.mBase);
        WriteFlag(out, zone.mCoopBase);
        WriteFlag(out, zone.mAssaultPlatoonSet);
        KQWriteInt32(out, &zone.mAssaultPlatoon);
        WriteFlag(out, zone.mCentralArea);
        WriteFlag(out, zone.mValeIn);
        WriteFlag(out, zone.mValeOut);
        WriteFlag(out, zone.mSound);
        if (zone.mSound) WriteU32(out, zone.mEnvTag);
        WriteFlag(out, zone.mPolygon);
        WriteFlag(out, zone.mBarrage);
    }
}

void SetupFileData::Read(std::istream& in) {
    Clear();
    std::uint32_t count = 0;

    if (!KQReadCount(in, count, kRoomBytes, kReader)) return Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        SetupFileRoomEntry room;
        if (!KQHasBytes(in, kRoomBytes, kReader)) return Clear();
        room.mRoom = ReadU32(in);
        room.mEnvTag = ReadU32(in);
        room.mCold = ReadFlag(in);
        if (!in) return Clear();
        AddRoom(room);
    }

    if (!KQReadCount(in, count, kSoundBytes + kSoundPointBytes, kReader)) return Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        SetupFileSoundEntry sound;
        if (!KQHasBytes(in, 4, kReader)) return Clear();
        sound.mVeskId = ReadU32(in);
        if (!KQReadString(in, sound.mFile, kReader) || !KQHasBytes(in, kSoundBytes - 8, kReader)) return Clear();
        sound.mVolume = ReadF32(in);
        sound.mMinPeriod = ReadF32(in);
        sound.mMaxPeriod = ReadF32(in);
        sound.mHeight = ReadF32(in);
        sound.mMaxPlays = ReadI32(in);
        sound.m3D = ReadFlag(in);
        sound.mPropagationDisabled = ReadFlag(in);
        sound.mGrounded = ReadFlag(in);
        sound.mSpeed = ReadF32(in);
        sound.mType = ReadI32(in);
        std::uint32_t points = 0;
        if (!KQReadCount(in, points, kSoundPointBytes, kReader)) return Clear();
        // A sound always has its position as its first point.
        if (points == 0) {
            KQFailStream(in, kReader, "a sound without points");
            return Clear();
        }
        sound.mPoints.Clear();
        for (std::uint32_t p = 0; p < points; ++p) {
            SetupFileSoundPoint point;
            point.mPosition = ReadVector(in);
            point.mLevel = ReadU32(in);
            if (!in) return Clear();
            sound.mPoints.Add(point);
        }
        if (!HasEditorId(in, sound.mVeskId, "a sound")) return Clear();
        AddSound(sound);
    }

    if (!KQReadCount(in, count, kWaypointBytes, kReader)) return Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        SetupFileWaypointEntry waypoint;
        if (!KQHasBytes(in, kWaypointBytes, kReader)) return Clear();
        waypoint.mVeskId = ReadU32(in);
        waypoint.mPosition = ReadVector(in);
        waypoint.mLevel = ReadU32(in);
        waypoint.mAction = ReadU32(in);
        waypoint.mTextId = ReadI32(in);
        if (waypoint.mTextId == -1 && !KQReadString(in, waypoint.mText, kReader)) return Clear();
        if (!in || !HasEditorId(in, waypoint.mVeskId, "a waypoint")) return Clear();
        AddWaypoint(waypoint);
    }

    if (!KQReadCount(in, count, kZoneBytes, kReader)) return Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        SetupFileZoneEntry zone;
        if (!KQHasBytes(in, 4 + 4 + 12 + 12, kReader)) return Clear();
        zone.mVeskId = ReadU32(in);
        zone.mType = ReadU32(in);
        zone.mCorner0 = ReadVector(in);
        zone.mCorner1 = ReadVector(in);
        std::uint32_t points = 0;
        if (!KQReadCount(in, points, kZonePointBytes, kReader)) return Clear();
        for (std::uint32_t p = 0; p < points; ++p) zone.mPolygonPoints.Add(ReadVector(in));
        if (!KQHasBytes(in, kZoneBytes - 36, kReader)) return Clear();
        zone.mLevel = ReadU32(in);
        zone.mFacing = ReadF32(in);
        zone.mInsertion = ReadFlag(in);
        zone.mExtraction = ReadFlag(in);
        zone.mPoint = ReadI32(in);
        zone.mFirefightSpawn = ReadFlag(in);
        zone.mFirefightPlatoon = ReadI32(in);
        zone.mBase = ReadI32(in);
        zone.mCoopBase = ReadFlag(in);
        zone.mAssaultPlatoonSet = ReadFlag(in);
        zone.mAssaultPlatoon = ReadI32(in);
        zone.mCentralArea = ReadFlag(in);
        zone.mValeIn = ReadFlag(in);
        zone.mValeOut = ReadFlag(in);
        zone.mSound = ReadFlag(in);
        if (zone.mSound) {
            if (!KQHasBytes(in, 4 + 2, kReader)) return Clear();
            zone.mEnvTag = ReadU32(in);
        }
        zone.mPolygon = ReadFlag(in);
        zone.mBarrage = ReadFlag(in);
        if (!in || !HasEditorId(in, zone.mVeskId, "a zone")) return Clear();
        AddZone(zone);
    }
}

std::uint32_t SetupFileData::GetStreamSize() const {
    KQFieldSizer size;
    size.UInt();  // the rooms' count
    for (std::uint32_t i = 0; i < mRooms.Size(); ++i) {
        size.UInt();  // the room
        size.UInt();  // the environment tag
        size.Flag();  // cold
    }
    size.UInt();  // the sounds' count
    for (const SetupFileSoundEntry& sound : mSounds) {
        size.UInt();  // the editor id
        size.Text(sound.mFile);
        for (int i = 0; i < 4; ++i) size.Float();  // volume, the two periods, height
        size.Int();  // the most plays
        for (int i = 0; i < 3; ++i) size.Flag();  // 3D, propagation disabled, grounded
        size.Float();  // speed
        size.Int();    // type
        size.UInt();   // the points' count
        for (std::uint32_t i = 0; i < sound.mPoints.Size(); ++i) {
            size.Vector();
            size.UInt();  // the level
        }
    }
    size.UInt();  // the count of waypoints with an action
    for (const SetupFileWaypointEntry& waypoint : mWaypoints) {
        if (waypoint.mAction == 0) continue;
        size.UInt();  // the editor id
        size.Vector();
        size.UInt();  // the level
        size.UInt();  // the action
        size.Int();   // the text id
        if (waypoint.mTextId == -1) size.Text(waypoint.mText);
    }
    size.UInt();  // the zones' count
    for (const SetupFileZoneEntry& zone : mZones) {
        size.UInt();  // the editor id
        size.UInt();  // the type
        size.Vector();
        size.Vector();
        size.UInt();  // the polygon points' count
        for (std::uint32_t i = 0; i < zone.mPolygonPoints.Size(); ++i) size.Vector();
        size.UInt();   // the level
        size.Float();  // the facing
        size.Flag();   // insertion
        size.Flag();   // extraction
        size.Int();    // the point
        size.Flag();   // a firefight spawn
        size.Int();    // its platoon
        size.Int();    // the base
        size.Flag();   // a co-op base
        size.Flag();   // the assault platoon is set
        size.Int();    // the assault platoon
        for (int i = 0; i < 4; ++i) size.Flag();  // central area, vale in, vale out, sound
        if (zone.mSound) size.UInt();             // the environment tag
        size.Flag();                              // a polygon
        size.Flag();                              // a barrage
    }
    return size.Bytes();
}
