/*
 * Tests a circle moving in plan against an upright cylinder, and reads and writes the cylinder's
 * stored floats. The test narrows step by step: the outer circle, then the sum of the two radii,
 * then the sweep of a long move, and last the optional push. The target is also the result, so its
 * distance is taken again after the sweep has moved it.
 */
#include "world/navmesh/KQCollisionCylinder.h"

#include <cmath>

#include "core/debug/KQDebugger.h"
#include "core/math/KQGeometry2.h"
#include "core/streams/KQStreamIO.h"

bool KQCollisionCylinder::Collide2D(const KQVector2& from, KQVector2& to, float radius, bool pushOut,
                                    bool* touchesOuter) const {
    const KQVector2 centre(mPosition.x, mPosition.y);
    bool outer = false;
    float distanceSquared = to.DistanceSquared(centre);
    if (mOuterRadius != 0.0f) {
        const float reach = mOuterRadius + radius;
        if (distanceSquared > reach * reach) {
            if (touchesOuter) *touchesOuter = false;
            return false;
        }
        outer = true;
    }
    if (touchesOuter) *touchesOuter = outer;
    const float combined = mRadius + radius;
    if (distanceSquared > combined * combined) return false;
    if (from.DistanceSquared(to) > mRadius * mRadius) {
        // A long move: stop where the circles first meet. The target lies inside the
        // combined circle, so the exit lies at or beyond the end of the move; the move
        // misses only when the whole contact lies behind its start.
        float t0 = 0.0f, t1 = 0.0f;
        if (!KQGeometry2::SweepCircleAgainstCircle(mRadius, centre, radius, from, to, t0, t1) || t1 < 0.0f ||
            t0 > 1.0f) {
            return false;
        }
        if (t0 > 0.0f) to = from + (to - from) * t0;
        distanceSquared = to.DistanceSquared(centre);
    }
    if (!pushOut) return true;
    KQVector2 direction = to - centre;
    if (direction.IsZero()) {
        KQChannelText(0, "KQCollisionCylinder: Both cylinders are in the same XY spot.\n");
        // A zero vector cannot be normalized, so the push goes along +y by the full sum of the
        // radii.
        direction = KQVector2(0.0f, 1.0f);
    } else {
        direction.Normalize();
    }
    const float distance = std::sqrt(distanceSquared);
    // With radii 0.5 and 0.35 and the target 0.6 from the axis, the push is 0.85 - 0.6 + 0.005 =
    // 0.255, which leaves it at 0.855.
    to = to + direction * (combined - distance + 0.005f);
    return true;
}

void KQCollisionCylinder::Read(std::istream& in) {
    // The order must match Write; the six floats make up kStreamSize.
    KQReadVector3(in, &mPosition);
    KQReadFloat(in, &mRadius);
    KQReadFloat(in, &mOuterRadius);
    KQReadFloat(in, &mHeight);
}

void KQCollisionCylinder::Write(std::ostream& out) const {
    KQWriteVector3(out, &mPosition);
    KQWriteFloat(out, &mRadius);
    KQWriteFloat(out, &mOuterRadius);
    KQWriteFloat(out, &mHeight);
}
