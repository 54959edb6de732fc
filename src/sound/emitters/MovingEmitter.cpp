/*
 * Moves a playing sound along a straight line at constant speed. A launch sets direction, speed
 * and starting point, and Update advances the position before the base update, which thus sees the
 * new position in the same frame.
 */
#include "sound/emitters/MovingEmitter.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"

namespace {

// Applies to the squared length, so lengths of roughly 0.9995 to 1.0005 pass.
constexpr float kUnitTolerance = 0.001f;

}  // namespace

MovingEmitter::MovingEmitter() { Reset(); }

void MovingEmitter::Reset() {
    mSpeed = 0.0f;
    Emitter::Reset();
}

void MovingEmitter::Launch(const KQVector3& origin, const KQVector3& direction, KQRandom& random) {
    LaunchAtSpeed(origin, direction, random.FloatRange(kMinSpeed, kMaxSpeed));
}

// At speed 200 the source starts 200 * 0.3 = 60 units behind the origin. The direction is not
// normalised, so its length scales both this offset and the later movement.
void MovingEmitter::LaunchAtSpeed(const KQVector3& origin, const KQVector3& direction, float speed) {
    KQASSERT_TEXT(std::fabs(direction.LengthSquared() - 1.0f) <= kUnitTolerance, "direction.IsUnit()");
    mDirection = direction;
    mSpeed = speed;
    SetPosition(origin - direction * (kLeadTime * mSpeed));
}

void MovingEmitter::Update(float dt) {
    if (!IsPaused() && IsActive()) SetPosition(GetPosition() + mDirection * (mSpeed * dt));
    Emitter::Update(dt);
}
