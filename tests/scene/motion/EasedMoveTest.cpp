/*
 * Checks a timed move that speeds up over its first half and brakes over its second, and a helper
 * that steps an angle towards a target. Start and Retarget take the target, a duration and the
 * current time; Update takes an absolute time rather than a step and refreshes the public position
 * and velocity that the tests read.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/motion/KQEasedMove.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

TEST(EasedMoveTest, FromRestAcceleratesThenBrakes) {
    KQEasedMove move;
    // Along x, half the way (4) is covered in 1 second from rest, so the acceleration is 8 and the
    // peak velocity 8. After 0.5 s that gives 8 * 0.25 / 2 = 1 and a velocity of 4, as in the
    // table.
    move.Start(KQVector3(0, 0, 0), KQVector3(8, 0, 4), 2.0f, 10.0f);
    mathtest::ExpectNear(move.mPosition, 0, 0, 0, 0);

    const struct {
        float time;
        KQVector3 position, velocity;
        const char* what;
    } steps[] = {
        {10.0f, KQVector3(0, 0, 0), KQVector3(0, 0, 0), "the start"},
        {10.5f, KQVector3(1, 0, 0.5f), KQVector3(4, 0, 2), "a quarter"},
        {11.0f, KQVector3(4, 0, 2), KQVector3(8, 0, 4), "the midpoint at peak velocity"},
        {11.5f, KQVector3(7, 0, 3.5f), KQVector3(4, 0, 2), "three quarters"},
        {12.0f, KQVector3(8, 0, 4), KQVector3(0, 0, 0), "the end"},
        {20.0f, KQVector3(8, 0, 4), KQVector3(0, 0, 0), "long after"},
    };
    for (const auto& s : steps) {
        move.Update(s.time);
        mathtest::ExpectNear(move.mPosition, s.position.x, s.position.y, s.position.z, 1e-4);
        mathtest::ExpectNear(move.mVelocity, s.velocity.x, s.velocity.y, s.velocity.z, 1e-4);
    }
}

TEST(EasedMoveTest, ShortMovesArriveAtOnce) {
    for (float duration : {0.001f, 0.0f, -1.0f}) {
        KQEasedMove move;
        // No Update follows: for these durations Start itself puts the point at the target.
        move.Start(KQVector3(1, 2, 3), KQVector3(4, 5, 6), duration, 0.0f);
        mathtest::ExpectNear(move.mPosition, 4, 5, 6, 0);
        mathtest::ExpectNear(move.mVelocity, 0, 0, 0, 0);
        mathtest::ExpectNear(move.mAcceleration, 0, 0, 0, 0);
    }
}

TEST(EasedMoveTest, RetargetKeepsTheVelocityAndArrivesOnTime) {
    KQEasedMove move;
    move.Start(KQVector3(0, 0, 0), KQVector3(10, 0, 0), 2.0f, 0.0f);
    // The acceleration is 10 here, so the point is at x = 1.25 with velocity 5 when it is
    // re-aimed.
    move.Update(0.5f);
    const KQVector3 position = move.mPosition, velocity = move.mVelocity;

    // Three seconds counted from 0.5 end at 3.5.
    move.Retarget(KQVector3(0, 6, 0), 3.0f, 0.5f);
    // No jump: at the moment of re-aiming the point is where it was, moving as it was.
    move.Update(0.5f);
    mathtest::ExpectNear(move.mPosition, position.x, position.y, position.z, 1e-5);
    mathtest::ExpectNear(move.mVelocity, velocity.x, velocity.y, velocity.z, 1e-5);
    // Just before the end it is at the new target, arriving with its starting velocity.
    move.Update(3.4999f);
    mathtest::ExpectNear(move.mPosition, 0, 6, 0, 1e-2);
    mathtest::ExpectNear(move.mVelocity, velocity.x, velocity.y, velocity.z, 1e-2);
    move.Update(3.5f);
    // Exact from the end time on: the velocity drops to zero although it was about 5 just before.
    mathtest::ExpectNear(move.mPosition, 0, 6, 0, 0);
    mathtest::ExpectNear(move.mVelocity, 0, 0, 0, 0);

    // A re-aim with no time keeps the position until the time is up.
    move.Retarget(KQVector3(1, 1, 1), 0.0f, 4.0f);
    // Unlike Start with no duration, Retarget does not jump; the next Update does.
    mathtest::ExpectNear(move.mPosition, 0, 6, 0, 0);
    move.Update(4.0f);
    mathtest::ExpectNear(move.mPosition, 1, 1, 1, 0);
}

// The step is added to the tangent of the half angle, not to the angle. From 0.5, tan(0.25) is
// about 0.255; adding 0.1 * 1 gives 0.355, an angle of about 0.68. In the first row the tangents
// differ by about 0.14, less than the step of 1, so the target is returned.
TEST(EasedMoveTest, ApproachAngle) {
    const struct {
        float current, target, rate, step, expected;
        const char* what;
    } cases[] = {
        {1.0f, 1.2f, 1.0f, 1.0f, 1.2f, "within one step: the target exactly"},
        {1.2f, 1.0f, 1.0f, 1.0f, 1.0f, "within one step, narrowing"},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, "already there"},
        {0.5f, 2.5f, 0.1f, 1.0f, 2.0f * std::atan(std::tan(0.25f) + 0.1f), "widening by one step"},
        {2.5f, 0.5f, 0.1f, 0.5f, 2.0f * std::atan(std::tan(1.25f) - 0.05f), "narrowing by one step"},
    };
    for (const auto& k : cases) EXPECT_FLOAT_EQ(ApproachAngle(k.current, k.target, k.rate, k.step), k.expected) << k.what;
}

}  // namespace
