/*
 * Applies wind, gravity, anti-gravity or a world collision to one moving point for one step. Wind
 * and gravity change only the velocity and return false, leaving the caller to move the point, as
 * KQParticleSystem::Move does. The collision force instead works on the path from the previous to
 * the current position, so the point must have moved first, and it rewrites both position and
 * velocity. Each Read takes the fields in the order its Write puts them, so the two must change
 * together.
 */
#include "scene/particles/KQForce.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQQuat.h"
#include "core/math/KQRandom.h"
#include "core/streams/KQStreamIO.h"
#include "scene/particles/KQGravityForce.h"
#include "scene/particles/KQSimCollisionForce.h"
#include "scene/particles/KQWindForce.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
// How far above the surface a bounced point is put back.
constexpr float kLiftOffSurface = 0.01f;

// A uniform draw in [0, 1): the generator's 30-bit value over 2^30, kept below 1 where the
// float rounds up.
float UnitDraw() {
    const float value = static_cast<float>(gEffectsRandom.Next()) * (1.0f / 1073741824.0f);
    return value < 1.0f ? value : 0.99999994f;
}

}  // namespace

// --- Wind

bool KQWindForce::Apply(const KQVector3&, KQVector3&, KQVector3& velocity, float factor, float& stepTime, float,
                        float scale) {
    // The push goes against mDirection. Move passes 6 / lifetime as the factor, so short-lived
    // particles are pushed harder: lifetime 3 gives 2, and strength 0.5 over a step of 0.1 at
    // scale 1 changes the speed by 0.1.
    velocity -= mDirection * (mStrength * stepTime * factor * scale);
    return false;
}

bool KQWindForce::Read(std::istream& in) {
    KQReadFloat(in, &mStrength);
    KQReadVector3(in, &mDirection);
    // A stream failure stays set, so one check at the end covers both reads.
    return static_cast<bool>(in);
}

bool KQWindForce::Write(std::ostream& out) const {
    KQWriteFloat(out, &mStrength);
    KQWriteVector3(out, &mDirection);
    return static_cast<bool>(out);
}

// --- Gravity and anti-gravity

void KQGravityForce::ApplyField(const KQVector3& position, KQVector3& velocity, float stepTime, float scale) const {
    KQVector3 direction = mDirection;
    float distance = 0.0f;
    switch (mMode) {
        case kMode_Direction:
            // Signed and measured from the origin, not from mCenter. With falloff 0.5, a distance
            // of 2 weakens the field to about 0.37, while -2 strengthens it to about 2.72.
            distance = mDirection.Dot(position);
            break;
        case kMode_Center: {
            // Points outwards, so a positive strength drives the point away from the centre and a
            // negative one draws it in.
            direction = position - mCenter;
            distance = std::sqrt(direction.LengthSquared());
            // At the centre the field has no direction: the point keeps its velocity.
            if (!(distance > 0.0f)) return;
            direction *= 1.0f / distance;
            break;
        }
        default:
            // Read stores the mode unchecked, so an unknown value first shows up here; the
            // velocity is then left as it was.
            KQASSERT(false && "unknown gravity mode");
            return;
    }
    const float falloff = mFalloff != 0.0f ? std::exp(-mFalloff * distance) : 1.0f;
    velocity += direction * (falloff * mStrength * stepTime * scale);
}

bool KQGravityForce::Apply(const KQVector3&, KQVector3& position, KQVector3& velocity, float, float& stepTime, float,
                           float scale) {
    ApplyField(position, velocity, stepTime, scale);
    return false;
}

void KQGravityForce::Transform(const KQTransform& transform) {
    mCenter = transform.TransformPoint(mCenter);
    mDirection = transform.Rotate(mDirection);
}

bool KQGravityForce::Read(std::istream& in) {
    KQReadInt32(in, &mMode);
    KQReadFloat(in, &mStrength);
    KQReadFloat(in, &mFalloff);
    KQReadVector3(in, &mCenter);
    KQReadVector3(in, &mDirection);
    return static_cast<bool>(in);
}

bool KQGravityForce::Write(std::ostream& out) const {
    KQWriteInt32(out, &mMode);
    KQWriteFloat(out, &mStrength);
    KQWriteFloat(out, &mFalloff);
    KQWriteVector3(out, &mCenter);
    KQWriteVector3(out, &mDirection);
    return static_cast<bool>(out);
}

bool KQAntiGravityForce::Apply(const KQVector3&, KQVector3& position, KQVector3& velocity, float, float& stepTime,
                               float, float) {
    ApplyField(position, velocity, stepTime, 1.0f);
    return false;
}

// --- Collision with the world

bool KQSimCollisionForce::Apply(const KQVector3& previous, KQVector3& position, KQVector3& velocity, float, float&,
                                float, float scale) {
    KQASSERT(sCollision && "KQSimCollisionForce: no collision callback installed");
    if (!sCollision) return false;
    KQVector3 impact(0.0f, 0.0f, 0.0f);
    KQVector3 normal(0.0f, 0.0f, 1.0f);
    float distance = 0.0f;
    if (!sCollision(previous, position, impact, normal, distance)) return true;

    // Lifted along the normal so that the next step's path starts clear of the surface.
    position = impact + normal * kLiftOffSurface;
    // Scale 1 mirrors the velocity and 0.5 only removes its part along the normal: (3, 0, -4) on a
    // floor with normal (0, 0, 1) becomes (3, 0, 4) or (3, 0, 0).
    KQVector3 bounced = velocity - normal * (2.0f * scale * normal.Dot(velocity));
    const float speed = std::sqrt(bounced.LengthSquared());
    if (mSpread != 0.0f && speed > 0.0f) {
        KQQuat toBounce;
        toBounce.FromTwoVectors(KQVector3(0.0f, 0.0f, 1.0f), bounced);
        // r is an offset at distance 1 along the bounce, so mSpread is the tangent of the widest
        // deflection: 1 keeps it below 45 degrees.
        const float r = UnitDraw() * mSpread;
        const float a = UnitDraw() * kTwoPi;
        KQVector3 d(std::cos(a) * r, std::sin(a) * r, 1.0f);
        // Back to unit length, so the scatter changes the direction but not the speed.
        d *= 1.0f / std::sqrt(d.LengthSquared());
        bounced = toBounce.Rotate(d) * speed;
    }
    velocity = bounced * mDamping;
    KQASSERT((speed == 0.0f || velocity.LengthSquared() < bounced.LengthSquared()) &&
             "KQSimCollisionForce: damping must be below 1");
    return true;
}

bool KQSimCollisionForce::Read(std::istream& in) {
    KQReadFloat(in, &mSpread);
    KQReadFloat(in, &mDamping);
    // Checked before the callback so that sRead is not run on a failed stream. It has to take
    // exactly what sWrite put out, or whatever follows is read out of step.
    if (!in) return false;
    return sRead ? sRead(in, mAppData) : true;
}

bool KQSimCollisionForce::Write(std::ostream& out) const {
    KQWriteFloat(out, &mSpread);
    KQWriteFloat(out, &mDamping);
    if (!out) return false;
    return sWrite ? sWrite(out, mAppData) : true;
}
