/*
 * Gives an animated soldier a jointed set of capsule bodies and moves poses both ways between
 * skeleton and physics. Initialize builds bodies, phantoms and joints from the ragdoll data, and
 * AddToWorld puts either the phantoms or the bodies into the physics world, by mode. Until a hit
 * or Activate enables physics, the animation places the doll; afterwards Update drives it to the
 * animated pose once, lets the driven bodies move and writes their poses back to the bones. The
 * bone tables in RagdollShared serve the built controllers together and are counted. mBoneWorld is
 * the working pose of the frame: SetAnimationPose must fill it before BodyTarget can give a body's
 * place.
 */
#include "human/motion/RagdollController.h"

#include <algorithm>
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/RagdollData.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysShapes.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/physics/RigidBodyCollisionFilter.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace {

// The skeleton bone of each body, and each body's ragdoll parent by the table.
constexpr std::uint16_t kBodyBones[RagdollController::kNumBodies] = {0, 1, 2, 5, 6, 9, 12, 13, 17, 19, 20};
// The first two are the position and velocity gains, which SetGains replaces; it leaves the last
// two as they start here.
constexpr float kGainsAtStart[4] = {1.0f, 1.0f, 10.0f, 100.0f};
// These two go into the body's own description and stay fixed; the changing damping that contacts
// reset is applied apart from them, by DampingAction.
constexpr float kBodyLinearDamping = 0.05f;
constexpr float kBodyAngularDamping = 0.85f;
constexpr float kSleepLinear = 1.6f;
constexpr float kSleepAngular = 2.5f;

// Takes b as given in a's space and returns it in the space a is given in, so the order matters.
// With a at (1, 0, 0) unturned and b at (0, 2, 0), the result lies at (1, 2, 0); with a turned,
// b's position is turned before it is added.
RagdollPose Compose(const RagdollPose& a, const RagdollPose& b) {
    RagdollPose out;
    out.rotation = a.rotation * b.rotation;
    out.position = a.position + a.rotation.Rotate(b.position);
    return out;
}

// The conjugate undoes a rotation only if the quaternion has unit length, so poses passed here
// must be normalised. Composing the result with the same pose gives the identity.
RagdollPose Inverse(const RagdollPose& a) {
    RagdollPose out;
    out.rotation = KQQuat(-a.rotation.x, -a.rotation.y, -a.rotation.z, a.rotation.w);
    out.position = out.rotation.Rotate(a.position) * -1.0f;
    return out;
}

// Reads the body's place in world space; the kit hands the quaternion over with w last.
RagdollPose BodyPose(const plat::phys::RigidBody& body) {
    float p[3], q[4];
    body.GetPosition(p);
    body.GetRotation(q);
    RagdollPose pose;
    pose.position = KQVector3(p[0], p[1], p[2]);
    pose.rotation = KQQuat(q[0], q[1], q[2], q[3]);
    return pose;
}

// What every controller shares: the T pose, the bone-to-body map and the bodies' offsets
// from their bones, made by the first controller and freed by the last.
struct RagdollShared {
    // Counts the controllers that finished Initialize, not those merely constructed. At 0 the
    // tables below hold nothing usable and the next Initialize fills them.
    std::int32_t count = 0;
    std::vector<RagdollPose> tPose;        // per bone, local
    std::vector<std::int32_t> highToLow;   // per bone, the body or -1
    std::vector<std::int32_t> boneParents; // per bone
    RagdollPose bodyOffsets[RagdollController::kNumBodies];
};

// Made on the first call, so no controller depends on the order in which the program's globals are
// set up.
RagdollShared& Shared() {
    static RagdollShared shared;
    return shared;
}

}  // namespace

// The kit's damping of one body: each step its velocities lose the factor's share per second.
class RagdollController::DampingAction : public plat::phys::Action {
public:
    // The damping is kept by reference to the controller's mDamping entry, so a value changed by a
    // contact or by Update counts from the next step. The entry must therefore outlive the action.
    DampingAction(plat::phys::RigidBody* body, const Damping& damping) : mBody(body), mDamping(damping) {}
    void Apply(plat::phys::World&, float dt) override {
        // A keyframed body gets its velocity from ApplyHardKeyframe, sized to reach the target in
        // the frame; damping it would leave it short of the pose.
        if (!mBody || mBody->GetMotionType() == plat::phys::kMotion_Keyframed) return;
        // With a damping of 2 and a step of 0.1 s, 0.8 of the speed is kept. The clamp matters for
        // strong damping or long steps: 50 over 0.03 s would give -0.5 and turn the motion round,
        // where the clamp stops the body instead.
        const float keepLinear = std::clamp(1.0f - mDamping.linear * dt, 0.0f, 1.0f);
        const float keepAngular = std::clamp(1.0f - mDamping.angular * dt, 0.0f, 1.0f);
        mBody->DampVelocities(keepLinear, keepAngular);
    }
    Phase GetPhase() const override { return kPhase_BeforeIntegration; }

private:
    plat::phys::RigidBody* mBody;
    const Damping& mDamping;
};

// --- The listener

RagdollCollisionListener::RagdollCollisionListener(plat::phys::RigidBody* body, RagdollController* controller)
    : mRigidBody(body), mController(controller) {
    // The destructor undoes both calls on the same body, so the listener has to be deleted before
    // its body.
    if (mRigidBody) {
        mRigidBody->AddContactListener(this);
        mRigidBody->SetReportContactPoints(true);
    }
}

RagdollCollisionListener::~RagdollCollisionListener() {
    if (mRigidBody) {
        mRigidBody->RemoveContactListener(this);
        mRigidBody->SetReportContactPoints(false);
    }
}

