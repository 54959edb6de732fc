// ISimRiddenVehicle: a vehicle as the soldiers who ride it reach it: the seat each rider
// has, letting a rider off, the note that a rider was shot, and the rider's view while the
// mission's vehicle view is on. The vehicle class implements it.
#pragma once

#include <cstdint>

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
};
