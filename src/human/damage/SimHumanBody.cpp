// The soldier's bones in the world: a bone's model-space transform from the motion manager,
// taken through the soldier's world pose, for points and for directions either way.
#include "assets/character/MotionManager.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"

namespace {

KQQuat Conjugate(const KQQuat& q) { return KQQuat(-q.x, -q.y, -q.z, q.w); }

}  // namespace

bool SimHuman::GetBoneWorldTransform(std::int32_t bone, KQVector3& position, KQQuat& rotation) const {
    const MotionManager* motion = mHumanMotion ? mHumanMotion->GetMotionManager() : nullptr;
    if (bone < 0 || bone >= static_cast<std::int32_t>(kNumBoneTypes) || !GetActor() || !motion ||
        !mHumanMotion->HasCharacter())
        return false;
    KQVector3 bonePosition(0.0f, 0.0f, 0.0f);
    KQQuat boneRotation;
    if (!motion->GetBoneTransform(static_cast<std::uint16_t>(bone), bonePosition, boneRotation)) return false;
    const SimPose& pose = GetWorldPose();
    position = pose.mPosition + pose.mRotation.Rotate(bonePosition);
    rotation = pose.mRotation * boneRotation;
    return true;
}

void SimHuman::GetBoneWorldPosition(KQVector3& out, std::int32_t bone) const {
    KQQuat rotation;
    if (!GetBoneWorldTransform(bone, out, rotation)) out = GetActor() ? GetWorldPosition() : mCurrentState.GetLocation();
}

void SimHuman::WorldToBoneDirection(KQVector3& out, const KQVector3& direction, std::int32_t bone) const {
    KQVector3 position;
    KQQuat rotation;
    out = GetBoneWorldTransform(bone, position, rotation) ? Conjugate(rotation).Rotate(direction) : direction;
}

void SimHuman::BoneToWorldDirection(KQVector3& out, const KQVector3& direction, std::int32_t bone) const {
    KQVector3 position;
    KQQuat rotation;
    out = GetBoneWorldTransform(bone, position, rotation) ? rotation.Rotate(direction) : direction;
}
