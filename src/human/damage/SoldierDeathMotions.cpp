/*
 * Turns a bone number into a death motion through a name lookup that cannot leave the death-motion
 * range, and starts a motion by setting it before the death state is requested.
 */
#include "human/damage/SoldierDeathMotions.h"

#include "assets/anim/MotionNames.h"
#include "human/motion/HumanMotion.h"

namespace soldier_death {

namespace {

std::int32_t Named(const char* name) {
    const std::int32_t id = GetMotionNameID(name);
    // Both range markers are exclusive, so a name that resolves outside them falls back to the
    // first id after the begin marker.
    return id > kBegin_Death_Motion_Check && id < kEnd_Death_Motion_Check ? id : kBegin_Death_Motion_Check + 1;
}

}  // namespace

bool IsShieldedFromHits(const HumanMotion* motion) {
    return motion && motion->GetCurrentStateID() == HumanMotion::kState_Incapacitated;
}

std::int32_t DeathMotionForBone(std::uint32_t bone) {
    if (bone == 16 || bone == 17) return Named("714_tud_head_f10");
    if ((bone >= 11 && bone <= 15) || (bone >= 18 && bone <= 22)) return Named("733_tud_rarm_3");
    if (bone >= 1 && bone <= 8) return Named("736_tud_rleg_b");
    // Bones outside the ranges above, such as 0, 9 and 10, take the torso motion.
    return Named("740_tud_torso_b2");
}

std::int32_t DefaultDeathMotion() { return Named("5592_ud_f_quick"); }

void PlayDeathMotion(HumanMotion* motion, std::int32_t motionID) {
    if (!motion) return;
    motion->SetDeathMotion(motionID);
    motion->RequestState(HumanMotion::kState_Death);
}

}  // namespace soldier_death
