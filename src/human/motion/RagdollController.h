// RagdollController: the soldier's ragdoll of eleven capsule bodies joined by constraints:
// in phantom mode a doll of phantoms that follows the animated skeleton, in physics mode bodies
// simulated in the world (all of them, or the hit part only) that the skeleton follows, with
// the limbs without bodies blended to the T pose. RagdollCollisionListener pushes a body that
// sank into the static world back out. IRagdollSkeleton is what the controller reads and
// writes of the soldier's skeleton.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysWorld.h"
#include "world/scene/ISimDuePose.h"

class ISimBodyOwner;
class RagdollController;
class SimScene;
class RagdollData;
namespace plat::phys {
class Constraint;
class Phantom;
}  // namespace plat::phys

// The soldier's skeleton as the ragdoll sees it: bones in parent-first order with local
// places (the root's in the soldier's own space), and the soldier's place in the world.
class IRagdollSkeleton {
public:
    virtual ~IRagdollSkeleton() = default;
    virtual std::uint16_t GetNumBones() const = 0;
    virtual std::int32_t GetBoneParent(std::uint16_t bone) const = 0;  // -1 for the root
    virtual void GetBoneLocal(std::uint16_t bone, KQVector3& position, KQQuat& rotation) const = 0;
    virtual void SetBoneLocal(std::uint16_t bone, const KQVector3& position, const KQQuat& rotation) = 0;
    virtual KQVector3 GetWorldPosition() const = 0;
    virtual KQQuat GetWorldRotation() const = 0;
    virtual float GetFrameTime() const = 0;
};

// A place: a rotation and a translation.
struct RagdollPose {
    KQQuat rotation;
    KQVector3 position{0.0f, 0.0f, 0.0f};
};

// Pushes its body out of a triangle of the static world it has sunk behind, and tells the
// controller of the contact.
class RagdollCollisionListener : public plat::phys::ContactListener {
public:
    static constexpr float kMaxPush = 0.99f;  // per axis: a deep sink cannot throw a body away

    RagdollCollisionListener(plat::phys::RigidBody* body, RagdollController* controller);
    ~RagdollCollisionListener() override;
    RagdollCollisionListener(const RagdollCollisionListener&) = delete;
    RagdollCollisionListener& operator=(const RagdollCollisionListener&) = delete;

    void ContactPointAdded(plat::phys::RigidBody*, plat::phys::RigidBody*) override {}
    void EntityRemoved(plat::phys::RigidBody*) override {}
    void ContactPointDetail(const plat::phys::ContactEvent& event) override;

    // The distance the body is moved for a contact of that separation (negative inside).
    static float PushDistance(float distance) { return distance < 0.0f ? 0.25f - 0.8f * distance : 1.1f * distance + 0.25f; }

private:
    plat::phys::RigidBody* mRigidBody;
    RagdollController* mController;
};

class RagdollController : public ISimDuePose {
public:
    static constexpr int kNumBodies = 11;
    static constexpr float kDamping = 0.95f;
    static constexpr float kContactDamping = 0.2f;
    static constexpr float kDampingRecovered = 0.9f;
    static constexpr float kDampingRecoveryRate = (0.9f - 0.2f) / 4.0f;  // per second
    static constexpr float kBlendSeconds = 0.2f;
    static constexpr float kParkHeight = -10.0f;
    // The whole doll is at rest, and is put to sleep, once no body has strayed further than
    // the tolerance (metres) from where it lay for that long (seconds).
    static constexpr float kRestTolerance = 0.05f;
    static constexpr float kRestSeconds = 1.0f;
    // A living soldier's hit part hangs from his animated body by its joints; a joint pulled
    // further apart than this (metres) is torn (the part caught on what he walked through).
    // A driven body further than this from its animated pose puts the doll back on the pose
    // before a drive to it.
    static constexpr float kTornJoint = 0.3f;
    static constexpr std::uint32_t kBoneFilterFlags = 0x800;
    static constexpr const char* kDataFile = "ragdoll.hke";

