// SimHumanInjuryOwner: the soldier's side of the injury and death motion states: his last hit
// (bone, side, explosion kind) and his wounds as his damage handling recorded them.
#pragma once

#include "human/motion/IHumanInjuryOwner.h"

class SimHuman;

class SimHumanInjuryOwner : public IHumanInjuryOwner {
public:
    explicit SimHumanInjuryOwner(SimHuman& soldier) : mSoldier(soldier) {}

    // The damage handling keeps no flag for a hit's side: none is reported.
    bool HasInjuryHitDirection() const override { return false; }
    std::int32_t GetInjuryHitQuadrant() const override;
    std::int32_t GetInjuryExplosionKind() const override;
    std::int32_t GetInjuryLastHitBone() const override;
    bool HasLeftLegWound() const override;
    bool HasRightLegWound() const override;
    bool HasLeftArmWound() const override;
    bool HasRightArmWound() const override;
    void ExitInjuryVehicle() override;
    void FinishInjuryTreatment() override;

private:
    SimHuman& mSoldier;
};
