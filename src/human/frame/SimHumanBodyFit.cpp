// The soldier's body fit: the collision offset that keeps head and camera inside the
// cylinder, the bounding cylinders from the pose, the body's orientation (a prone soldier
// lies along the ground under it, from three ground probes), a rider's seat orientation, the
// world points of a few bones, and foliage contact through the stance phantom's penetration
// query.
#include <cmath>

#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/math/KQBoundbox.h"
#include "human/frame/SimHumanFrameShared.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "human/soldier/SimHumanTuning.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysShapes.h"
#include "simulation/SimDebugShapes.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace {

constexpr float kReachMargin = 1.1f;
constexpr float kCylinderMargin = 1.15f;
constexpr float kProbeLift = 0.55f;
constexpr float kProbeRetry = 1.5f;
constexpr float kProbeAhead = 0.55f;
constexpr float kProbeSide = 0.15f;
constexpr float kTwistShare = 0.7f;
constexpr float kLedgeDrop = 1.6f;
constexpr float kNormalLift = 1.2f;
constexpr float kMinNormalZ = 0.01f;
// The "drawpronepoints" spheres.
constexpr float kPronePointRadius = 0.05f;
constexpr std::uint32_t kPronePointColour = 0xFFFF0000u;
constexpr float kTiltFollow = 0.2f;
constexpr float kEyeLift = 0.15f;
constexpr float kHeadMargin = 0.15f;
constexpr float kCameraMargin = 0.11f;
constexpr std::uint32_t kEyeBone = 22;
// Foliage bodies carry this bit in their root collidable's filter word.
constexpr std::uint32_t kFoliageBit = 8;

// The shortest rotation turning the unit vector a onto the unit vector b; identity when
// they are nearly parallel.
KQQuat RotationBetween(const KQVector3& a, const KQVector3& b) {
    const KQVector3 axis = a.Cross(b);
    const float s = axis.Length();
    const float c = a.Dot(b);
    if (s < 1e-6f) return KQQuat();
    return KQQuat(axis * (1.0f / s), std::atan2(s, c));
}

// Ground height below (x, y) from h0, or from the retry height when that finds nothing.
bool ProbeGround(const SimScene& scene, KQVector3& point, float h0, float retry) {
    float height = 0.0f;
    if (scene.FindHeight(KQVector3(point.x, point.y, h0), &height, false) ||
        scene.FindHeight(KQVector3(point.x, point.y, retry), &height, false)) {
        point.z = height;
        return true;
    }
    return false;
}

// The tilt that turns the up axis onto the floor normal below the point; identity without one.
KQQuat FloorTilt(const SimScene& scene, const KQVector3& at) {
    KQVector3 normal(0.0f, 0.0f, 1.0f);
    if (!scene.FindRoomAtShort(at, &normal, false)) return KQQuat();
    return RotationBetween(soldier_frame::UpAxis(), normal.Normalized());
}

