/*
 * Moves a point along a two-phase path of constant acceleration and then equal braking. Start or
 * Retarget fixes the acceleration, and Update evaluates the path from the stored start values, so
 * errors don't build up from call to call.
 */
#include "scene/motion/KQEasedMove.h"

#include <cmath>

namespace {

// Moves this short are made at once.
constexpr float kShortestMove = 0.001f;

}  // namespace

void KQEasedMove::Start(const KQVector3& from, const KQVector3& to, float duration, float startTime) {
    mStart = from;
    mEnd = to;
    mStartVelocity.Zero();
    mVelocity.Zero();
    mStartTime = startTime;
    mDuration = duration;
    // Keeps the division by h * h below away from zero.
    if (duration <= kShortestMove) {
        mAcceleration.Zero();
        mPosition = to;
        return;
    }
    const float h = duration * 0.5f;
    // Each half covers a * h * h / 2. For 8 units in 4 seconds, h is 2 and a is 2: 4 units by half
    // time at speed 4, then 4 more while braking to rest.
    mAcceleration = (to - from) / (h * h);
    mPosition = from;
}

void KQEasedMove::Retarget(const KQVector3& to, float duration, float startTime) {
    mStart = mPosition;
    mEnd = to;
    mStartVelocity = mVelocity;
    mStartTime = startTime;
    mDuration = duration;
    if (duration <= kShortestMove) {
        mAcceleration.Zero();
        return;
    }
    const float h = duration * 0.5f;
    // The starting velocity alone covers 2h times itself, so only the rest needs acceleration.
    // With 8 units to go, velocity 1 and 4 seconds, a is (8 - 4) / 4 = 1.
    mAcceleration = ((to - mStart) - mStartVelocity * (2.0f * h)) / (h * h);
}

void KQEasedMove::Update(float time) {
    const float t = time - mStartTime;
    if (t >= mDuration) {
        mPosition = mEnd;
        mVelocity.Zero();
        return;
    }
    const float h = mDuration * 0.5f;
    const KQVector3& w0 = mStartVelocity;
    const KQVector3& a = mAcceleration;
    KQVector3 offset;
    if (t < h) {
        offset = w0 * t + a * (0.5f * t * t);
        mVelocity = w0 + a * t;
    } else {
        // Braking starts from the peak velocity and the distance of the first half, so position
        // and velocity don't jump at t = h.
        const float u = t - h;
        const KQVector3 peak = w0 + a * h;
        offset = w0 * h + a * (0.5f * h * h) + peak * u - a * (0.5f * u * u);
        mVelocity = peak - a * u;
    }
    mPosition = mStart + offset;
}

float ApproachAngle(float current, float target, float rate, float timeStep) {
    // Both angles must lie between -pi and pi, where the half-angle tangent rises steadily and
    // comparing tangents orders the angles.
    const float ta = std::tan(current * 0.5f), tb = std::tan(target * 0.5f);
    const float step = rate * timeStep;
    // Within one step the target itself comes back (2 atan(tan(b / 2)) may differ from b
    // in its last bit).
    if (current > target) {
        const float g = ta - step;
        return g <= tb ? target : 2.0f * std::atan(g);
    }
    const float g = ta + step;
    return g >= tb ? target : 2.0f * std::atan(g);
}
