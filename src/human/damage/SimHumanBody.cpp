// The soldier's bones in the world: a bone's model-space transform from the motion manager,
// taken through the soldier's world pose, for points and for directions either way; and the
// three points a blast reaches.
#include <iterator>

#include "assets/character/MotionManager.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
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

// --- The points a blast reaches: the head, one bone of the trunk and arms, one of the legs,
// the last two drawn afresh at each ask. The bone drawn is kept for the location word.

namespace {

constexpr std::uint32_t kUpperBodyBones[] = {10, 12, 13, 22, 19, 20, 15};
constexpr std::uint32_t kLegBones[] = {6, 7, 8, 2, 3, 4, 5, 5};

}  // namespace

KQVector3 SimHuman::GetExplosionDamageLocation(std::uint32_t index) const {
    KQASSERT_TEXT(index < kNumberOfExplosionDamageLocations, "index < kNumberOfExplosionDamageLocations");
    if (index == 0 || index >= kNumberOfExplosionDamageLocations) {
        mLastExplosionBone = kHeadBoneType;
        return mHeadLocation;
    }
    const std::uint32_t r = Random().Next();
    mLastExplosionBone = index == 1 ? kUpperBodyBones[r % std::size(kUpperBodyBones)] : kLegBones[r % std::size(kLegBones)];
    KQVector3 point;
    GetBoneWorldPosition(point, static_cast<std::int32_t>(mLastExplosionBone));
    return point;
}

void SimHuman::SetExplosionLocationBone(std::uint32_t index, std::uint32_t& location) const {
    (void)index;
    SetBoneIndex(mLastExplosionBone, location);
}