// Brings a limb that has sunk through a mesh triangle back toward the triangle's front and tells
// the controller about it. Contacts without a triangle, or where this body is not the event's
// first, are passed over.
void RagdollCollisionListener::ContactPointDetail(const plat::phys::ContactEvent& event) {
    if (event.bodyA != mRigidBody || event.bodyB == mRigidBody || !event.hasTriangle) return;
    const KQVector3 a(event.triangle[0][0], event.triangle[0][1], event.triangle[0][2]);
    const KQVector3 b(event.triangle[1][0], event.triangle[1][1], event.triangle[1][2]);
    const KQVector3 c(event.triangle[2][0], event.triangle[2][1], event.triangle[2][2]);
    // The winding of the triangle decides which side is its front. The length is left as it is,
    // since only the signs of the dot products below are used.
    const KQVector3 normal = (b - a).Cross(c - a);
    float p[3];
    mRigidBody->GetPosition(p);
    const KQVector3 centre(p[0], p[1], p[2]);
    // Only a body whose centre lies behind the triangle, pushed further behind it.
    if ((centre - a).Dot(normal) >= 0.0f) return;
    KQVector3 n(event.normal[0], event.normal[1], event.normal[2]);
    // A contact normal of no length cannot be normalised and gives no direction to push in.
    if (n.LengthSquared() <= 0.0f) return;
    n = n.Normalized();
    // Goes on only if the contact normal points to the triangle's back; reversing it then gives a
    // push toward the front.
    if (normal.Dot(n) >= 0.0f) return;
    n = n * -1.0f;
    const float d = PushDistance(event.distance);
    KQASSERT_TEXT(d > 0.0f, "distance > 0.0f");
    float moved[3];
    // The limit holds for each axis on its own, so a long push may change direction as well as
    // length.
    for (int i = 0; i < 3; ++i) moved[i] = p[i] + std::clamp(n[i] * d, -kMaxPush, kMaxPush);
    mRigidBody->SetPosition(moved);
    if (mController) mController->OnExtremityContact(mRigidBody);
}

// --- The controller

std::uint16_t RagdollController::GetBoneOfBody(int body) {
    // Body 3, for example, gives bone 5. An index outside the table gives 0xFFFF, as
    // GetBoneOfRagdollBody does for a body it cannot find.
    return body >= 0 && body < kNumBodies ? kBodyBones[body] : 0xFFFF;
}

// Searches the shared map backwards, from body to bone. The assertion checks the id against the
// number of bones, since the map has one entry per bone, and it fails while no controller has been
// built because the map is then empty.
std::uint32_t RagdollController::GetBoneOfRagdollBody(int id) {
    const RagdollShared& shared = Shared();
    KQASSERT_TEXT(id >= 0 && id < static_cast<int>(shared.highToLow.size()),
                  "ragdollId >= 0 && ragdollId < sHighToLowMap.Size()");
    for (std::size_t bone = 0; bone < shared.highToLow.size(); ++bone) {
        if (shared.highToLow[bone] == id) return static_cast<std::uint32_t>(bone);
    }
    return 0xFFFF;
}

std::int32_t RagdollController::GetSkeletonCount() { return Shared().count; }

RagdollController::RagdollController(IRagdollSkeleton& skeleton, ISimBodyOwner* owner, std::uint32_t systemGroup)
    : mSkeleton(skeleton), mOwner(owner), mSystemGroup(systemGroup) {
    // -1 means no ragdoll parent; the loops that climb mParentBody stop at it.
    for (int& parent : mParentBody) parent = -1;
}

// The order follows who points at whom: the world lets go first, then the listeners go while their
// bodies can still be told, then the joints and damping actions, and the bodies last. Phantoms are
// reference counted, so one reference is dropped instead of a delete.
RagdollController::~RagdollController() {
    RemoveFromWorld();
    for (RagdollCollisionListener*& listener : mListeners) {
        delete listener;
        listener = nullptr;
    }
    mConstraints.clear();
    for (int i = 0; i < kNumBodies; ++i) {
        mDampingActions[i].reset();
        if (mPhantoms[i]) mPhantoms[i]->RemoveReference();
        delete mBodies[i];
    }
    // A controller that never finished Initialize was not counted, so it must not lower the shared
    // count.
    if (!mBuilt) return;
    if (mOwnsSystemGroup) RigidBodyCollisionFilter::ReleaseSystemGroup(mSystemGroup);
    RagdollShared& shared = Shared();
    KQASSERT_TEXT(shared.count > 0, "sSkeletonCount > 0");
    // The last built controller empties the tables, which lets the next one start afresh with a
    // skeleton of another bone count.
    if (shared.count > 0 && --shared.count == 0) shared = RagdollShared();
}

// Reads the data file and hands it to the other Initialize. A missing file and one that cannot be
// parsed log the same line, and in both cases nothing has been built.
bool RagdollController::Initialize() {
    KQString path;
    KQModSystem* files = KQModSystem::Get();
    // The content files name drive paths: the file is opened through them, not directly.
    std::istream* in = files && files->FindFile(KQString(kDataFile), &path) ? files->OpenForReadBinary(path) : nullptr;
    if (!in) {
        KQChannelLine(0, "RagdollController::Initialize. Unable to find the havok ragdoll data (ragdoll.hke)");
        return false;
    }
    KQModStreamCloser closer(in);
    RagdollData data;
    if (!data.Read(*in)) {
        KQChannelLine(0, "RagdollController::Initialize. Unable to find the havok ragdoll data (ragdoll.hke)");
        return false;
    }
    return Initialize(data);
}

