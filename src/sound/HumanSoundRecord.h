// HumanSoundRecord: what a soldier's audio controller hears of his frame (stance, life,
// movement, the footfall and reload tags, the ground under him, what his motion is doing),
// built by the soldier each frame and handed to the controller.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

struct HumanSoundRecord {
    std::int32_t stance = 0;
    bool bleeding = false;
    bool dead = false;
    KQVector3 location{0.0f, 0.0f, 0.0f};
    bool rootFlag80000 = false;
    // 3 slow, 2 fast, else 1.
    std::int32_t speedClass = 0;
    bool clambering = false;
    bool rootFlag40000 = false;
    // Over a clamber: 2 high, 1 medium, 0 a step; -1 none.
    std::int32_t clamberClass = -1;
    bool leftFootDown = false;
    bool rightFootDown = false;
    bool inFoliage = false;
    std::int32_t groundSurface = 0;
    // The ground cover's height and density at the location: 3 above 0.66, 2 above 0.33,
    // 1 above 0, else 0.
    std::int32_t groundCoverHeightClass = 0;
    std::int32_t groundCoverDensityClass = 0;
    bool stanceRestricted = false;
    bool changingStance = false;
    bool rootFlag10000 = false;
    bool dismounting = false;
    bool changingInventory = false;
    bool itemChangeDone = false;
    bool reloading = false;
    bool reloadTag = false;
    bool incapacitatedAndStill = false;
    // Once the throw has left the hand: 1 full, 0 lob; -1 before.
    std::int32_t throwStrength = -1;
};
