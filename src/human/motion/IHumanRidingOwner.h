// IHumanRidingOwner: what the riding and dismount motion states read of the vehicle a soldier
// rides (whether he drives it, the type of his seat, whether it is a weapon seat) and what
// they ask of him (the dismounting flag, the exit); the soldier implements it (the motion
// controller sits below the soldier).
#pragma once

#include <cstdint>

class IHumanRidingOwner {
public:
    virtual ~IHumanRidingOwner() = default;

    virtual bool IsRidingDriver() const = 0;
    // The seat type of his seat in the vehicle he rides (0-11); -1 when he rides none, the
    // vehicle is gone or no seat of it holds him.
    virtual std::int32_t GetRidingSeatType() const = 0;
    // He sits in a gun seat (types 7 to 11) of his vehicle.
    virtual bool IsInVehicleWeaponSeat() const = 0;
    virtual void SetRidingDismounting(bool on) = 0;
    // He is taken out of the vehicle (nothing when he rides none).
    virtual void ExitRidingVehicle() = 0;
};