// Builds the doll once; a second call returns true and changes nothing. The bodies stay out of the
// physics world until AddToWorld.
bool RagdollController::Initialize(const RagdollData& data) {
    if (mBuilt) return true;
    RagdollShared& shared = Shared();
    const std::uint16_t numBones = mSkeleton.GetNumBones();
    const bool first = shared.count == 0;
    // The shared tables are indexed by bone number, so a skeleton with another bone count cannot
    // use them while a built controller still holds them.
    if (!first && shared.tPose.size() != numBones) {
        KQChannelLine(0, "RagdollController::Initialize - a skeleton of ", numBones, " bones beside one of ",
                      shared.tPose.size(), ", no ragdoll");
        return false;
    }
    if (first) {
        shared.tPose.assign(numBones, RagdollPose());
        shared.boneParents.assign(numBones, -1);
        for (std::uint16_t bone = 0; bone < numBones; ++bone) {
            // The skeleton's local pose at this moment becomes the T pose for the controllers that
            // share the tables, so the first one has to be built while its skeleton stands in that
            // pose.
            mSkeleton.GetBoneLocal(bone, shared.tPose[bone].position, shared.tPose[bone].rotation);
            shared.boneParents[bone] = mSkeleton.GetBoneParent(bone);
        }
    }
    // The T pose in the soldier's own space, where the file places the bodies.
    std::vector<RagdollPose> model(numBones);
    for (std::uint16_t bone = 0; bone < numBones; ++bone) {
        const std::int32_t parent = shared.boneParents[bone];
        // Parents are expected to have lower numbers than their children, so the parent's model
        // pose is ready when it is needed. A bone that breaks this order is treated as a root.
        model[bone] = parent >= 0 && parent < bone ? Compose(model[parent], shared.tPose[bone]) : shared.tPose[bone];
    }
    // Zero asks for a new system group, which the destructor gives back; a group passed to the
    // constructor remains the caller's.
    if (mSystemGroup == 0) {
        mSystemGroup = RigidBodyCollisionFilter::GetNewSystemGroup();
        mOwnsSystemGroup = true;
    }
    const std::uint32_t word = RigidBodyCollisionFilter::CalcFilterInfo(kBoneFilterFlags, mSystemGroup);
    mFilterWord = word;

    // Translates an index in the data to an index in mBodies, for the joints further down. It
    // stays -1 for data bodies that match no bone of the table.
    std::vector<std::int32_t> bodyOfData(data.mBodies.size(), -1);
    if (first) shared.highToLow.assign(numBones, -1);
    for (int k = 0; k < kNumBodies; ++k) {
        const std::uint16_t bone = kBodyBones[k];
        if (bone >= numBones) continue;
        const std::int32_t found = data.FindBody(std::string("Ragdoll ") + HumanMotion::GetBoneTypeName(bone));
        // A bone without a body in the data leaves its mBodies entry null, which is why loops over
        // the bodies test for null.
        if (found < 0) continue;
        const RagdollBodyData& source = data.mBodies[static_cast<std::size_t>(found)];
        bodyOfData[static_cast<std::size_t>(found)] = k;
        // A capsule along the box's longest side, as wide as 0.8 of its next side.
        int m = 0;
        for (int i = 1; i < 3; ++i) {
            if (source.size[i] > source.size[m]) m = i;
        }
        const int o1 = (m + 1) % 3, o2 = (m + 2) % 3;
        const int b = source.size[o1] >= source.size[o2] ? o1 : o2;
        // Box sides of 0.1, 0.4 and 0.2 give m = 1 and b = 2, so the radius is 0.08 and half is
        // 0.2 - 0.08 = 0.12. With its round ends the capsule is 2 * (0.12 + 0.08) = 0.4 long, the
        // length of the box.
        const float radius = 0.5f * source.size[b] * 0.8f;
        const float half = std::max(0.0f, 0.5f * source.size[m] - radius);
        float from[3] = {0.0f, 0.0f, 0.0f}, to[3] = {0.0f, 0.0f, 0.0f};
        from[m] = -half;
        to[m] = half;
        auto* capsule = new plat::phys::CapsuleShape(from, to, radius);
        plat::phys::BodyDesc desc;
        desc.shape = capsule;
        desc.mass = source.mass;
        if (source.mass > 0.0f) {
            // The inertia of a sphere as wide as the capsule: a thin limb's own inertia about its
            // long axis is so small that the solver keeps it spinning, and the doll crawls on
            // the ground and never comes to rest.
            desc.motion = plat::phys::kMotion_SphereInertia;
        } else {
            KQASSERT_TEXT(false, "0");
            desc.motion = plat::phys::kMotion_Fixed;
        }
        desc.friction = 0.5f;
        desc.restitution = 0.5f;
        // Limbs settle and sleep as a doll at rest should, rather than trembling on.
        desc.linearDamping = kBodyLinearDamping;
        desc.angularDamping = kBodyAngularDamping;
        desc.sleepLinear = kSleepLinear;
        desc.sleepAngular = kSleepAngular;
        for (int i = 0; i < 3; ++i) desc.position[i] = source.position[i];
        for (int i = 0; i < 4; ++i) desc.rotation[i] = source.rotation[i];
        desc.filterWord = word;
        mBodies[k] = new plat::phys::RigidBody(desc);
        mBodies[k]->SetOwner(mOwner);
        mBodies[k]->SetNumber(bone);
        // The nearest ancestor bone with a body is the body's ragdoll parent.
        for (std::int32_t up = shared.boneParents[bone]; up >= 0; up = shared.boneParents[static_cast<std::size_t>(up)]) {
            const auto at = std::find(std::begin(kBodyBones), std::end(kBodyBones), static_cast<std::uint16_t>(up));
            // Bodies are made in table order, so an ancestor counts only if it stands earlier in
            // kBodyBones. If the nearest one has no body, the climb goes on to the next above it.
            if (at != std::end(kBodyBones) && mBodies[at - std::begin(kBodyBones)]) {
                mParentBody[k] = static_cast<int>(at - std::begin(kBodyBones));
                break;
            }
        }
        if (first) {
            shared.highToLow[bone] = k;
            RagdollPose placed;
            placed.position = KQVector3(source.position[0], source.position[1], source.position[2]);
            placed.rotation = KQQuat(source.rotation[0], source.rotation[1], source.rotation[2], source.rotation[3]);
            // Keeps the body's pose as seen from its bone. With no rotation, a bone at height 1.0
            // and a body at 1.2 give an offset of 0.2; when the animation lifts the bone to 1.5,
            // BodyTarget puts the body at 1.7, and ApplyRagdollPose takes the 0.2 off again.
            shared.bodyOffsets[k] = Compose(Inverse(model[bone]), placed);
        }
        for (int g = 0; g < 4; ++g) mGains[k][g] = kGainsAtStart[g];
        plat::phys::PhantomDesc phantom;
        phantom.shape = capsule;
        for (int i = 0; i < 3; ++i) phantom.position[i] = source.position[i];
        for (int i = 0; i < 4; ++i) phantom.rotation[i] = source.rotation[i];
        phantom.filterWord = word;
        // Posed from the animation each frame: it meets no fixed body and no other phantom.
        phantom.posed = true;
        mPhantoms[k] = new plat::phys::Phantom(phantom);
        mPhantoms[k]->SetOwner(mOwner);
        // The doll is what shots and sight rays meet of a living soldier: its limb's bone.
        mPhantoms[k]->SetNumber(bone);
        mPhantoms[k]->SetRayTarget(true);
        // Gives up the creating reference, which had to last until both the body and the phantom
        // were made with this one shape.
        capsule->RemoveReference();
        mDampingActions[k] = std::make_unique<DampingAction>(mBodies[k], mDamping[k]);
    }
    for (const RagdollConstraintData& c : data.mConstraints) {
        if (!plat::phys::Constraint::IsKnownKind(c.kind)) {
            KQChannelLine(0, "RagdollController::Initialize - a constraint of kind ", c.kind, " is not supported, skipped");
            continue;
        }
        const std::int32_t a = bodyOfData[c.bodyA], b = bodyOfData[c.bodyB];
        // A joint needs both its bodies; one whose limb was not built is dropped without a
        // message.
        if (a < 0 || b < 0) continue;
        plat::phys::ConstraintDesc desc;
        desc.kind = static_cast<plat::phys::ConstraintKind>(c.kind);
        // The order of the two bodies comes from the data and matters later: JointGap finds a
        // joint only with the parent as body A and the child as body B.
        desc.bodyA = mBodies[a];
        desc.bodyB = mBodies[b];
        for (int i = 0; i < 3; ++i) {
            desc.pivot[i] = c.pivot[i];
            desc.axis[i] = c.axis[i];
            desc.planeAxis[i] = c.planeAxis[i];
        }
        desc.minAngle = c.limits[0];
        desc.maxAngle = c.limits[1];
        desc.coneAngle = c.limits[2];
        desc.planeAngle = c.limits[3];
        desc.twistMin = c.limits[4];
        desc.twistMax = c.limits[5];
        mConstraints.push_back(std::make_unique<plat::phys::Constraint>(desc));
    }
    // Raised last, after the last failing return, so the count matches the controllers whose
    // destructors will lower it.
    ++shared.count;
    mBuilt = true;
    return true;
}

