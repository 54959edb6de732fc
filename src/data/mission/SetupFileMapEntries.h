// The placed map content of a mission setup that is neither unit nor zone: room
// settings, map objects, world effects, stations, editor notes, ambient sounds (of the
// sound file) and helicopter grid points (of the vehicle-grid file). File names hold the
// file's base name (no directory, no extension).
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "data/mission/SetupObjectEntry.h"
#include "data/mission/SetupFileZoneEntry.h"

// Per-room settings, keyed by the room number (the editor id is not written).
class SetupFileRoomEntry : public SetupEntryOf<SetupFileRoomEntry> {
public:
    std::int32_t mRoom = 0;
    std::int32_t mEnvTag = kSetupDefaultEnvTag;
    bool mCold = false;
};

class SetupFileObjectEntry : public SetupEntryOf<SetupFileObjectEntry> {
public:
    KQString mFile;
    KQVector3 mPosition = SetupOrigin();
    std::int32_t mLevel = 0;
    float mFacing = 0.0f;
};

class SetupFileEffectEntry : public SetupEntryOf<SetupFileEffectEntry> {
public:
    KQString mFile;
    KQVector3 mPosition = SetupOrigin();
    std::int32_t mLevel = 0;
    float mFacing = 0.0f;
    float mHeight = 0.01f;  // above the ground, for grounded effects
    float mDuration = 0.0f;
    float mDelay = 0.0f;
    float mScale = 1.0f;
    float mFadeInKey = 0.0f;
    float mFadeOutKey = 1.0f;
    std::int32_t mRoom = 0;
    bool mStartup = false;
    bool mGrounded = false;
    std::int32_t mSet = -1;  // -1 = none
};

// A box between two corners; its script id and name are carried by no file.
class SetupFileStationEntry : public SetupEntryOf<SetupFileStationEntry> {
public:
    KQVector3 mCorner0 = SetupOrigin();
    KQVector3 mCorner1 = SetupOrigin();
    std::int32_t mLevel = 0;
    bool mInterior = false;
    std::int32_t mPriority = 1;
    std::int32_t mPlatoon = 0;
};

// An editor note; only the editor part of a mission carries it.
class SetupFileNoteEntry : public SetupEntryOf<SetupFileNoteEntry> {
public:
    KQString mText;
    bool mPositionValid = false;
    KQVector3 mPosition = SetupOrigin();
    std::int32_t mLevel = 0;
};

struct SetupFileSoundPoint {
    KQVector3 mPosition = SetupOrigin();
    std::int32_t mLevel = 0;
};

// A placed ambient sound. Its point list is never empty: a new sound has one point at
// the origin on level 0, and the first point is the sound's position.
class SetupFileSoundEntry : public SetupEntryOf<SetupFileSoundEntry> {
public:
    SetupFileSoundEntry() { mPoints.Add(SetupFileSoundPoint()); }

    // The first point's position and level (assert that there is one).
    const KQVector3& GetPosition() const;
    void SetPosition(const KQVector3& position);
    std::int32_t GetLevel() const;
    void SetLevel(std::int32_t level);

    KQString mFile;
    float mVolume = 1.0f;
    float mMinPeriod = 0.0f;
    float mMaxPeriod = 0.0f;
    float mHeight = 0.01f;
    float mSpeed = 1.0f;
    std::int32_t mMaxPlays = -1;
    bool mPropagationDisabled = false;
    bool m3D = true;
    bool mGrounded = false;
    std::int32_t mType = 0;
    KQArray<SetupFileSoundPoint> mPoints{2};
};

// A node of the helicopter grid. It keeps its name in a field of its own (the base
// name stays empty); its connections are indices into the setup's grid point array.
class SetupFileHeliGridPointEntry : public SetupEntryOf<SetupFileHeliGridPointEntry> {
public:
    KQString mName;
    bool mPositionValid = false;
    KQVector3 mPosition = SetupOrigin();
    KQArray<std::int32_t> mConnectedPoints{2};
    float mSpeed = -1.0f;
    std::int32_t mNavSet = -1;
};
