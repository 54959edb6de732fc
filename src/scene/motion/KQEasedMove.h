// KQEasedMove: carries a point to a target in a given time, accelerating evenly over the
// first half and braking over the second; re-aiming keeps the current velocity. The
// caller reads mPosition and mVelocity. ApproachAngle eases a field of view.
#pragma once

#include "core/math/KQVector.h"

class KQEasedMove {
public:
    KQVector3 mStart;          // position at the start of the current move
    KQVector3 mEnd;            // target
    KQVector3 mStartVelocity;  // velocity at the start of the current move
    float mDuration;           // seconds
    KQVector3 mAcceleration;   // of the first half; the second half brakes by as much
    KQVector3 mVelocity;
    float mStartTime;  // seconds on the caller's clock
    KQVector3 mPosition;

    // A move from rest; a duration of 0.001 s or less puts the point at the target at once.
    void Start(const KQVector3& from, const KQVector3& to, float duration, float startTime);
    // A new move from the current position and velocity; the target is reached in the
    // duration (with the starting velocity, dropped to zero when the time is up).
    void Retarget(const KQVector3& to, float duration, float startTime);
    // Position and velocity at the given time; at or after the end, the target at rest.
    void Update(float time);
};

// The angle (radians) moved from current toward target by at most rate * timeStep,
// measured on the tangent of the half angle; it never passes the target.
float ApproachAngle(float current, float target, float rate, float timeStep);