// Null while there is no scene or the scene has no physics; callers have to test for it.
plat::phys::World* RagdollController::GetWorld() const {
    SimScene* scene = SimScene::Get();
    SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
    return physics ? physics->GetHavokWorld() : nullptr;
}

void RagdollController::SetGains(float position, float velocity) {
    for (auto& gains : mGains) {
        gains[0] = position;
        gains[1] = velocity;
    }
}

// Puts the doll under the animation and enters it in the world as phantoms or as bodies, by mode.
// For a doll already in the world it still clears the blend state and makes the bodies keyframed
// before it returns.
void RagdollController::AddToWorld() {
    KQASSERT(mBuilt && "mRagdoll");
    ClearBlendState();
    for (int i = 0; i < kNumBodies; ++i) {
        mBodyDriven[i] = 0;
        if (mBodies[i]) mBodies[i]->SetMotionType(plat::phys::kMotion_Keyframed);
    }
    SetGains(1.0f, 1.0f);
    if (IsInWorld() || !mBuilt) return;
    plat::phys::World* world = GetWorld();
    KQASSERT(world && "world");
    if (!world) return;
    mFlags |= kFlag_InWorld;
    if (IsPhantomMode()) {
        // The phantoms stand wherever they were last posed, so the next ray must pose them without
        // the distance test in PoseForRay.
        mPosedInWorld = false;
        for (plat::phys::Phantom* phantom : mPhantoms) {
            if (phantom) world->AddPhantom(phantom);
        }
        for (RagdollCollisionListener*& listener : mListeners) {
            delete listener;
            listener = nullptr;
        }
        return;
    }
    for (int i = 0; i < kNumBodies; ++i) {
        if (!mBodies[i]) continue;
        world->AddBody(mBodies[i]);
        world->AddAction(mDampingActions[i].get());
        // Parked below the world until the pose places it.
        float p[3];
        mBodies[i]->GetPosition(p);
        p[2] = kParkHeight;
        mBodies[i]->SetPosition(p);
    }
    // Joints go in once their bodies are there, and RemoveFromWorld takes them out before the
    // bodies.
    for (auto& constraint : mConstraints) world->AddConstraint(constraint.get());
    for (int i = 0; i < kNumBodies; ++i) {
        if (!mBodies[i]) continue;
        KQASSERT(mListeners[i] == nullptr && "mExtremityCollisionListener[i] == NULL");
        delete mListeners[i];
        mListeners[i] = new RagdollCollisionListener(mBodies[i], this);
    }
}

