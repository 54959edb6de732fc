// ISimVehicle: a vehicle as the AI, the display and the soldiers ask it: every query of a
// simulated object, then where the vehicle is, its number among its side's vehicles, its
// data file and kind, and whether a damage result destroyed it. The vehicle classes
// implement it.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "sim/objects/IVokSimController.h"

class VehicleFile;

class ISimVehicle : public IVokSimController {
public:
    virtual const KQVector3& GetVehiclePosition() const = 0;
    virtual std::int32_t GetVehicleNumber() const = 0;
    virtual const VehicleFile* GetVehicleData() const = 0;
    // Bit 0 of a damage result: the damage destroyed the vehicle.
    virtual bool IsKillingDamage(std::uint16_t damageResult) const = 0;
    // The Type of the vehicle's data file (2 a heavy vehicle).
    virtual std::int32_t GetVehicleType() const = 0;

protected:
    ~ISimVehicle() = default;
};
