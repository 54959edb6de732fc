// SoldierDeathMotions: the death choices the hit resolution asks of a soldier's motion
// controller: whether its body is shielded from hits now, the death motion for a hit on a
// bone, the one for a death of no hit, and handing the chosen motion to the death state.
#pragma once

#include <cstdint>

class HumanMotion;

namespace soldier_death {

// While the incapacitated motion state is current (the body still settling), hits do not count.
bool IsShieldedFromHits(const HumanMotion* motion);
// Motion ids of the death-motion range: by the bone's body part (head and neck, arms, legs,
// torso), and the quick forward fall of a death of no hit.
std::int32_t DeathMotionForBone(std::uint32_t bone);
std::int32_t DefaultDeathMotion();
// The death state takes the motion (a motion id outside the death range takes the default).
void PlayDeathMotion(HumanMotion* motion, std::int32_t motionID);

}  // namespace soldier_death
