// Named points of a mission setup and what hangs on them: reference points, train cars
// (each with a copy of its reference point), respawn cameras (with a copy of their zone),
// supply points, and barrages (with a copy of their zone). The first four keep their name
// in a field of their own, which lookups by name compare; their base name stays empty.
// Copies are whole: changing the setup's zone or point later does not change the copy.
#pragma once

#include <cstdint>

#include "data/mission/SetupFileZoneEntry.h"
#include "data/mission/SetupObjectEntry.h"

class SetupFileReferencePointEntry : public SetupEntryOf<SetupFileReferencePointEntry> {
public:
    KQString mName;
    bool mPositionValid = false;
    KQVector3 mPosition = SetupOrigin();
};

class SetupFileRespawnCameraEntry : public SetupEntryOf<SetupFileRespawnCameraEntry> {
public:
    KQString mName;
    bool mPositionValid = false;
    KQVector3 mPosition = SetupOrigin();
    float mFacing = 0.0f;
    SetupFileZoneEntry mZone;  // editor id 0 when none was associated
};

class SetupFileSupplyPointEntry : public SetupEntryOf<SetupFileSupplyPointEntry> {
public:
    KQString mName;
    bool mPositionValid = false;
    KQVector3 mPosition = SetupOrigin();
    float mFacing = 0.0f;
    std::int32_t mRefills = 2;
    KQString mModelFile;
};

class SetupFileTrainCarEntry : public SetupEntryOf<SetupFileTrainCarEntry> {
public:
    KQString mName;
    KQString mNextCarName;
    bool mEngine = false;
    bool mPositionValid = false;
    KQVector3 mPosition = SetupOrigin();
    float mSpeed = 0.0f;
    SetupFileReferencePointEntry mPoint;  // editor id 0 when none was associated
};

// An artillery or air barrage; it uses the base name.
class BarrageEntry : public SetupEntryOf<BarrageEntry> {
public:
    SetupFileZoneEntry mZone;  // editor id 0 when none was associated
    std::int32_t mType = 0;
    std::int32_t mIntensity = 0;
    std::int32_t mBatteryLocation = 0;
    float mAirburstPercentage = 0.2f;
    std::int32_t mTubeCount = 4;
    KQVector3 mPosition = SetupOrigin();
    bool mSquadProximityTriggered = false;
    bool mEnemyProximityTriggered = false;
    float mProximityThreshold = -1.0f;
    bool mNoLaunchEffects = false;
    bool mNotHarmAvatar = false;
    bool mNotHarmSquad = false;
};
