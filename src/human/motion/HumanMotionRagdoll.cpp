// HumanMotion's ragdoll: made from the data file once the character is loaded, switched
// between its phantom and physics modes for the soldier, and updated after the animation.
#include "assets/anim/Bone.h"
#include "assets/character/IMotionManager.h"
#include "core/debug/KQDebugger.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/MotionStatesInjury.h"
#include "human/motion/RagdollController.h"
#include "simulation/controller/VokSimController.h"

namespace {

// The soldier's skeleton through his motion manager; his place from the simulated object.
class MotionSkeleton : public IRagdollSkeleton {
public:
    MotionSkeleton(IMotionManager& motion, const HumanMotion& owner) : mMotion(motion), mOwner(owner) {}

    std::uint16_t GetNumBones() const override { return mMotion.GetNumBones(); }
    // Returns -1 for a root bone and for an index with no bone alike.
    std::int32_t GetBoneParent(std::uint16_t bone) const override {
        const Bone* b = mMotion.GetBone(bone);
        const Bone* parent = b ? b->GetParent() : nullptr;
        return parent ? parent->GetBoneIndex() : -1;
    }
    // A bone the motion manager does not have leaves position and rotation as the caller passed
    // them, so the caller should set them beforehand.
    void GetBoneLocal(std::uint16_t bone, KQVector3& position, KQQuat& rotation) const override {
        if (const Bone* b = mMotion.GetBone(bone)) {
            position = b->GetLocalLocation();
            rotation = b->GetLocalRotation();
        }
    }
    void SetBoneLocal(std::uint16_t bone, const KQVector3& position, const KQQuat& rotation) override {
        if (Bone* b = mMotion.GetBone(bone)) {
            b->SetLocalLocation(position);
            b->SetLocalRotation(rotation);
        }
    }
    KQVector3 GetWorldPosition() const override {
        const VokSimController* soldier = mOwner.GetSoldier();
        return soldier ? soldier->GetWorldPosition() : KQVector3(0.0f, 0.0f, 0.0f);
    }
    KQQuat GetWorldRotation() const override {
        const IHumanMotionOwner* owner = mOwner.GetOwner();
        return owner ? owner->GetMotionWorldRotation() : KQQuat();
    }
    float GetFrameTime() const override {
        const IHumanMotionOwner* owner = mOwner.GetOwner();
        return owner ? owner->GetMotionFrameTime() : 0.0f;
    }

private:
    // Both are held by reference and not owned, so the motion manager and the HumanMotion must
    // outlive this adapter.
    IMotionManager& mMotion;
    const HumanMotion& mOwner;
};

}  // namespace

// May be called repeatedly: an existing ragdoll counts as success. Without a character or a motion
// manager it returns false and makes nothing, so a later call can still succeed.
bool HumanMotion::LoadCharacterPhysics() {
    if (mRagdoll) return true;
    if (!mHasCharacter || !mMotion) return false;
    // The skeleton comes first because the controller is built on a reference to it.
    mRagdollSkeleton = std::make_unique<MotionSkeleton>(*mMotion, *this);
    mRagdoll = std::make_unique<RagdollController>(*mRagdollSkeleton, static_cast<ISimBodyOwner*>(mSoldier), mSubGroup);
    if (!mRagdoll->Initialize()) {
        // After a failed start the controller goes before the skeleton it was built on, and the
        // null mRagdoll turns the calls below into no-ops.
        mRagdoll.reset();
        mRagdollSkeleton.reset();
        return false;
    }
    return true;
}

void HumanMotion::ActivateRagdoll(bool resetDeath) {
    if (!mRagdoll) return;
    mRagdoll->Activate();
    // The death state's body restarts when the caller asks for it and death is the current state;
    // otherwise the ragdoll is activated alone.
    if (!resetDeath || mCurrentState != kState_Death) return;
    if (auto* death = dynamic_cast<MotionStateDeath*>(GetState(kState_Death))) death->RestartBody();
}

void HumanMotion::EnterPhantomMode() {
    if (!mRagdoll) return;
    // The mode is set before the ragdoll joins the world, so that it does not enter in its
    // previous mode.
    mRagdoll->SetPhantomMode(true);
    mRagdoll->AddToWorld();
}

void HumanMotion::DisableRagdoll() {
    // The controller is kept, so EnterPhantomMode can add it again without another load.
    if (mRagdoll) mRagdoll->RemoveFromWorld();
}

bool HumanMotion::IsRagdollInWorld() const { return mRagdoll && mRagdoll->IsInWorld(); }

bool HumanMotion::IsRagdollPhantom() const { return mRagdoll && mRagdoll->IsPhantomMode(); }

void HumanMotion::ApplyRagdollImpulse(std::uint16_t bone, const KQVector3& point, const KQVector3& impulse) {
    if (mRagdoll) mRagdoll->ApplyImpulse(bone, point, impulse, 1.0f);
}

void HumanMotion::UpdateRagdoll() {
    if (mRagdoll) mRagdoll->Update();
}
