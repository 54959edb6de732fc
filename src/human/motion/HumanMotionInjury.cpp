// HumanMotion's questions and orders for the death state: its motion from the damage message,
// the choice for that message, and whether the body is done and may respawn.
#include "human/motion/HumanMotion.h"
#include "human/motion/MotionStatesInjury.h"
#include "human/motion/RagdollController.h"

namespace {

MotionStateDeath* Death(const HumanMotion& motion) {
    return dynamic_cast<MotionStateDeath*>(motion.GetState(HumanMotion::kState_Death));
}

}  // namespace

bool HumanMotion::IsReadyToBeRespawned() const {
    const MotionStateDeath* death = Death(*this);
    return death && death->IsReadyToBeRespawned();
}

bool HumanMotion::IsDeathFinished() const {
    const MotionStateDeath* death = Death(*this);
    return mCurrentState == kState_Death && death && death->IsFinishedWithDeathMotion();
}

void HumanMotion::SetDeathMotion(std::int32_t motion) {
    if (MotionStateDeath* death = Death(*this)) death->SetDeathMotion(motion);
}

std::int32_t HumanMotion::ChooseDeathMotion() {
    MotionStateDeath* death = Death(*this);
    return death ? death->ChooseDeathMotionID() : static_cast<std::int32_t>(MotionStateDeath::kNoDeathMotion);
}
