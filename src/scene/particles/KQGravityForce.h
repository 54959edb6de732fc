// KQGravityForce and KQAntiGravityForce: a pull along a direction, or away from a centre,
// weakened exponentially with distance; the anti-gravity field ignores the caller's scale.
#pragma once

#include <cstdint>

#include "scene/particles/KQForce.h"

class KQGravityForce : public KQForce {
public:
    static constexpr std::int32_t kMode_Direction = 0;
    static constexpr std::int32_t kMode_Center = 1;

    KQGravityForce() : KQForce(kForceType_Gravity) {}

    // Mode 0: velocity += falloff x direction x strength x step x scale, where falloff is
    // exp(-falloff x Dot(direction, position)) (1 without falloff). Mode 1: the same along
    // the unit vector from the centre to the point, the falloff over the distance; a point
    // at the centre has no such vector and keeps its velocity. Never a collision.
    bool Apply(const KQVector3& previous, KQVector3& position, KQVector3& velocity, float factor, float& stepTime,
               float elapsed, float scale) override;
    // The centre moves as a point (rotation, scale, translation), the direction turns.
    void Transform(const KQTransform& transform) override;
    // Mode (i32), strength, falloff (f32), centre, direction (3 x f32 each).
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    std::int32_t GetMode() const { return mMode; }
    void SetMode(std::int32_t mode) { mMode = mode; }
    float GetStrength() const { return mStrength; }
    void SetStrength(float strength) { mStrength = strength; }
    float GetFalloff() const { return mFalloff; }
    void SetFalloff(float falloff) { mFalloff = falloff; }
    const KQVector3& GetCenter() const { return mCenter; }
    void SetCenter(const KQVector3& center) { mCenter = center; }
    const KQVector3& GetDirection() const { return mDirection; }
    void SetDirection(const KQVector3& direction) { mDirection = direction; }

protected:
    // The field's change of velocity at the position for that step and scale.
    void ApplyField(const KQVector3& position, KQVector3& velocity, float stepTime, float scale) const;

private:
    std::int32_t mMode = kMode_Direction;
    float mStrength = 0.0f;
    float mFalloff = 0.0f;
    KQVector3 mCenter{0.0f, 0.0f, 0.0f};
    KQVector3 mDirection{0.0f, 0.0f, 0.0f};
};

class KQAntiGravityForce : public KQGravityForce {
public:
    // The gravity field at scale 1, whatever the caller's scale.
    bool Apply(const KQVector3& previous, KQVector3& position, KQVector3& velocity, float factor, float& stepTime,
               float elapsed, float scale) override;
};
