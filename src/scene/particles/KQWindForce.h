// KQWindForce: a constant push along a direction, scaled by the step, the point's own
// factor and the caller's scale.
#pragma once

#include "scene/particles/KQForce.h"

class KQWindForce : public KQForce {
public:
    KQWindForce() : KQForce(kForceType_Wind) {}

    // velocity -= strength x direction x step x factor x scale (the wind's direction is where
    // it comes from). Never a collision.
    bool Apply(const KQVector3& previous, KQVector3& position, KQVector3& velocity, float factor, float& stepTime,
               float elapsed, float scale) override;
    // The direction turns with the transform's rotation.
    void Transform(const KQTransform& transform) override { mDirection = transform.Rotate(mDirection); }
    // Strength (f32), direction (3 x f32).
    bool Read(std::istream& in) override;
    bool Write(std::ostream& out) const override;

    float GetStrength() const { return mStrength; }
    void SetStrength(float strength) { mStrength = strength; }
    const KQVector3& GetDirection() const { return mDirection; }
    void SetDirection(const KQVector3& direction) { mDirection = direction; }

private:
    float mStrength = 0.0f;
    KQVector3 mDirection{0.0f, 0.0f, 0.0f};
};
