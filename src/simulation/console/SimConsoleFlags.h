// SimConsoleFlags: what the simulation's console commands switch for the rest of the
// simulation: the debug displays, the mark that "mark" sets and "dist" and "teleport" read,
// and the console variable "useSunBlock" that the sun-block query reads.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

struct SimConsoleFlags {
    bool mShowHumanCounts = false;
    std::int32_t mPeakHumans = 0;
    std::int32_t mPeakActiveHumans = 0;
    bool mShowCollisionCylinders = false;
    bool mShowFakeGrenades = false;
    KQVector3 mMark{0.0f, 0.0f, 0.0f};
};

SimConsoleFlags& SimConsole();

// "useSunBlock" (true at start).
extern bool gUseSunBlock;
