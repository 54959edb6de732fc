// IVehicleEngageThreat: what a vehicle's combat part asks of the behaviour that aims and fires
// the vehicle's weapons (made by the behaviours' layer above): the per-weapon state, aim point,
// timer and target point it copies in and out, the engage step and its return to the pool.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class VehicleAI;

class IVehicleEngageThreat {
public:
    // The weapons a vehicle's AI fires at most.
    static constexpr std::uint32_t kMaxWeapons = 4;

    // Each takes a weapon index below kMaxWeapons; any other reads 0 and writes nothing.
    virtual std::int32_t GetWeaponState(std::uint32_t weapon) const = 0;
    virtual void SetWeaponState(std::uint32_t weapon, std::int32_t state) = 0;
    virtual KQVector3 GetAimPoint(std::uint32_t weapon) const = 0;
    virtual void SetAimPoint(std::uint32_t weapon, const KQVector3& point) = 0;
    virtual void SetTargetPoint(std::uint32_t weapon, const KQVector3& point) = 0;
    virtual float GetWeaponTimer(std::uint32_t weapon) const = 0;
    virtual void SetWeaponTimer(std::uint32_t weapon, float time) = 0;
    // Aims and fires every counted weapon of the vehicle at its target point.
    virtual void Engage(VehicleAI* vehicleAI) = 0;
    // Back to its pool.
    virtual void ReleaseEngage() = 0;

protected:
    ~IVehicleEngageThreat() = default;
};