// May be called at any time, also for a doll outside the world. The due pose is withdrawn before
// that test so that the scene keeps no pointer to this controller.
void RagdollController::RemoveFromWorld() {
    CancelPoseDue();
    if (!IsInWorld()) return;
    plat::phys::World* world = GetWorld();
    KQASSERT(world && "world");
    if (world) {
        // The mode must still be the one the doll was added with, or the wrong set of objects
        // would be taken out.
        if (IsPhantomMode()) {
            for (plat::phys::Phantom* phantom : mPhantoms) {
                if (phantom) world->RemovePhantom(phantom);
            }
        } else {
            for (auto& constraint : mConstraints) world->RemoveConstraint(constraint.get());
            for (int i = 0; i < kNumBodies; ++i) {
                if (!mBodies[i]) continue;
                world->RemoveAction(mDampingActions[i].get());
                world->RemoveBody(mBodies[i]);
            }
        }
    }
    for (RagdollCollisionListener*& listener : mListeners) {
        delete listener;
        listener = nullptr;
    }
    // Impulses waiting for the drive belong to this stay in the world and are dropped with it.
    mNumPendingImpulses = 0;
    mFlags &= ~kFlag_InWorld;
}

// Takes the doll out under the old mode, switches the flag and adds it again under the new one.
// Through AddToWorld this also makes the bodies keyframed again, so a caller that wants driven
// bodies must switch the mode first.
void RagdollController::SetPhantomMode(bool on) {
    if (IsPhantomMode() == on) return;
    const bool inWorld = IsInWorld();
    if (inWorld) RemoveFromWorld();
    if (on) {
        mFlags |= kFlag_PhantomMode;
    } else {
        mFlags &= ~kFlag_PhantomMode;
    }
    if (inWorld) AddToWorld();
}

// A driven body is dynamic and moves by physics, and the skeleton follows it; any other body is
// keyframed and follows the skeleton.
void RagdollController::SetBodyDriven(int i, bool driven) {
    KQASSERT(i >= 0 && i < kNumBodies && "boneIndex < mSimHuman->GetHumanMotion()->GetMotionManager()->GetNumBones()");
    if (i < 0 || i >= kNumBodies || !mBodies[i]) return;
    mBodyDriven[i] = driven ? 1 : 0;
    mBodies[i]->SetMotionType(driven ? plat::phys::kMotion_Dynamic : plat::phys::kMotion_Keyframed);
    // The body may have been put to sleep by UpdateRest, and it would not start to move by itself.
    if (driven) mBodies[i]->Activate();
}

// Hands the whole doll to physics. The next Update with a frame time above zero drives it to the
// animated pose, which gives the bodies the soldier's own motion to fall with.
void RagdollController::Activate() {
    const bool was = IsPhysicsEnabled();
    if (IsPhantomMode()) {
        const bool inWorld = IsInWorld();
        if (inWorld) RemoveFromWorld();
        mFlags &= ~kFlag_PhantomMode;
        if (inWorld) AddToWorld();
    }
    // Has to follow the change of mode, because AddToWorld sets the bodies back to keyframed.
    for (int i = 0; i < kNumBodies; ++i) SetBodyDriven(i, true);
    ClearBlendState();
    mFlags |= kFlag_DrivePending | kFlag_PhysicsEnabled;
    mBlendTime = 0.0f;
    RestartRest();
    // Bodies that just entered the world are still parked below it and need a place. If physics
    // was already on they stay where they have moved to.
    if (!was) ResetByAnimation();
}

// Hits one limb. If its body is still keyframed, that body, those below it and usually its parent
// become driven, while the rest of the doll goes on following the animation. Bones without a body
// are ignored.
void RagdollController::ApplyImpulse(std::uint16_t bone, const KQVector3& point, const KQVector3& impulse,
                                     float blendSeconds) {
    const RagdollShared& shared = Shared();
    const std::int32_t r = bone < shared.highToLow.size() ? shared.highToLow[bone] : -1;
    if (r < 0 || !mBodies[r]) return;
    KQASSERT(blendSeconds >= 0.0f && "blendSeconds >= 0.0f");
    if (!mBodyDriven[r]) {
        // Before the bodies are driven, since leaving phantom mode adds the doll again and makes
        // its bodies keyframed.
        SetPhantomMode(false);
        // The test is above zero, not at least zero: body 0 is not loosened by a hit on one of its
        // children, so it goes on carrying the doll along with the soldier.
        if (mParentBody[r] > 0) SetBodyDriven(mParentBody[r], true);
        for (int i = 0; i < kNumBodies; ++i) {
            // The climb starts at the body itself, so the hit body is included along with those
            // below it.
            for (int up = i; up >= 0; up = mParentBody[up]) {
                if (up == r) {
                    SetBodyDriven(i, true);
                    break;
                }
            }
        }
        const bool was = IsPhysicsEnabled();
        ClearBlendState();
        mFlags |= kFlag_DrivePending | kFlag_PhysicsEnabled;
        if (!was) ResetByAnimation();
    }
    RestartRest();
    // The coming drive sets new velocities and would wipe out this push, so it is noted and
    // applied again after the drive. Once the list is full, a further hit has just the direct push
    // below.
    if (IsDrivePending() && mNumPendingImpulses < kMaxPendingImpulses) {
        PendingImpulse& pending = mPendingImpulses[mNumPendingImpulses++];
        pending.body = r;
        pending.point = point;
        pending.impulse = impulse;
    }
    const float j[3] = {impulse.x, impulse.y, impulse.z};
    const float at[3] = {point.x, point.y, point.z};
    mBodies[r]->ApplyImpulseAtPoint(j, at);
}