    // The skeleton bone of each body, and the body of each bone's name in the data file.
    static std::uint16_t GetBoneOfBody(int body);
    // The first bone whose body is id, 0xFFFF when none.
    static std::uint32_t GetBoneOfRagdollBody(int id);

    // owner: the soldier as his bodies' owner property; skeleton: his bones (both kept);
    // systemGroup: the soldier's collision sub-group, or 0 to take one of its own (given
    // back when it goes).
    RagdollController(IRagdollSkeleton& skeleton, ISimBodyOwner* owner, std::uint32_t systemGroup = 0);
    ~RagdollController() override;
    RagdollController(const RagdollController&) = delete;
    RagdollController& operator=(const RagdollController&) = delete;

    // Finds "ragdoll.hke" through the content files and builds the ragdoll from it; false
    // (with the line) when it is missing or refused. The skeleton is in the T pose.
    bool Initialize();
    // The same from data already read (the tests' and the tool's way in).
    bool Initialize(const RagdollData& data);

    void AddToWorld();
    void RemoveFromWorld();
    void SetPhantomMode(bool on);
    void Activate();
    // A hit on a bone: drives the hit body, its ragdoll parent and everything below it, and
    // applies the impulse at the point (world space) to the hit body.
    void ApplyImpulse(std::uint16_t bone, const KQVector3& point, const KQVector3& impulse, float blendSeconds);
    // True when the skeleton was changed. A living soldier's doll of phantoms is not posed
    // here: it is due a pose, which the scene's next ray that may meet it gives it.
    bool Update();
    // ISimDuePose: the doll takes its pose when the ray passes within kPoseReach of the
    // soldier's middle, now or where it was last posed (before its first pose, any ray that
    // can meet it poses it).
    bool PoseForRay(const KQVector3& from, const KQVector3& to, std::uint32_t excludeMask,
                    const ISimBodyOwner* ignore) override;
    void LeaveDueScene() override { mDueScene = nullptr; }
    bool IsPoseDue() const { return mDueScene != nullptr; }
    // Metres from the soldier's middle (kMiddleHeight above his place) that hold every limb
    // of any pose, with room to spare.
    static constexpr float kPoseReach = 1.5f;
    static constexpr float kMiddleHeight = 0.9f;
    void ResetByAnimation();
    void SetPhantomPose(const KQVector3& displacement);
    void ClearBlendState() { mFlags &= ~(kFlag_PhysicsEnabled | kFlag_DrivePending); }
    bool IsInWorld() const { return (mFlags & kFlag_InWorld) != 0; }
    bool IsPhantomMode() const { return (mFlags & kFlag_PhantomMode) != 0; }
    bool IsPhysicsEnabled() const { return (mFlags & kFlag_PhysicsEnabled) != 0; }
    bool IsDrivePending() const { return (mFlags & kFlag_DrivePending) != 0; }
    // Any body awake in the world.
    bool IsActive() const;
    // How long the whole doll has lain still (seconds).
    float GetRestTime() const { return mRestTime; }

    // Told by a body's listener: that body's damping drops to the contact value.
    void OnExtremityContact(plat::phys::RigidBody* body);

    // --- What the tests and the soldier read
    std::uint32_t GetSystemGroup() const { return mSystemGroup; }
    plat::phys::RigidBody* GetBody(int i) const { return i >= 0 && i < kNumBodies ? mBodies[i] : nullptr; }
    plat::phys::Phantom* GetPhantom(int i) const { return i >= 0 && i < kNumBodies ? mPhantoms[i] : nullptr; }
    bool IsBodyDriven(int i) const { return i >= 0 && i < kNumBodies && mBodyDriven[i] != 0; }
    int GetParentBody(int i) const { return i >= 0 && i < kNumBodies ? mParentBody[i] : -1; }
    float GetDamping(int i) const { return i >= 0 && i < kNumBodies ? mDamping[i].linear : 0.0f; }
    const float* GetGains(int i) const { return mGains[i]; }
    float GetBlendTime() const { return mBlendTime; }
    std::int32_t GetNumConstraints() const { return static_cast<std::int32_t>(mConstraints.size()); }
    bool HasListener(int i) const { return i >= 0 && i < kNumBodies && mListeners[i] != nullptr; }
    // The number of controllers sharing the T pose and the bone tables.
    static std::int32_t GetSkeletonCount();

private:
    enum Flags : std::uint8_t {
        kFlag_PhysicsEnabled = 1 << 0,
        kFlag_DrivePending = 1 << 2,
        kFlag_InWorld = 1 << 4,
        kFlag_PhantomMode = 1 << 5,
    };
    struct Damping;
    class DampingAction;

