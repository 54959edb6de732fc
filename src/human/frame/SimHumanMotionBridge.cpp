// The frame's side of the motion controller: the root-channel flags, the eye and the head
// camera in model space, the body's twist and the end of the death motion.
#include "assets/character/IMotionManager.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"

bool SimHuman::TestRootMotionFlag(std::uint32_t flag) const {
    // The flags of the motion playing first on the root channel; none without a body.
    return mHumanMotion && mHumanMotion->GetMotion() && mHumanMotion->TestRootMotionFlag(flag);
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

KQVector3 SimHuman::GetMotionHeadCamera() const {
    // The motion controller's smoothed head camera once it has taken a sample; the eye
    // before that.
    if (mHumanMotion && mHumanMotion->HasCharacter() && mHumanMotion->GetCameraFilter().GetCount() > 0)
        return mHumanMotion->GetCameraPosition();
    return GetMotionCameraPoint();
}

// The motion controller keeps no twist of its own between the body and the legs, so the
// prone probes turn with the facing alone.
float SimHuman::GetMotionBodyTwist() const { return 0.0f; }

bool SimHuman::IsDeathFinished() const { return !mHumanMotion || mHumanMotion->IsDeathFinished(); }
