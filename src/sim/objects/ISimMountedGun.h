// ISimMountedGun: a gun on a mount (stationary or on a vehicle) as a soldier reaches it: who
// mans it, where its gunner stands and faces, and taking a gunner. The gun class implements it.
#pragma once

#include "core/math/KQVector.h"

class IVokSimController;

class ISimMountedGun {
public:
    virtual ~ISimMountedGun() = default;

    // The soldier manning the gun; null when no one does.
    virtual IVokSimController* GetGunnerController() const = 0;
    // The gun rides a carrier (a vehicle); its gunner then faces along its heading.
    virtual bool IsAttachedToCarrier() const = 0;
    // The sum of the gun's two heading angles, radians.
    virtual float GetHeadingAngle() const = 0;
    virtual KQVector3 GetGunnerPosition() const = 0;
    // The soldier becomes the gun's gunner (null: none).
    virtual void TakeGunner(IVokSimController* soldier) = 0;
};
