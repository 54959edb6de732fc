// VehicleDestroyTargetBehavior: a vehicle's plan step that stops it and shells one target (an
// object until it is dead, or for ever a fixed location) with its first turret: laid by the
// ballistic aim, one shot each time the turret has been ready for 7.5 s and a random delay.
// While it heads the vehicle's script it does the firing (the combat part leaves it alone).
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"
#include "core/math/KQVector.h"

class SimVehicle;
class VehicleAI;

class VehicleDestroyTargetBehavior final
    : public PooledBehavior<VehicleDestroyTargetBehavior, kVehicleDestroyTargetBehaviorType, 137, 1> {
public:
    static constexpr const char* kName = "VehicleDestroyTargetBehavior";
    enum State : std::int32_t { kAcquire = 0, kAim = 1, kFire = 2 };
    static constexpr float kNoTime = 3.4028235e38f;
    static constexpr float kTolerance = 0.0349f;
    static constexpr float kAimTime = 7.5f;
    static constexpr float kUndrawn = -1.0f;

    // -1: the target location is the target.
    void SetTargetID(std::int32_t gameObjectID) { mTargetID = gameObjectID; }
    std::int32_t GetTargetID() const { return mTargetID; }
    void SetTargetLocation(const KQVector3& point) { mTargetLocation = point; }
    const KQVector3& GetTargetLocation() const { return mTargetLocation; }
    std::int32_t GetState() const { return mState; }
    float GetTimer() const { return mTimer; }
    const KQVector3& GetAimPoint() const { return mAimPoint; }
    // Below 0 until the first wait draws it.
    float GetFireDelay() const { return mFireDelay; }

    // No target, acquiring, a first fire delay of 0-2 s (drawn when first waited for, so
    // that the pools draw nothing as they are made); then the base.
    void Reset() override;
    // The vehicle stopped and its face angle dropped; the target found (a missing object is
    // waited for, a dead one ends the step); aim and fire by the state.
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // Target id, timer, state, aim point, target location, scatter radius and two reserved
    // floats (written 0, ignored when read). The fire delay is not kept.
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    // The aim point: the ballistic aim from the muzzle of the vehicle's selected weapon (the
    // first when none is selected) to the target location.
    void ReAim(VehicleAI& ai, const SimVehicle& vehicle);

    std::int32_t mTargetID = -1;
    float mTimer = kNoTime;
    std::int32_t mState = kAcquire;
    KQVector3 mAimPoint{0.0f, 0.0f, 0.0f};
    KQVector3 mTargetLocation{0.0f, 0.0f, 0.0f};
    float mScatterRadius = 0.0f;
    float mReserved = 0.0f;
    float mFireDelay = kUndrawn;
    float mReservedAfter = 0.0f;
};
