// RainSplash: where rain runs off a soldier's body: one of the body's rain points (the
// character's helper points named for the rain) whose X axis faces the sky.
#pragma once

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

class IMotionManager;

struct RainSplashPoint {
    KQVector3 position{0.0f, 0.0f, 0.0f};
    KQVector3 direction{1.0f, 0.0f, 0.0f};
};

// Up to 10 rain points drawn at random; the first whose X axis, in the world of the body's
// pose (rotation, position), points upward gives the splash's world position and its
// direction. False when the body has no rain points or none drawn faces up.
bool ChooseRainSplashPoint(const IMotionManager& motion, const KQQuat& rotation, const KQVector3& position,
                           RainSplashPoint& out);
