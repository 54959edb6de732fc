// ISimVehicleRider: a soldier as the vehicle he rides reaches him: seating him, his driver and
// dismount flags, the motion state that gets him off, placing him on his seat each frame, and
// what his stick asks of a vehicle he drives.
// The soldier class implements it beside ISimHuman.
#pragma once

#include <cstdint>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"

class KQSimRoom;

class ISimVehicleRider {
public:
    // The soldier's motion state that gets him off a vehicle.
    static constexpr std::int32_t kDismountMotionState = 5;

    // He rides that vehicle from now on, placed at the pose in the room, on a seat of that type.
    virtual void EnterVehicle(const KQVector3& position, const KQQuat& rotation, KQSimRoom* room,
                              std::int32_t vehicleID, std::int32_t seatType) = 0;
    // Set when he becomes the vehicle's driver.
    virtual void SetDriverFlag(bool on) = 0;
    virtual bool IsDriver() const = 0;
    // Set when a truck-bed rider reaches the front of the vehicle's dismount queue.
    virtual void SetDismountFlag(bool on) = 0;
    virtual std::int32_t GetRiderMotionState() const = 0;
    virtual void RequestRiderMotionState(std::int32_t state) = 0;
    // Puts him on his seat's point and turn; resetLook turns his look to the seat's forward.
    virtual void UpdateStateFromVehicle(const KQVector3& seatPoint, const KQQuat& seatRotation, bool resetLook) = 0;
    virtual void SetRiderRoom(KQSimRoom* room) = 0;
    // What his movement stick asks of the vehicle he drives: forward in -1..1 (back is
    // negative), side in -1..1 (right is positive); both 0 when he holds the stick still.
    virtual void GetDriveInput(float& forward, float& side) const = 0;

protected:
    ~ISimVehicleRider() = default;
};