// Brings the doll and the skeleton together for one frame. Returns true when the skeleton was
// written from the bodies, and false when the animated pose was left as it was.
bool RagdollController::Update() {
    if (!IsInWorld()) return false;
    if (!IsPhysicsEnabled()) {
        if (IsPhantomMode()) {
            // Phantoms are posed when a ray comes near them rather than every frame, which spares
            // dolls that nothing is shot at.
            MarkPoseDue();
        } else {
            ResetByAnimation();
        }
        return false;
    }
    const float dt = mSkeleton.GetFrameTime();
    for (Damping& damping : mDamping) {
        // Damping climbs back after a contact in steps that grow with the frame time, and stops
        // just short of kDampingRecovered.
        const float raised = damping.linear + dt * kDampingRecoveryRate;
        if (raised < kDampingRecovered) damping.linear = raised;
    }
    // Reads the animated bones before ApplyRagdollPose overwrites some of them further down; the
    // drive targets are taken from this pose.
    SetAnimationPose();
    if (IsDrivePending()) {
        // Without frame time there is no speed that reaches the pose, and 1 / dt would divide by
        // zero. The drive stays pending for a later frame.
        if (dt <= 0.0f) return false;
        SetGains(1.0f, 1.0f);
        mFlags &= ~kFlag_DrivePending;
        // The drive takes each body to its pose within the frame, at the speed that takes. A
        // doll the hits left lying away from the animated soldier (shot in the pelvis, all of
        // it lies where he was hit while he fights on) starts from his pose: from a metre off,
        // the drive would throw it up at some 60 m/s.
        if (IsTornFromPose()) PlaceOnPose();
        for (int i = 0; i < kNumBodies; ++i) {
            if (!mBodies[i]) continue;
            const RagdollPose target = BodyTarget(i);
            const float p[3] = {target.position.x, target.position.y, target.position.z};
            const float q[4] = {target.rotation.x, target.rotation.y, target.rotation.z, target.rotation.w};
            mBodies[i]->ApplyHardKeyframe(p, q, 1.0f / dt);
        }
        SetGains(0.0f, 0.0f);
        // The hits since the drive was asked for push on top of it.
        for (int k = 0; k < mNumPendingImpulses; ++k) {
            const PendingImpulse& pending = mPendingImpulses[k];
            if (!mBodies[pending.body]) continue;
            const float j[3] = {pending.impulse.x, pending.impulse.y, pending.impulse.z};
            const float at[3] = {pending.point.x, pending.point.y, pending.point.z};
            mBodies[pending.body]->ApplyImpulseAtPoint(j, at);
        }
        mNumPendingImpulses = 0;
    } else if (dt > 0.0f) {
        // The bodies the hit left keyframed follow the animation.
        for (int i = 0; i < kNumBodies; ++i) {
            // Driven bodies are left to the physics. Their keyframed neighbours are moved by
            // velocity rather than set in place, so the joints carry the motion over.
            if (!mBodies[i] || mBodyDriven[i]) continue;
            const RagdollPose target = BodyTarget(i);
            const float p[3] = {target.position.x, target.position.y, target.position.z};
            const float q[4] = {target.rotation.x, target.rotation.y, target.rotation.z, target.rotation.w};
            mBodies[i]->ApplyHardKeyframe(p, q, 1.0f / dt);
        }
    }
    UpdateRest(dt);
    RejoinTornParts();
    // Must come before ApplyRagdollPose, which reads the blended bones to work out the world poses
    // of the bones below them.
    BlendLimbsToTPose();
    ApplyRagdollPose();
    return true;
}

// Returns 0 when no joint links the two in this order, so such a pair never counts as torn.
float RagdollController::JointGap(int parent, int child) const {
    for (const auto& constraint : mConstraints) {
        if (constraint->GetBodyA() == mBodies[parent] && constraint->GetBodyB() == mBodies[child])
            return constraint->GetPivotDistance();
    }
    return 0.0f;
}

// Looks at driven bodies alone, since the keyframed ones are brought to their targets anyway. One
// body too far off is enough.
bool RagdollController::IsTornFromPose() const {
    for (int i = 0; i < kNumBodies; ++i) {
        if (!mBodies[i] || !mBodyDriven[i]) continue;
        float p[3];
        mBodies[i]->GetPosition(p);
        if ((BodyTarget(i).position - KQVector3(p[0], p[1], p[2])).LengthSquared() > kTornJoint * kTornJoint)
            return true;
    }
    return false;
}

// Sets the velocities to zero as well, or the body would leave its new place with the speed it had
// before. The target comes from mBoneWorld, so SetAnimationPose must have run for this frame.
void RagdollController::PlaceBodyOnPose(int i) {
    const float still[3] = {0.0f, 0.0f, 0.0f};
    const RagdollPose target = BodyTarget(i);
    const float p[3] = {target.position.x, target.position.y, target.position.z};
    const float q[4] = {target.rotation.x, target.rotation.y, target.rotation.z, target.rotation.w};
    mBodies[i]->SetPosition(p);
    mBodies[i]->SetRotation(q);
    mBodies[i]->SetLinearVelocity(still);
    mBodies[i]->SetAngularVelocity(still);
}

void RagdollController::PlaceOnPose() {
    for (int i = 0; i < kNumBodies; ++i) {
        if (mBodies[i]) PlaceBodyOnPose(i);
    }
}

void RagdollController::RejoinTornParts() {
    // The animated body moves where the soldier goes; a wall he passes through holds his hit
    // part back, and the skeleton would take it metres behind him.
    for (int i = 0; i < kNumBodies; ++i) {
        const int parent = mParentBody[i];
        // Looks for the seam between the two halves: a driven body whose parent is still
        // keyframed. Joints between two driven bodies are left to the physics.
        if (!mBodies[i] || !mBodyDriven[i] || parent < 0 || mBodyDriven[parent]) continue;
        if (!(JointGap(parent, i) > kTornJoint)) continue;
        // Moves the torn body and those below it together; placing it alone would tear the next
        // joint down instead.
        for (int k = 0; k < kNumBodies; ++k) {
            bool below = false;
            for (int up = k; up >= 0 && !below; up = mParentBody[up]) below = up == i;
            if (below && mBodies[k]) PlaceBodyOnPose(k);
        }
    }
}

