// IHumanClamberOwner: what the clamber motion state reads and moves of the soldier: the point
// and height of the obstacle he climbs, the ground there, his location and feet, and moving
// him bodily; the soldier implements it (the motion controller sits below the soldier).
#pragma once

#include "core/math/KQVector.h"

class IHumanClamberOwner {
public:
    virtual ~IHumanClamberOwner() = default;
    virtual KQVector3 GetClamberPoint() const = 0;
    virtual float GetClamberHeight() const = 0;
    // The static scene's ground height under a point (the point's own height when none).
    virtual float FindClamberGround(const KQVector3& point) const = 0;
    virtual KQVector3 GetClamberLocation() const = 0;
    virtual void MoveClamberTo(const KQVector3& location) = 0;
    // The movement bits of the soldier's current state are cleared.
    virtual void ResetClamberMovement() = 0;
    // The point between his feet, and the same moved onto the navigation mesh.
    virtual KQVector3 GetClamberFeetPosition() const = 0;
    virtual KQVector3 FixupClamberLocation(const KQVector3& location) const = 0;
};
