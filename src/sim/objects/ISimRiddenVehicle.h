// ISimRiddenVehicle: a vehicle as the soldiers who ride it reach it: the seat each rider
// has, letting a rider off, and the note that a rider was shot. The vehicle class implements it.
#pragma once

#include <cstdint>

class ISimRiddenVehicle {
public:
    virtual ~ISimRiddenVehicle() = default;

    // The seat type of the rider's passenger slot; -1 when the soldier rides no seat of it.
    virtual std::int32_t GetPassengerSeatType(std::uint32_t soldierID) const = 0;
    virtual void RemovePassenger(std::uint32_t soldierID) = 0;
    virtual void NoteRiderShot() = 0;
};