// Puts the doll to sleep once its bodies have stayed near their anchors for kRestSeconds.
void RagdollController::UpdateRest(float dt) {
    // Only the whole doll rests: the hit limbs of a living soldier go on with him.
    for (int i = 0; i < kNumBodies; ++i) {
        if (mBodies[i] && !mBodyDriven[i]) {
            RestartRest();
            return;
        }
    }
    bool still = mRestAnchored;
    for (int i = 0; i < kNumBodies; ++i) {
        if (!mBodies[i]) continue;
        float p[3];
        mBodies[i]->GetPosition(p);
        const KQVector3 at(p[0], p[1], p[2]);
        // Distance is measured from the anchor and not from the last frame, so a slow creep adds
        // up and starts the wait again. Without an anchor the loop ends at the first body.
        if (!still || (at - mRestAnchor[i]).LengthSquared() > kRestTolerance * kRestTolerance) {
            still = false;
            break;
        }
    }
    if (!still) {
        // New anchors are taken for the whole doll, even if a single body moved, so the places
        // compared later belong to one moment.
        for (int i = 0; i < kNumBodies; ++i) {
            if (!mBodies[i]) continue;
            float p[3];
            mBodies[i]->GetPosition(p);
            mRestAnchor[i] = KQVector3(p[0], p[1], p[2]);
        }
        mRestAnchored = true;
        mRestTime = 0.0f;
        return;
    }
    mRestTime += dt;
    if (mRestTime < kRestSeconds) return;
    // The kit's own sleep waits for every body of the doll to be slow at one moment, which
    // a doll of light limbs on a mesh never quite is.
    for (plat::phys::RigidBody* body : mBodies) {
        // Once the time is reached this runs on each further Update, so a body woken by a
        // neighbour sleeps again unless the doll has moved off its anchors.
        if (body && body->IsActive()) body->Deactivate();
    }
}

void RagdollController::SetAnimationPose() {
    const std::uint16_t numBones = mSkeleton.GetNumBones();
    mBoneWorld.resize(numBones);
    RagdollPose soldier;
    soldier.position = mSkeleton.GetWorldPosition();
    soldier.rotation = mSkeleton.GetWorldRotation();
    for (std::uint16_t bone = 0; bone < numBones; ++bone) {
        RagdollPose local;
        mSkeleton.GetBoneLocal(bone, local.position, local.rotation);
        const std::int32_t parent = mSkeleton.GetBoneParent(bone);
        // A parent with a lower number already has its world pose. A bone without one hangs
        // directly from the soldier's own place in the world.
        mBoneWorld[bone] = Compose(parent >= 0 && parent < bone ? mBoneWorld[parent] : soldier, local);
    }
}

RagdollPose RagdollController::BodyTarget(int i) const {
    const std::uint16_t bone = kBodyBones[i];
    // Before the first SetAnimationPose, or for a bone the skeleton lacks, this returns the
    // default pose instead of reading past the end.
    if (bone >= mBoneWorld.size()) return RagdollPose();
    return Compose(mBoneWorld[bone], Shared().bodyOffsets[i]);
}

// Writes driven bodies back into the skeleton. Bones are taken from the lowest number up, so a
// parent's entry in mBoneWorld already holds its physical pose when a child is worked out from it.
void RagdollController::ApplyRagdollPose() {
    const RagdollShared& shared = Shared();
    const std::uint16_t numBones = mSkeleton.GetNumBones();
    if (mBoneWorld.size() != numBones) return;
    RagdollPose soldier;
    soldier.position = mSkeleton.GetWorldPosition();
    soldier.rotation = mSkeleton.GetWorldRotation();
    for (std::uint16_t bone = 0; bone < numBones; ++bone) {
        const std::int32_t parent = mSkeleton.GetBoneParent(bone);
        const RagdollPose& above = parent >= 0 && parent < bone ? mBoneWorld[parent] : soldier;
        const std::int32_t body = bone < shared.highToLow.size() ? shared.highToLow[bone] : -1;
        if (body >= 0 && mBodies[body] && mBodyDriven[body]) {
            // Removes the body's offset to find the bone, then expresses the bone in its parent's
            // space. With no rotation, a body at height 1.7 with an offset of 0.2 means a bone at
            // 1.5, and under a parent at 1.0 the local height is 0.5.
            const RagdollPose world = Compose(BodyPose(*mBodies[body]), Inverse(shared.bodyOffsets[body]));
            const RagdollPose local = Compose(Inverse(above), world);
            mSkeleton.SetBoneLocal(bone, local.position, local.rotation);
            mBoneWorld[bone] = world;
        } else {
            RagdollPose local;
            mSkeleton.GetBoneLocal(bone, local.position, local.rotation);
            // The bone keeps its local pose but gets a new world pose, so hands and other ends
            // move along with the limb that carries them.
            mBoneWorld[bone] = Compose(above, local);
        }
    }
}

// Eases the bones that have no body toward the T pose over kBlendSeconds, counted from the zero
// Activate sets. Halfway through f is 0.5, so a local position of 0.2 with 0.4 in the T pose
// becomes 0.3. After that time it writes nothing.
void RagdollController::BlendLimbsToTPose() {
    mBlendTime += mSkeleton.GetFrameTime();
    if (mBlendTime > kBlendSeconds) return;
    const float f = mBlendTime / kBlendSeconds;
    KQASSERT(f >= 0.0f && f <= 1.0f && "blendFactor >= 0.0f && blendFactor <= 1.0f");
    const RagdollShared& shared = Shared();
    const std::uint16_t numBones = std::min<std::uint16_t>(mSkeleton.GetNumBones(),
                                                           static_cast<std::uint16_t>(shared.tPose.size()));
    for (std::uint16_t bone = 0; bone < numBones; ++bone) {
        if (bone < shared.highToLow.size() && shared.highToLow[bone] >= 0) continue;
        KQVector3 position;
        KQQuat rotation;
        mSkeleton.GetBoneLocal(bone, position, rotation);
        position = position + (shared.tPose[bone].position - position) * f;
        KQQuat blended;
        KQQuat::FastSlerp(blended, rotation, shared.tPose[bone].rotation, f);
        mSkeleton.SetBoneLocal(bone, position, blended);
    }
}

