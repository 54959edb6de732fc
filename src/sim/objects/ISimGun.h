// ISimGun: what a soldier asks of the mounted gun he mans or means to man: where to stand,
// where it points and how it turns, its trigger, and taking it over and leaving it. The
// mounted gun implements it; a soldier reaches it through GetSimGunInterface.
#pragma once

#include "core/math/KQVector.h"

class KQNode;
class VokSimController;

class ISimGun {
public:
    // An anti-aircraft gun turns all the way round and elevates further.
    virtual bool IsAAGun() const = 0;
    virtual bool IsFiring() const = 0;
    // The soldier manning the gun; null while it is free.
    virtual VokSimController* GetGunner() const = 0;
    // The node that turns and tilts; the gunner's hands are held relative to it.
    virtual KQNode* GetGunModelNode() const = 0;
    // The world heading the barrel points to (not wrapped).
    virtual float GetAimHeading() const = 0;
    // Free, within 2.0 m and behind it within 45 degrees.
    virtual bool CanBeMannedBy(const VokSimController& soldier) const = 0;
    // Free, within 2.0 m and not in front of the barrel's own angles by more than 90 degrees.
    virtual bool CanBeReachedBy(const VokSimController& soldier) const = 0;
    virtual bool CanAimAt(const KQVector3& point) const = 0;
    // Carried by (mounted on) another object; a gun standing on its own answers false.
    virtual bool IsAttached() const { return false; }
    // Where the gunner stands: turned with the barrel for an anti-aircraft gun.
    virtual KQVector3 GetManningPoint() const = 0;
    // The gunner's turning, every frame: a world heading, and a tilt (positive is down).
    virtual void SetHorizontalAngle(float heading) = 0;
    virtual void SetVerticalAngle(float angle) = 0;
    // The gunner's trigger went down, stays down, came up (on the console owning the soldier).
    virtual void StartFiring() = 0;
    virtual void FireDueRounds() = 0;
    virtual void StopFiring() = 0;
    // The soldier takes the gun (on kMsgID_ManStationaryGun) or leaves it.
    virtual void SetGunner(VokSimController* soldier) = 0;
    virtual void ClearGunner() = 0;
    // Once a frame while manned.
    virtual void SaveFrameStates() = 0;
    // The reticule the gunner's HUD shows while he mans the gun: the spread of its rounds as a
    // fraction of the most (0 to 1), and whether it holds still.
    virtual float GetReticuleAccuracyFraction() const { return 0.0f; }
    virtual bool IsReticuleSteady() const { return true; }

protected:
    ~ISimGun() = default;
};
