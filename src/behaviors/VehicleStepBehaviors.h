// VehicleStepBehaviors: the one-step behaviours of a vehicle's plan and saved script: a change
// of one vehicle setting (desired speed, halt lock, a helicopter's rotors), the wait for a
// helicopter to touch down, and the unloading of every living rider.
#pragma once

#include <cstdint>

#include "behaviors/PooledBehavior.h"

// One change of a vehicle's state, done in one frame: kind 1 the desired speed (locking it is
// not supported: a line says so), 2 the halt lock (set for a value above 0), 3 a helicopter's
// rotors (on for a value not near 0). Streamed with kind, value and lock flag.
class VehicleStateChange final : public PooledBehavior<VehicleStateChange, kVehicleStateChangeType, 108, 2> {
public:
    static constexpr const char* kName = "VehicleStateChange";
    enum Kind : std::int32_t { kDesiredSpeed = 1, kHaltLock = 2, kRotors = 3 };
    // A value at most this far from 0 turns the rotors off.
    static constexpr float kNearZero = 1e-6f;

    void Set(std::int32_t kind, float value, bool flag) {
        mKind = kind;
        mValue = value;
        mFlag = flag;
    }
    std::int32_t GetKind() const { return mKind; }
    float GetValue() const { return mValue; }
    bool GetFlag() const { return mFlag; }
    void Reset() override {
        Set(0, 0.0f, false);
        Behavior::Reset();
    }
    // The change, then complete (also for a kind that does not apply: nothing changes).
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override;

protected:
    // Kind (i32), value (float), lock flag (one byte).
    void WriteFields(std::ostream& out) const override;
    bool ReadFields(VokStreamReader& in) override;

private:
    std::int32_t mKind = 0;
    float mValue = 0.0f;
    bool mFlag = false;
};

// Holds the head of a helicopter's script until the helicopter stands on the ground; only a
// saved script makes one. On any other vehicle it completes at once.
class HelicopterLandBehavior final
    : public PooledBehavior<HelicopterLandBehavior, kHelicopterLandBehaviorType, 142, 1> {
public:
    static constexpr const char* kName = "HelicopterLandBehavior";
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override;
};

// Orders every living rider off the vehicle (seats 1 on; seat 0 is the driver's): one exit
// message each from the master of the simulation, then complete, in one frame.
class VehicleUnloadBehavior final : public PooledBehavior<VehicleUnloadBehavior, kVehicleUnloadBehaviorType, 141, 1> {
public:
    static constexpr const char* kName = "VehicleUnloadBehavior";
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override;
};