// The height is added along the world's z axis and does not turn with the soldier.
KQVector3 RagdollController::Middle() const {
    return mSkeleton.GetWorldPosition() + KQVector3(0.0f, 0.0f, kMiddleHeight);
}

// Puts the posing off until the scene asks through PoseForRay. A controller already on the list is
// not added twice, and without a scene to keep a list it is posed at once.
void RagdollController::MarkPoseDue() {
    if (mDueScene) return;
    SimScene* scene = SimScene::Get();
    if (!scene) {
        ResetByAnimation();
        return;
    }
    scene->AddDuePose(this, mFilterWord);
    // Remembered so that the withdrawal goes to the scene that took the entry, and as the mark
    // that one is waiting.
    mDueScene = scene;
}

void RagdollController::CancelPoseDue() {
    if (!mDueScene) return;
    mDueScene->RemoveDuePose(this);
    mDueScene = nullptr;
}

namespace {

// Whether the segment from a to b passes within reach of the point.
bool PassesWithin(const KQVector3& a, const KQVector3& b, const KQVector3& point, float reach) {
    const KQVector3 span = b - a;
    const float lengthSquared = span.LengthSquared();
    // t is the share of the way along the segment nearest the point, held between its ends; a
    // segment of no length counts as its start. From (0, 0, 0) to (10, 0, 0), the point (12, 1, 0)
    // gives t = 1.2, held at 1, and a squared distance of 5: within a reach of 3 but not of 2.
    float t = lengthSquared > 0.0f ? (point - a).Dot(span) / lengthSquared : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return (a + span * t - point).LengthSquared() <= reach * reach;
}

}  // namespace

// Called for a waiting doll before a ray is cast. True means the scene can forget the entry,
// because the doll was posed or has no phantoms to pose; false leaves it waiting for another ray.
bool RagdollController::PoseForRay(const KQVector3& from, const KQVector3& to, std::uint32_t excludeMask,
                                   const ISimBodyOwner* ignore) {
    if (!IsPhantomMode() || !IsInWorld() || IsPhysicsEnabled()) {
        mDueScene = nullptr;
        return true;  // nothing of phantoms to pose: the scene forgets it
    }
    // The ray leaves the doll out as the physics world's ray does.
    if ((mFilterWord & excludeMask) != 0 || (ignore && ignore == mOwner)) return false;
    // Both places matter: where the soldier is now, and where his phantoms still stand. A ray
    // through the old place alone would otherwise meet limbs that have since moved away.
    if (mPosedInWorld && !PassesWithin(from, to, Middle(), kPoseReach) &&
        !PassesWithin(from, to, mPosedMiddle, kPoseReach))
        return false;
    mDueScene = nullptr;  // the scene drops it from its list
    // With mDueScene already null, the CancelPoseDue inside this call does nothing, and the entry
    // is left for the scene to remove on the true returned here.
    ResetByAnimation();
    return true;
}

// Sets the doll to the animated pose at once, with no drive. In phantom mode within the world the
// phantoms are moved; otherwise the bodies are.
void RagdollController::ResetByAnimation() {
    CancelPoseDue();
    if (IsPhantomMode() && IsInWorld()) {
        // Noted for PoseForRay, which needs to know where the phantoms were left standing.
        mPosedMiddle = Middle();
        mPosedInWorld = true;
    }
    SetAnimationPose();
    for (int i = 0; i < kNumBodies; ++i) {
        if (!mBodies[i]) continue;
        const RagdollPose target = BodyTarget(i);
        const float p[3] = {target.position.x, target.position.y, target.position.z};
        const float q[4] = {target.rotation.x, target.rotation.y, target.rotation.z, target.rotation.w};
        if (IsPhantomMode() && IsInWorld()) {
            // One move of the limb's bounds in the broad phase, not one for each half.
            if (mPhantoms[i]) mPhantoms[i]->SetPose(p, q);
        } else {
            mBodies[i]->SetPosition(p);
            mBodies[i]->SetRotation(q);
            // The body already has the target pose, so the keyframe asks for no movement and
            // clears a velocity left from an earlier one. Dynamic bodies are placed but keep their
            // speed.
            if (mBodies[i]->GetMotionType() == plat::phys::kMotion_Keyframed)
                mBodies[i]->ApplyHardKeyframe(p, q, 1.0f);
        }
    }
}

// Shifts the rigid bodies, not the entries of mPhantoms. They move by the same amount and keep
// their rotations, so the joints between them stay as they were.
void RagdollController::SetPhantomPose(const KQVector3& displacement) {
    for (plat::phys::RigidBody* body : mBodies) {
        if (!body) continue;
        float p[3];
        body->GetPosition(p);
        p[0] += displacement.x;
        p[1] += displacement.y;
        p[2] += displacement.z;
        body->SetPosition(p);
    }
}

// One body awake is enough. After UpdateRest has put the doll to sleep this returns false until
// something wakes a body.
bool RagdollController::IsActive() const {
    for (const plat::phys::RigidBody* body : mBodies) {
        if (body && body->IsActive()) return true;
    }
    return false;
}

// Starts the limb's linear damping again from kContactDamping. DampingAction reads the new value
// through its reference, and Update raises it again over the following frames.
void RagdollController::OnExtremityContact(plat::phys::RigidBody* body) {
    for (int i = 0; i < kNumBodies; ++i) {
        if (mBodies[i] == body) mDamping[i].linear = kContactDamping;
    }
}
