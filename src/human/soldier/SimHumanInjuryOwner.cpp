/*
 * Answers the injury and death motion states by forwarding each question to SimHuman, and passes
 * on their two requests, leaving the vehicle and finishing a treatment.
 */
#include "human/soldier/SimHumanInjuryOwner.h"

#include "human/soldier/SimHuman.h"

std::int32_t SimHumanInjuryOwner::GetInjuryHitQuadrant() const {
    // The direction is passed on by number without translation, so its values must keep the
    // numbering that the motion states read.
    return static_cast<std::int32_t>(mSoldier.GetHitDirection());
}

std::int32_t SimHumanInjuryOwner::GetInjuryExplosionKind() const {
    return static_cast<std::int32_t>(mSoldier.GetExplosionDeathKind());
}

std::int32_t SimHumanInjuryOwner::GetInjuryLastHitBone() const { return mSoldier.GetLastHitBone(); }

bool SimHumanInjuryOwner::HasLeftLegWound() const { return mSoldier.IsWoundedInLeftLeg(); }

bool SimHumanInjuryOwner::HasRightLegWound() const { return mSoldier.IsWoundedInRightLeg(); }

bool SimHumanInjuryOwner::HasLeftArmWound() const { return mSoldier.IsWoundedInLeftArm(); }

bool SimHumanInjuryOwner::HasRightArmWound() const { return mSoldier.IsWoundedInRightArm(); }

void SimHumanInjuryOwner::ExitInjuryVehicle() { mSoldier.ExitVehicle(); }

void SimHumanInjuryOwner::FinishInjuryTreatment() { mSoldier.FinishTreatment(); }
