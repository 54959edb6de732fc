// HumanRespawnInfo: the request to bring one soldier back, filled by the enemy respawn and
// by the simulation manager, and turned by the manager's respawn into the soldier's
// creation record: its unit, allegiance, stance, place and facing.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class SimHuman;

struct HumanRespawnInfo {
    SimHuman* mHuman = nullptr;  // not owned
    std::int32_t mCompanyID = -1;
    std::int32_t mPlatoonID = -1;
    std::int32_t mFireTeamID = -1;
    std::int32_t mMemberIndex = -1;
    // The company's allegiance: 0 allied, 1 neutral, 2 an enemy.
    std::uint32_t mAllegiance = 1;
    std::uint32_t mStance = 0;
    KQVector3 mStartPosition{0.0f, 0.0f, 0.0f};
    float mFacing = 0.0f;  // radians
    bool mPlatoonLeader = false;
};
