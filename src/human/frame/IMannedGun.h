// IMannedGun: what the soldier's frame asks of a stationary gun it mans or may man; the gun
// class, above the soldiers, implements it beside its controller base.
#pragma once

class SimHuman;

class IMannedGun {
public:
    virtual ~IMannedGun() = default;
    // The gun keeps this frame's state as its previous-frame state.
    virtual void SaveFrameStates() = 0;
    virtual void SetGunner(SimHuman* gunner) = 0;
    virtual bool CanBeMannedBy(const SimHuman& soldier) const = 0;
    // An anti-aircraft gun turns the soldier with its aim (its yaw in radians).
    virtual bool IsAAGun() const = 0;
    virtual float GetAimYaw() const = 0;
};
