// BarrageKindInfo: the fixed parameters of the ten kinds of barrage ordnance (mortars,
// artillery, bombs, rockets), indexed by the kind number of a mission's barrage entry.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kNumBarrageKinds = 10;

struct BarrageKindInfo {
    float mBatteryDistances[3];  // metres from the zone's centre, one chosen at random
    float mShotIntervals[3];     // seconds between a tube's rounds, by intensity 0, 1, 2
    float mStartSpacings[3];     // seconds between the tubes' first rounds, by intensity
    const char* mProjectileFile; // the rounds' projectile file
    float mShellSpeed;           // metres a second
    float mLaunchShownChance;    // of a launch effect at the battery
    bool mDropsFromAbove;        // rounds fall on the aim point rather than fly in
    float mAirburstHeights[2];   // the airburst height is drawn between these, in this order
};

// The table; null for a kind number outside 0-9.
const BarrageKindInfo* GetBarrageKind(std::int32_t kind);