// The tilt of the ground under a prone soldier: the plane of its root, right and left probes.
KQQuat ProneTilt(const SimScene& scene, const KQVector3& location, const KQVector3& facing, float twist) {
    const float h0 = location.z + kProbeLift;
    const float retry = location.z + kProbeRetry;
    const float fx = facing.x;
    const float fy = facing.y;
    const KQQuat r(KQVector3(0.0f, 0.0f, 1.0f), kTwistShare * twist);
    KQVector3 root(location.x, location.y, location.z);
    KQVector3 right = location + r.Rotate(KQVector3(kProbeAhead * fx - kProbeSide * fy,
                                                    kProbeAhead * fy + kProbeSide * fx, 0.0f));
    KQVector3 left = location + r.Rotate(KQVector3(kProbeAhead * fx + kProbeSide * fy,
                                                   kProbeAhead * fy - kProbeSide * fx, 0.0f));
    const KQVector3 below = location + KQVector3(0.0f, 0.0f, kNormalLift);
    // All three probes run: each one sets its point's height.
    const bool foundRoot = ProbeGround(scene, root, h0, retry);
    const bool foundRight = ProbeGround(scene, right, h0, retry);
    const bool foundLeft = ProbeGround(scene, left, h0, retry);
    if (gSimHumanTuning.mDrawPronePoints) {
        for (const KQVector3* point : {&root, &right, &left})
            SimDebugShapes::Get().AddSphere(*point, kPronePointRadius, kPronePointColour);
    }
    const bool found = foundRoot && foundRight && foundLeft;
    if (!found) return FloorTilt(scene, below);

    bool a = std::fabs(left.z - root.z) <= kLedgeDrop;
    bool b = std::fabs(right.z - root.z) <= kLedgeDrop;
    const bool c = std::fabs(left.z - right.z) <= kLedgeDrop;
    if (!a && !b) return FloorTilt(scene, below);
    if (a && b && !c) {
        if (right.z > root.z && root.z > left.z) {
            a = false;
        } else if (root.z > right.z && left.z > root.z) {
            b = false;
        }
    }
    // A probe over a ledge is replaced by one straight ahead.
    const KQVector3 ahead(location.x + kProbeAhead * fx, location.y + kProbeAhead * fy, location.z);
    float height = 0.0f;
    if (!a) {
        if (scene.FindHeight(KQVector3(ahead.x, ahead.y, h0), &height, false)) {
            left = KQVector3(ahead.x, ahead.y, height);
            a = std::fabs(left.z - root.z) <= kLedgeDrop;
            if (a && std::fabs(left.z - right.z) > kLedgeDrop) left.z = right.z;
        }
    } else if (!b) {
        if (scene.FindHeight(KQVector3(ahead.x, ahead.y, h0), &height, false)) {
            right = KQVector3(ahead.x, ahead.y, height);
            b = std::fabs(right.z - root.z) <= kLedgeDrop;
            if (b && std::fabs(left.z - right.z) > kLedgeDrop) right.z = left.z;
        }
    }
    if (!(a && b)) return FloorTilt(scene, below);
    // The plane through right, left and root, its normal kept off the horizontal.
    KQVector3 n = (root - right).Cross(left - right);
    if (n.LengthSquared() < 1e-12f) return KQQuat();
    n.Normalize();
    if (n.z < kMinNormalZ) {
        n.z = kMinNormalZ;
        n.Normalize();
    }
    return RotationBetween(soldier_frame::UpAxis(), n);
}

// Sets the hit flag when either body's root collidable carries the foliage bit.
class SimHumanFoliageCollector : public plat::phys::PenetrationCollector {
public:
    void AddPair(std::uint32_t a, plat::phys::RigidBody*, std::uint32_t b) override {
        if ((a & kFoliageBit) != 0 || (b & kFoliageBit) != 0) mHit = 1;
    }
    std::uint8_t mHit = 0;
};

// Moves the centre toward the point, in the ground plane, until the point lies within reach.
void KeepWithin(KQVector3& centre, const KQVector3& point, float reach) {
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (!(d > reach) || d <= 0.0f) return;
    const float move = (d - reach) / d;
    centre.x += dx * move;
    centre.y += dy * move;
}

}  // namespace

// The collision offset: the centre of the body's box (the pose's box when prone, else the
// box of head and root), moved so that the head and the camera stay inside the cylinder.
void SimHuman::PlaceHeadAndCamera() {
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    if (!motion || !mHumanMotion->HasCharacter() || !GetActor()) return;
    const KQQuat& turn = GetWorldPose().mRotation;
    KQVector3 head;
    KQVector3 root;
    if (!motion->GetBonePosition(static_cast<std::uint16_t>(kHeadBoneType), head) ||
        !motion->GetBonePosition(static_cast<std::uint16_t>(kRootBoneType), root))
        return;
    head = turn.Rotate(head);
    root = turn.Rotate(root);
    KQVector3 centre = (head + root) * 0.5f;
    if (mStance == kProneStanceType) {
        const KQBoundbox& box = motion->GetBoundingBox();
        if (box.GetMin().x <= box.GetMax().x) centre = turn.Rotate(box.GetCenter());
    }
    const KQVector3 camera = turn.Rotate(GetMotionCameraPoint());
    const bool forward = mMotionVelocity.x >= 0.0f;
    const float margin = forward ? kHeadMargin : kCameraMargin;
    const float reach = GetCollisionRadius() - margin;
    KeepWithin(centre, forward ? head : camera, reach);
    KeepWithin(centre, camera, reach);
    SetCollisionOffset(KQVector3(centre.x, centre.y, 0.0f));
}

