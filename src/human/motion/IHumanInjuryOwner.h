// IHumanInjuryOwner: what the injury and death motion states read of the soldier's last hit
// and wounds, and what they ask of him (leaving the vehicle he dies in, ending a treatment);
// the soldier implements it (the motion controller sits below the soldier).
#pragma once

#include <cstdint>

class IHumanInjuryOwner {
public:
    virtual ~IHumanInjuryOwner() = default;

    // The last hit recorded the side it came from; its quadrant (0 front, 1 back, 2 and 3
    // the sides); the kind of the last explosion that hurt him (1 and 2 blasts); the bone
    // the last hit struck (-1 none).
    virtual bool HasInjuryHitDirection() const = 0;
    virtual std::int32_t GetInjuryHitQuadrant() const = 0;
    virtual std::int32_t GetInjuryExplosionKind() const = 0;
    virtual std::int32_t GetInjuryLastHitBone() const = 0;
    virtual bool HasLeftLegWound() const = 0;
    virtual bool HasRightLegWound() const = 0;
    virtual bool HasLeftArmWound() const = 0;
    virtual bool HasRightArmWound() const = 0;
    // The soldier is taken out of his vehicle.
    virtual void ExitInjuryVehicle() = 0;
    // A medic's treatment is done: on the master the patient is healed (906).
    virtual void FinishInjuryTreatment() = 0;
};
