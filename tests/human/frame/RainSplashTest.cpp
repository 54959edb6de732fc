// Where rain runs off a soldier: only a rain point whose X axis faces the sky, carried into
// the world by the body's pose; none when the body has no rain points or none faces up.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/KQRandom.h"
#include "human/frame/RainSplash.h"
#include "human/motion/RecordingMotionManager.h"

namespace {

using Pose = RecordingMotionManager::Pose;

// A point whose X axis turns up (about y by -90 degrees) or stays level.
Pose Point(float x, float y, float z, bool up) {
    Pose pose;
    pose.position = KQVector3(x, y, z);
    if (up) pose.rotation = KQQuat(KQVector3(0.0f, 1.0f, 0.0f), -1.5707964f);
    return pose;
}

TEST(RainSplashTest, OnlyAPointFacingTheSkyThrowsTheSplash) {
    gRandom.Seed(73);
    RecordingMotionManager motion;
    RainSplashPoint splash;
    EXPECT_FALSE(ChooseRainSplashPoint(motion, KQQuat(), KQVector3(), splash)) << "no rain points";

    motion.rainPoints = {Point(0.1f, 0.0f, 1.8f, false), Point(0.0f, 0.2f, 1.4f, false)};
    EXPECT_FALSE(ChooseRainSplashPoint(motion, KQQuat(), KQVector3(), splash)) << "none faces up";

    // The one point that faces up, on a soldier at (10, 20, 0) turned a quarter left.
    motion.rainPoints.push_back(Point(0.0f, -0.2f, 1.4f, true));
    const KQQuat left(KQVector3(0.0f, 0.0f, 1.0f), 1.5707964f);
    int found = 0;
    for (int draw = 0; draw < 20; ++draw) {
        if (!ChooseRainSplashPoint(motion, left, KQVector3(10.0f, 20.0f, 0.0f), splash)) continue;
        ++found;
        EXPECT_NEAR(splash.position.x, 10.2f, 1e-4f);
        EXPECT_NEAR(splash.position.y, 20.0f, 1e-4f);
        EXPECT_NEAR(splash.position.z, 1.4f, 1e-4f);
        EXPECT_NEAR(splash.direction.z, 1.0f, 1e-4f);
    }
    EXPECT_GT(found, 15) << "ten draws of three points nearly always find it";

    // A soldier lying on his back: the same point faces level, and nothing splashes.
    const KQQuat onBack(KQVector3(0.0f, 1.0f, 0.0f), 1.5707964f);
    for (int draw = 0; draw < 5; ++draw) EXPECT_FALSE(ChooseRainSplashPoint(motion, onBack, KQVector3(), splash));
}

}  // namespace