void SimHuman::UpdateCollisionCylinders() {
    SetPreviousCollisionOffset(GetCollisionOffset());
    PlaceHeadAndCamera();
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    if (!motion || !mHumanMotion->HasCharacter()) return;
    const KQBoundbox& box = motion->GetBoundingBox();
    const KQVector3& lo = box.GetMin();
    const KQVector3& hi = box.GetMax();
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) return;
    const float corners[4][2] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    float reach2 = 0.0f;
    for (const auto& corner : corners) reach2 = std::fmax(reach2, corner[0] * corner[0] + corner[1] * corner[1]);
    const float reach = kReachMargin * std::sqrt(reach2);
    SetOuterCollisionRadius(kCylinderMargin * reach);
    SetOuterCollisionHeight(kCylinderMargin * hi.z);
    SetCollisionHeight(kCylinderMargin * hi.z);
}

void SimHuman::UpdateCharacterOrientation() {
    KQQuat desired;
    if (mStance == kProneStanceType) {
        if (const SimScene* scene = SimScene::Get())
            desired = ProneTilt(*scene, mCurrentState.GetLocation(), mCurrentState.GetFacing(), GetMotionBodyTwist());
    }
    KQQuat tilt;
    KQQuat::Nlerp(tilt, mFrame.smoothedTilt, desired, kTiltFollow);
    mFrame.smoothedTilt = tilt;
    const KQQuat facing(KQVector3(0.0f, 0.0f, 1.0f), mCurrentState.GetFacingAngle());
    SetOrientation(mFrame.smoothedTilt * facing);
}

void SimHuman::UpdateRidingOrientation() { SetOrientation(mFrame.seatOrientation); }

void SimHuman::UpdateWorldBoneLocations() {
    KQASSERT(mHeadBone != nullptr && "mHeadBone != NULL");
    KQASSERT(mRootBone != nullptr && "mRootBone != NULL");
    KQASSERT(mRFootBone != nullptr && "mRFootBone != NULL");
    KQASSERT(mLFootBone != nullptr && "mLFootBone != NULL");
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    KQVector3 root;
    if (motion && mHumanMotion->HasCharacter() && GetActor() &&
        motion->GetBonePosition(static_cast<std::uint16_t>(kRootBoneType), root))
        mRootLocation = GetWorldPose().mPosition + GetWorldPose().mRotation.Rotate(root);
    if (mCurrentState.IsActionButton(SimHumanState::kButton_GunCamera)) {
        std::uint32_t word = 0;
        SetBoneIndex(kEyeBone, word);
        mEyePoint = GetBonePosition(word) + KQVector3(0.0f, 0.0f, kEyeLift);
    }
}

void SimHuman::UpdateFoliageContact() {
    if (!mPhantom) return;
    const SimScene* scene = SimScene::Get();
    const SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
    if (physics) {
        plat::phys::Shape* shape = physics->GetHumanShape(static_cast<int>(mStance));
        if (shape && shape != mPhantom->GetShape()) mPhantom->SetShape(shape);
    }
    const KQVector3& at = mCurrentState.GetLocation();
    const KQQuat& q = GetActor() ? GetWorldPose().mRotation : KQQuat();
    const float position[3] = {at.x, at.y, at.z};
    const float rotation[4] = {q.x, q.y, q.z, q.w};
    mPhantom->SetPose(position, rotation);
    SimHumanFoliageCollector collector;
    mPhantom->CollectPenetrations(collector, kFoliageBit);
    mFrame.foliage = collector.mHit;
}
