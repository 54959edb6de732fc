// ISimCameraLeader: what a player's camera asks of the soldier it follows: its eye, facing,
// fields of view, speed, stance and riding. The soldier answers it; tests give a double.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class ISimCameraLeader {
public:
    virtual std::uint32_t GetCameraLeaderID() const = 0;
    virtual KQVector3 GetEyePosition() const = 0;
    virtual KQVector3 GetFacingDirection() const = 0;
    // The current field of view of the soldier's state and the one it moves towards, radians.
    virtual float GetCurrentFieldOfView() const = 0;
    virtual float GetTargetFieldOfView() const = 0;
    // Metres per second, as the soldier's motion reports it.
    virtual float GetMovementSpeed() const = 0;
    virtual bool IsAttachedToVehicle() const = 0;
    virtual bool IsUpright() const = 0;
    virtual bool IsProne() const = 0;
    // The peek-left request of the soldier's state.
    virtual bool IsPeekingLeft() const = 0;

protected:
    ~ISimCameraLeader() = default;
};

// The rays the camera casts to keep out of walls: true on a hit within length, with its
// distance. Null in the camera: nothing is ever hit.
class ISimCameraRays {
public:
    virtual bool CastCameraRay(const KQVector3& from, const KQVector3& direction, float length, std::uint32_t mask,
                               float& hitDistance) const = 0;

protected:
    ~ISimCameraRays() = default;
};