    plat::phys::World* GetWorld() const;
    // A doll of phantoms in the world is due a pose (the scene's list holds it once).
    void MarkPoseDue();
    void CancelPoseDue();
    KQVector3 Middle() const;
    void SetBodyDriven(int i, bool driven);
    // The animated skeleton's bones in world space.
    void SetAnimationPose();
    void ApplyRagdollPose();
    void BlendLimbsToTPose();
    RagdollPose BodyTarget(int i) const;
    void SetGains(float position, float velocity);
    // Puts the doll to sleep once it has lain still for kRestSeconds.
    void UpdateRest(float dt);
    // Puts a driven part whose joint to an animated body is torn back on the animated pose.
    void RejoinTornParts();
    // A driven body lies further than kTornJoint from the animated pose; every body put on
    // that pose, at rest.
    bool IsTornFromPose() const;
    void PlaceOnPose();
    // Body i on the animated pose, at rest.
    void PlaceBodyOnPose(int i);
    float JointGap(int parent, int child) const;
    void RestartRest() {
        mRestTime = 0.0f;
        mRestAnchored = false;
    }

    IRagdollSkeleton& mSkeleton;
    ISimBodyOwner* mOwner;
    std::uint8_t mFlags = kFlag_PhantomMode;
    std::uint32_t mSystemGroup = 0;
    std::uint32_t mFilterWord = 0;
    // The scene whose list holds the doll while it is due a pose; where it was last posed.
    SimScene* mDueScene = nullptr;
    KQVector3 mPosedMiddle{0.0f, 0.0f, 0.0f};
    bool mPosedInWorld = false;
    bool mOwnsSystemGroup = false;
    float mBlendTime = 0.0f;
    bool mBuilt = false;
    plat::phys::RigidBody* mBodies[kNumBodies] = {};
    plat::phys::Phantom* mPhantoms[kNumBodies] = {};
    int mParentBody[kNumBodies] = {};
    std::uint8_t mBodyDriven[kNumBodies] = {};
    float mGains[kNumBodies][4] = {};
    RagdollCollisionListener* mListeners[kNumBodies] = {};
    std::vector<std::unique_ptr<plat::phys::Constraint>> mConstraints;
    struct Damping {
        float linear = kDamping;
        float angular = kDamping;
    };
    Damping mDamping[kNumBodies];
    std::unique_ptr<DampingAction> mDampingActions[kNumBodies];
    // The skeleton's bones in world space, as SetAnimationPose found them.
    std::vector<RagdollPose> mBoneWorld;
    // Impulses given while the drive to the pose is pending: the drive sets the bodies'
    // speeds, so they are given again after it (at most a few a frame; more are dropped).
    struct PendingImpulse {
        int body = 0;
        KQVector3 point{0.0f, 0.0f, 0.0f};
        KQVector3 impulse{0.0f, 0.0f, 0.0f};
    };
    static constexpr int kMaxPendingImpulses = 4;
    PendingImpulse mPendingImpulses[kMaxPendingImpulses];
    int mNumPendingImpulses = 0;
    // The rest test: where each body lay when the doll last moved, and since when.
    KQVector3 mRestAnchor[kNumBodies];
    bool mRestAnchored = false;
    float mRestTime = 0.0f;
};
