// SimVehicleState: the vehicle's state snapshot as the vehicle base keeps it: where it is
// and how it moves, its facing and turret headings with their directions, the selected
// item, the time it was advanced to and the time it died.
#pragma once

#include <cfloat>
#include <cstdint>

#include "core/math/KQVector.h"
#include "sim/objects/KQGameObjectState.h"

inline constexpr std::uint16_t kClassID_SimVehicleState = 37;

class SimVehicleState : public KQGameObjectState {
public:
    static constexpr float kAlive = FLT_MAX;
    static constexpr std::uint8_t kNoItem = 255;

    std::uint16_t GetClassID() const override { return kClassID_SimVehicleState; }

    // Back to a new vehicle's state.
    void Reset() { *this = SimVehicleState(); }
    // Both headings the angle and both directions (cos, sin, 0); an angle near zero gives
    // the world x axis.
    void SetFacing(float angle);
    bool IsDead() const { return mTimeOfDeath < kAlive; }

    float mAdvanceTime = 0.0f;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mVelocity{0.0f, 0.0f, 0.0f};
    float mFacingAngle = 0.0f;
    float mTurretAngle = 0.0f;
    KQVector3 mFacingDirection{1.0f, 0.0f, 0.0f};
    KQVector3 mTurretDirection{1.0f, 0.0f, 0.0f};
    std::uint8_t mSelectedItem = kNoItem;
    float mTimeOfDeath = kAlive;
};
