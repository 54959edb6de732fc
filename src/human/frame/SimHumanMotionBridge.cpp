// The frame's side of the motion controller: the root-channel flags, the camera point in
// model space, the body's twist and the end of the death motion, answered from what the
// controller exposes now.
#include "assets/character/IMotionManager.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"

bool SimHuman::TestRootMotionFlag(std::uint32_t flag) const {
    // The controller does not yet report its root channel's flags.
    (void)flag;
    return false;
}

KQVector3 SimHuman::GetMotionCameraPoint() const {
    // The eye: the head bone of the pose, or the standing eye height without a body.
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    KQVector3 head;
    if (motion && mHumanMotion->HasCharacter() &&
        motion->GetBonePosition(static_cast<std::uint16_t>(kHeadBoneType), head))
        return head;
    return KQVector3(0.0f, 0.0f, kEyeHeight);
}

float SimHuman::GetMotionBodyTwist() const { return 0.0f; }

bool SimHuman::IsDeathFinished() const { return !mHumanMotion || mHumanMotion->IsDeathFinished(); }
