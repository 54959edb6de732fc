// ISimRiddenVehicle: a vehicle as the soldiers who ride it reach it: the seat each rider
// has, letting a rider off, the note that a rider was shot, and the rider's view while the
// mission's vehicle view is on. The vehicle class implements it.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

class ISimRiddenVehicle {
public:
    virtual ~ISimRiddenVehicle() = default;

    // The seat type of the rider's passenger slot; -1 when the soldier rides no seat of it.
    virtual std::int32_t GetPassengerSeatType(std::uint32_t soldierID) const = 0;
    virtual void RemovePassenger(std::uint32_t soldierID) = 0;
    virtual void NoteRiderShot() = 0;

    // The vehicle view (the rider's camera stage): the last turret, when there is one, is aimed
    // at the point and every turret is switched on; the rider's view looks from the point the
    // vehicle gives a rider's camera.
    virtual void FollowRiderView(const KQVector3& point) = 0;
    virtual KQVector3 GetRiderViewPoint() const = 0;
    // The hand points (world positions) of the weapon the rider mans from his gun seat;
    // false for a rider of no gun seat, or a vehicle without them.
    virtual bool GetMannedWeaponAttachPoints(std::uint32_t riderID, KQVector3& leftPosition, KQQuat& leftRotation,
                                             KQVector3& rightPosition, KQQuat& rightRotation) const {
        (void)riderID, (void)leftPosition, (void)leftRotation, (void)rightPosition, (void)rightRotation;
        return false;
    }
};
