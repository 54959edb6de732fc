/*
 * Flies a helicopter as a keyframed rigid body steered by velocities. Desired linear and angular
 * velocities are held in the model's own frame. UpdatePhysics turns them into world space, places
 * the body where they lead by the next step, and copies the body's present pose to the scene node.
 * Update then reads position and velocity back from the body and decides from the ground height
 * whether the helicopter is landed, which zeroes its motion in UpdateMotionState. The rotors are
 * animation only: they ramp up and down on their own timers and swap between real and blurred
 * blade models. The body has to exist before any of the motion code has an effect, so placing and
 * loading both go through BuildBody, which leaves an existing body alone.
 */
#include "objects/vehicles/SimHelicopter.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/equipment/VehicleFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "objects/vehicles/VehicleBodyArrays.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "render/IKQModel.h"
#include "render/IKQNode.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "sound/controllers/KQAudioController.h"
#include "world/physics/SimScenePhysics.h"
#include "world/physics/VehicleShape.h"
#include "world/scene/SimScene.h"

namespace {

constexpr const char* kWho = "SimHelicopter::Read";
constexpr float kTwoPi = 6.28318531f;
const KQVector3 kXAxis(1.0f, 0.0f, 0.0f);

// Entries 0-11 are 0.8; 33-52 are -0.185.
constexpr float kStrobeTable[SimHelicopter::kNumStrobeSteps] = {
    0.8f,    0.8f,    0.8f,    0.8f,    0.8f,    0.8f,    0.8f,    0.8f,    0.8f,    0.8f,    0.8f,
    0.8f,    0.85f,   0.8701f, 0.9f,    0.9211f, 0.8776f, 0.8253f, 0.7648f, 0.6967f, 0.6216f, 0.5403f,
    0.4536f, 0.3624f, 0.295f,  0.1f,    0.13f,   -0.05f,  -0.102f, -0.141f, -0.16f,  -0.1695f, -0.18f,
    -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f,
    -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f, -0.185f};

using vehicle_body::FacingRotation;
using vehicle_body::Finite;
using vehicle_body::FromArray;
using vehicle_body::Physics;
using vehicle_body::ToArray;

// Returns null for a null root as well as for a name that isn't found, so callers test the result
// once.
KQNode* FindChild(KQNode* root, const char* name) {
    IKQNode* found = root ? root->FindNode(KQString(name)) : nullptr;
    return found ? found->GetNode() : nullptr;
}

// std::fmod keeps the sign of its first argument, so a negative remainder is lifted by one turn:
// -1.0 becomes about 5.283. This keeps the stored rotor angles from growing and losing precision
// over a long flight.
float Wrap(float angle) {
    angle = std::fmod(angle, kTwoPi);
    return angle < 0.0f ? angle + kTwoPi : angle;
}

// The node's flag means hidden, hence the inversion. A null node is skipped, which lets
// ShowBlurred run on a model that lacks blade nodes.
void Show(KQNode* node, bool shown) {
    if (node) node->SetStateFlag(!shown);
}

}  // namespace

// Steps past the end stay on the last entry: step 60 reads entry 52 and gives -0.185.
float SimHelicopter::StrobeFactor(std::uint32_t step) {
    return kStrobeTable[step < kNumStrobeSteps ? step : kNumStrobeSteps - 1];
}

SimHelicopter::SimHelicopter() = default;

SimHelicopter::~SimHelicopter() { ReleaseBody(); }

// Takes the body out of the physics world before deleting it, so the world isn't left with a
// dangling pointer. The shape goes after the body that was built on it. Both pointers are cleared,
// so a second call does nothing.
void SimHelicopter::ReleaseBody() {
    if (mHavokRigidBody) {
        if (mHavokRigidBody->IsInWorld())
            if (SimScenePhysics* physics = Physics()) physics->RemoveRigidBody(mHavokRigidBody);
        delete mHavokRigidBody;
        mHavokRigidBody = nullptr;
    }
    if (mShape) mShape->RemoveReference();
    mShape = nullptr;
}

float SimHelicopter::FrameTime() const { return KQClockMgr::GameFrameTime(); }

// The height is meaningful only when this returns true. Callers test the result first, because
// their own initial 0 would otherwise pass for real ground.
bool SimHelicopter::FindGround(const KQVector3& point, float& height) const {
    const SimScene* scene = SimScene::Get();
    return scene && scene->FindHeight(point, &height, false);
}

// --- Models, body and placement

bool SimHelicopter::InitializeModels() {
    // The base class goes first, and its failure ends the setup before any node is looked up.
    const bool base = SimVehicle::InitializeModels();
    KQASSERT(base && "r");
    if (!base) return false;
    KQNode* root = GetNode();
    mBody = FindChild(root, "<body>");
    KQASSERT(mBody && "mBody");
    // Needs the body node, so it comes after the lookup of mBody.
    BuildSeats();
    mTopPropellor.mBlurryNode = FindChild(root, "blade_top");
    mTopPropellor.mRealNode = FindChild(root, "blade_top_real");
    mRearPropellor.mBlurryNode = FindChild(root, "blade_back");
    mRearPropellor.mRealNode = FindChild(root, "blade_back_real");
    const bool propellors = mTopPropellor.mRealNode && mRearPropellor.mRealNode && mTopPropellor.mBlurryNode &&
                            mRearPropellor.mBlurryNode;
    KQASSERT_TEXT(propellors,
                  "\"Could not find propellor node(s) for helicopter!\" && mTopPropellor.mRealNode && "
                  "mRearPropellor.mRealNode && mTopPropellor.mBlurryNode && mRearPropellor.mBlurryNode");
    // A missing blade node is reported, and the setup still finishes with the bounding box and
    // blade visibility. Only the return value tells the caller that the model is incomplete.
    if (!propellors) {
        KQChannelLine(2, "ARTIST_OUT: ", "SimHelicopter: ", GetActorName().CStr(),
                      " - could not find propellor node(s) for helicopter");
    }
    if (mBody) {
        KQBoundbox box;
        mBody->GetBoundingBox(box, false, true);
        SetBoundingBox(box);
    }
    ShowBlurred(mBladesBlurred);
    return mBody && propellors;
}

// Can be repeated: BuildBody makes a body only if there is none, and PlaceAt moves whichever body
// exists to the state's position at speed zero.
void SimHelicopter::InitializePhysics() {
    BuildBody();
    SetOrientation(FacingRotation(mState.mFacingDirection));
    PlaceAt(mState.mPosition, mState.mFacingDirection, 0.0f);
}

// Makes the shape and rigid body and adds them to the physics world. Without a body node, a
// physics world or a usable box it leaves mHavokRigidBody null, and the other methods test for
// that.
void SimHelicopter::BuildBody() {
    KQASSERT(mBody && "mBody");
    SimScenePhysics* physics = Physics();
    if (mBody && physics && !mHavokRigidBody) {
        // The hull is the box over the body's models.
        KQBoundbox box;
        plat::phys::Shape* hull = nullptr;
        if (SimGroundVehicle::ModelBoxOf(mBody, false, box)) {
            const KQVector3 half = (box.GetMax() - box.GetMin()) * 0.5f;
            // A flat, inverted or non-finite box can't serve as a solid, so no hull is made and
            // the helicopter stays without a body.
            if (half.x > 0.0f && half.y > 0.0f && half.z > 0.0f && Finite(half)) {
                auto* shape = new plat::phys::BoxShape(half.x, half.y, half.z);
                float centre[3];
                ToArray(box.GetCenter(), centre);
                const float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                // A box shape is centred on its own origin, so the transform shape shifts it to
                // where the model's box lies. A box from (-2, -1, 0) to (4, 1, 3) has half extents
                // (3, 1, 1.5) and is moved to (1, 0, 1.5).
                hull = new plat::phys::TransformShape(shape, centre, identity);
                // Gives up the reference held since creation and leaves the box to the transform
                // shape. The hull is released the same way below, once the vehicle shape has it.
                shape->RemoveReference();
            }
        }
        KQASSERT_TEXT(hull, "\"This helicopter doesn't have any simplified geometry!  Hang on to your girdle, "
                            "we're about to crash!\" && mVehicleShape");
        if (hull) {
            mShape = new VehicleShape(&hull, 1);
            mShape->AddDetailShape(hull, 0);
            mShape->SetDetailRayCastEnabled(true);
            mShape->SetName(GetActorName());
            hull->RemoveReference();
            plat::phys::BodyDesc desc;
            desc.shape = mShape;
            // This is the motion type at creation. The first Update switches the body to keyframed
            // motion.
            desc.motion = plat::phys::kMotion_BoxInertia;
            desc.mass = kMass;
            ToArray(mState.mPosition, desc.position);
            const KQQuat rotation = FacingRotation(mState.mFacingDirection);
            for (int i = 0; i < 4; ++i) desc.rotation[i] = rotation[i];
            desc.friction = kFriction;
            desc.restitution = kRestitution;
            desc.linearDamping = kDamping;
            desc.angularDamping = kDamping;
            desc.filterWord = kBodyFilter;
            mHavokRigidBody = new plat::phys::RigidBody(desc);
            // The cast picks the ISimBodyOwner base explicitly, so the stored pointer is to that
            // interface and not to the start of the whole object.
            mHavokRigidBody->SetOwner(static_cast<ISimBodyOwner*>(this));
            mHavokRigidBody->SetNumber(0);
            physics->AddRigidBody(mHavokRigidBody);
        }
    }
}

void SimHelicopter::PlaceVehicle() { InitializePhysics(); }

// Puts state, node and body at one place together. A non-finite position or speed is refused
// before anything changes, so the old placement stays whole.
void SimHelicopter::PlaceAt(const KQVector3& position, const KQVector3& facing, float speed) {
    if (!Finite(position) || !std::isfinite(speed)) return;
    const KQVector3 direction = PlacementFacing(facing);
    float ground = 0.0f;
    // Landed means that ground was found and lies within the tolerance above or below the
    // position. With no ground found the helicopter counts as flying.
    mLanded = FindGround(position, ground) && std::fabs(ground - position.z) < kLandingTolerance;
    const KQQuat rotation = PlaceState(position, direction, speed);
    // Clears the acceleration in both the current and the last frame's state, so a jump to a new
    // place isn't taken for a violent manoeuvre.
    mState.mAcceleration = KQVector3(0.0f, 0.0f, 0.0f);
    mLastFrameState.mAcceleration = mState.mAcceleration;
    if (mHavokRigidBody) {
        float p[3];
        float q[4];
        ToArray(position, p);
        for (int i = 0; i < 4; ++i) q[i] = rotation[i];
        mHavokRigidBody->SetPosition(p);
        mHavokRigidBody->SetRotation(q);
    }
}

// Moves the helicopter without touching its rotation, velocity or landed flag. The last frame's
// position is moved along with the current one, so the two don't differ by the length of the jump.
void SimHelicopter::SetVehiclePosition(const KQVector3& position) {
    if (!Finite(position)) return;
    mState.mPosition = position;
    mLastFrameState.mPosition = position;
    if (GetNode()) SetPosition(position);
    if (mHavokRigidBody) {
        float p[3];
        ToArray(position, p);
        mHavokRigidBody->SetPosition(p);
    }
}

void SimHelicopter::Enable() {
    SimVehicle::Enable();
    mEnabled = true;
    // Wakes the body only if Disable or a load froze it.
    if (mBodyFrozen && mHavokRigidBody) {
        mBodyFrozen = false;
        mHavokRigidBody->Activate();
    }
}

void SimHelicopter::Disable() {
    SimVehicle::Disable();
    if (!mHavokRigidBody) return;
    mBodyFrozen = true;
    mHavokRigidBody->Deactivate();
    // The position is kept from the body itself, not from mState, which may be a step behind it.
    float p[3];
    mHavokRigidBody->GetPosition(p);
    mFrozenPosition = FromArray(p);
}

// --- Velocity commands

namespace {

// Any axis other than 0 and 1 means z.
float& Axis(KQVector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float Axis(const KQVector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// Maps a command from -1 to 1 onto half the width of the range. With a range of -30 to 30 a value
// of 0.5 gives 0.5 / 2 * 60 = 15, and -1 gives -30. A refused value leaves the component as it
// was.
void SimHelicopter::SetCommand(KQVector3& command, const KQVector3 range[2], int axis, float v) {
    const float span = Axis(range[1], axis) - Axis(range[0], axis);
    // A NaN fails both comparisons, so it is refused too. The negated test of the span below
    // catches a NaN limit in the same way.
    const bool inRange = v <= 1.0f && v >= -1.0f;
    KQASSERT_TEXT(inRange, "v <= 1.0f && v >= -1.0f");
    KQASSERT_TEXT(span > 0.0f, axis == 0 ? "mVelocityRange[1].x > mVelocityRange[0].x"
                               : axis == 1 ? "mVelocityRange[1].y > mVelocityRange[0].y"
                                           : "mVelocityRange[1].z > mVelocityRange[0].z");
    if (!inRange || !(span > 0.0f)) return;
    Axis(command, axis) = v / 2.0f * span;
}

// Element 0 of a range holds the minimum and element 1 the maximum. Their order isn't checked
// here: SetCommand refuses a range whose maximum isn't above its minimum.
void SimHelicopter::SetAngularVelocityRangeX(float min, float max) {
    mAngularVelocityRange[0].x = min;
    mAngularVelocityRange[1].x = max;
}
void SimHelicopter::SetAngularVelocityRangeY(float min, float max) {
    mAngularVelocityRange[0].y = min;
    mAngularVelocityRange[1].y = max;
}
void SimHelicopter::SetAngularVelocityRangeZ(float min, float max) {
    mAngularVelocityRange[0].z = min;
    mAngularVelocityRange[1].z = max;
}
void SimHelicopter::GetAngularVelocityRangeX(float& min, float& max) const {
    min = mAngularVelocityRange[0].x;
    max = mAngularVelocityRange[1].x;
}
void SimHelicopter::GetAngularVelocityRangeY(float& min, float& max) const {
    min = mAngularVelocityRange[0].y;
    max = mAngularVelocityRange[1].y;
}
void SimHelicopter::GetAngularVelocityRangeZ(float& min, float& max) const {
    min = mAngularVelocityRange[0].z;
    max = mAngularVelocityRange[1].z;
}
void SimHelicopter::SetLinearVelocityRange(const KQVector3& min, const KQVector3& max) {
    mLinearVelocityRange[0] = min;
    mLinearVelocityRange[1] = max;
}
void SimHelicopter::GetLinearVelocityRange(KQVector3& min, KQVector3& max) const {
    min = mLinearVelocityRange[0];
    max = mLinearVelocityRange[1];
}

// Writes into a ring that overwrites its oldest sample once full. A non-finite value is stored as
// 0, since a single NaN would spoil the average until it was overwritten.
void SimHelicopter::AddThrottleSample(float value) {
    mThrottleSamples[mSampleIndex] = std::isfinite(value) ? value : 0.0f;
    mSampleIndex = static_cast<std::int8_t>(mSampleIndex >= static_cast<std::int8_t>(kNumThrottleSamples - 1)
                                                ? 0
                                                : mSampleIndex + 1);
}

float SimHelicopter::GetAverageThrottle() const {
    float sum = 0.0f;
    // The order of the samples doesn't matter to a sum, so the write index isn't needed.
    for (float sample : mThrottleSamples) sum += sample;
    return sum / 20.0f;
}

// --- Physics and motion

void SimHelicopter::UpdatePhysics() {
    KQNode* node = GetNode();
    if (mHavokRigidBody && node) {
        const KQTransform& world = node->GetWorldTransform();
        // The commands are relative to the helicopter, so "forward" follows its heading. The
        // node's transform is read before it is moved below, so the rotation used is that of the
        // last node update.
        const KQVector3 linear = world.Rotate(mDesiredLinearVelocity);
        const KQVector3 angular = world.Rotate(mDesiredAngularVelocity);
        float v[3];
        ToArray(linear, v);
        // The velocities are set although the keyframe does the moving, because UpdateMotionState
        // and Update read them back from the body.
        mHavokRigidBody->SetLinearVelocity(v);
        ToArray(angular, v);
        mHavokRigidBody->SetAngularVelocity(v);
        float p[3];
        float q[4];
        mHavokRigidBody->GetPosition(p);
        mHavokRigidBody->GetRotation(q);
        const KQVector3 position = FromArray(p);
        const KQQuat rotation(q[0], q[1], q[2], q[3]);
        // A keyframed body goes where it is placed, not by its velocity: the commands place it
        // where they carry it by the next step.
        const float dt = FrameTime();
        if (dt > 0.0f && std::isfinite(dt) && Finite(position) && rotation.IsValid() && Finite(linear) &&
            Finite(angular)) {
            // At 20 units per second and a step of 0.05 s the body is placed 1 unit further on.
            KQVector3 next = position + linear * dt;
            // A keyframed body passes through the ground as through the air: the helicopter
            // comes down on the ground below it and no further.
            float ground = 0.0f;
            // The ground is sampled below the present position, not below the next one.
            if (FindGround(position, ground) && next.z < ground) next.z = ground;
            KQQuat turned = rotation;
            const float rate = angular.Length();
            // The axis is the angular velocity divided by its length, which is undefined near
            // zero. Below the threshold the rotation is kept as it is.
            if (rate > 1e-6f) {
                // The angular velocity is in world space, so the turn is multiplied on the left of
                // the present rotation. Normalizing afterwards stops rounding errors from building
                // up over many frames.
                turned = KQQuat(angular * (1.0f / rate), rate * dt) * rotation;
                turned.Normalize();
            }
            float np[3];
            float nq[4];
            ToArray(next, np);
            for (int i = 0; i < 4; ++i) nq[i] = turned[i];
            mHavokRigidBody->SetKeyframe(np, nq);
        }
        // The node gets the pose the body has now, not the keyframe just set. What is drawn
        // therefore follows the body after it has moved.
        if (Finite(position) && rotation.IsValid()) {
            node->GetLocalTransform().SetTranslation(position);
            node->GetLocalTransform().SetRotation(KQMatrix33(rotation));
            node->Update();
        }
    }
    UpdateMotionState();
}

// Takes the facing from the body's rotation, with the model's local x axis as its front. An
// invalid rotation or a vanishing vector leaves the old facing, which avoids normalizing a zero
// length.
void SimHelicopter::UpdateFacing() {
    if (!mHavokRigidBody) return;
    float q[4];
    mHavokRigidBody->GetRotation(q);
    const KQQuat rotation(q[0], q[1], q[2], q[3]);
    if (!rotation.IsValid()) return;
    KQVector3 facing = rotation.Rotate(kXAxis);
    if (facing.LengthSquared() < 1e-12f) return;
    facing.Normalize();
    mState.mFacingDirection = facing;
    mState.ComputeFacingAngle();
}

// Derives velocity, acceleration and speed from the body. When landed or without a body all of
// them are zero, whatever velocity is still commanded.
void SimHelicopter::UpdateMotionState() {
    if (mLanded || !mHavokRigidBody) {
        mState.mVelocity = KQVector3(0.0f, 0.0f, 0.0f);
        mState.mAcceleration = KQVector3(0.0f, 0.0f, 0.0f);
        mAngularVelocity = KQVector3(0.0f, 0.0f, 0.0f);
        mState.mSpeed = 0.0f;
        return;
    }
    float v[3];
    mHavokRigidBody->GetLinearVelocity(v);
    const KQVector3 velocity = FromArray(v);
    mHavokRigidBody->GetAngularVelocity(v);
    mAngularVelocity = FromArray(v);
    const float dt = FrameTime();
    // A paused clock keeps the last acceleration (nothing divided by zero).
    if (dt > 0.0f && std::isfinite(dt)) mState.mAcceleration = (velocity - mState.mVelocity) * (1.0f / dt);
    // Must follow the acceleration, which needs the previous velocity: going from 10 to 12 in 0.1
    // s gives 20.
    mState.mVelocity = velocity;
    mState.mSpeed = velocity.Length();
}

// The facing is read first, so it shows the rotation the body had before UpdatePhysics sets its
// next keyframe.
void SimHelicopter::UpdateKind() {
    UpdateFacing();
    UpdatePhysics();
}

// --- The frame

void SimHelicopter::Update() {
    if (mFirstFrame) {
        // UpdatePhysics moves the body by keyframes, so it has to leave the motion type it was
        // built with.
        if (mHavokRigidBody) mHavokRigidBody->SetMotionType(plat::phys::kMotion_Keyframed);
        mFirstFrame = false;
    }
    // Taken before the base update, which may change it. The extra UpdatePhysics call below is for
    // one already dead when the frame began, not for one that dies during it.
    const bool wasDead = IsDead();
    SimVehicle::Update();
    // A dead helicopter not yet destroyed still follows its body.
    if (wasDead && IsDead() && !mDestroyed) UpdatePhysics();
    const float dt = FrameTime();
    if (!mDestroyed) {
        UpdateRotors(dt);
        if (IVokEffectsMgr* effects = IVokEffectsMgr::Get()) effects->SetFoliageDisplacement(GetWorldPosition(), 1.0f);
        if (!IsDead() && mHavokRigidBody) {
            float p[3];
            mHavokRigidBody->GetPosition(p);
            float v[3];
            mHavokRigidBody->GetLinearVelocity(v);
            const KQVector3 velocity = FromArray(v);
            if (Finite(FromArray(p)) && Finite(velocity)) {
                mState.mPosition = FromArray(p);
                // Holds the state's velocity minus the body's, so it has to be computed before the
                // state takes the body's velocity a few lines below.
                mState.mAuxVector = mState.mVelocity - velocity;
                // The body placed it anew: landed again within 0.5 of the ground below (a
                // helicopter that took off is no longer held landed from where it started).
                float ground = 0.0f;
                mLanded = FindGround(mState.mPosition, ground) && std::fabs(ground - mState.mPosition.z) < kLandingTolerance;
                // While landed, the body's velocity isn't copied, so a command on the ground
                // doesn't show up as speed.
                if (!mLanded) {
                    mState.mVelocity = velocity;
                    mState.mSpeed = velocity.Length();
                }
            }
        }
        if (!IsDead()) RunBurn(dt);
    }
    if (KQAudioController* audio = GetAudioController()) {
        if (!mDestroyed) audio->UpdateHelicopter(GetWorldPosition(), mState.mVelocity, GetAverageThrottle());
    }
}

// Each call restarts the ramp of its direction, so call it on a change and not every frame:
// repeated calls with true would hold the spin-up time at zero and the top rotor would not get
// going. A dead helicopter ignores it.
void SimHelicopter::SetBladesOn(bool on) {
    if (IsDead()) return;
    mBladesOn = on;
    if (on) mSpinUpTime = 0.0f;
    else mSpinDownTime = 0.0f;
}

// Exactly one model of each rotor is shown at a time.
void SimHelicopter::ShowBlurred(bool blurred) {
    Show(mTopPropellor.mBlurryNode, blurred);
    Show(mRearPropellor.mBlurryNode, blurred);
    Show(mTopPropellor.mRealNode, !blurred);
    Show(mRearPropellor.mRealNode, !blurred);
}

void SimHelicopter::UpdateRotors(float dt) {
    // A paused clock turns nothing and keeps the rate.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    // This is an angle for the frame, not a rate. The ramps below scale it linearly: halfway
    // through kSpinUpTime it is half the full step, and the first frame after switching on gives
    // zero.
    float step = kMaxRotorRate * dt;
    if (mBladesOn) {
        if (mSpinUpTime < kSpinUpTime) {
            step = mSpinUpTime / kSpinUpTime * step;
            mSpinUpTime += dt;
        }
        if (step > kMaxRotorRate) step = kMaxRotorRate;
    } else if (mSpinDownTime > kSpinDownTime) {
        // Once the spin-down time is over the rotors halt at their last angles, with the real
        // blades showing, and the early return skips the rear rotor as well.
        mRotorRate = 0.0f;
        mBladesBlurred = false;
        ShowBlurred(false);
        return;
    } else {
        step = (kSpinDownTime - mSpinDownTime) / kSpinDownTime * step;
        mSpinDownTime += dt;
        if (step < 0.0f) step = 0.0f;
    }
    // The rate is taken before the strobe factor is applied, so the choice between real and
    // blurred blades depends on the true speed and not on the apparent one.
    mRotorRate = step / dt;
    if (mRotorRate < kBlurRate) {
        mBladesBlurred = false;
        ShowBlurred(false);
    } else {
        if (!mBladesBlurred) {
            mBladesBlurred = true;
            // Each change from real to blurred blades plays the strobe table from its beginning.
            mStrobeStep = 0;
            mStrobeFrameCounter = 0;
            ShowBlurred(true);
        }
        ++mStrobeFrameCounter;
        // The table advances one entry every third frame, counted in frames and not in time. It
        // turns negative at frame 81 of the blur, reaches its last entry at frame 156 and stays
        // there.
        if (mStrobeFrameCounter % 3 == 0 && mStrobeStep < static_cast<std::int32_t>(kNumStrobeSteps - 1)) ++mStrobeStep;
        step *= StrobeFactor(static_cast<std::uint32_t>(mStrobeStep));
    }
    TurnRotors(step, dt);
}

// The angle belongs to the rotor, not to a node, so when the blade models are swapped the newly
// shown one goes on from the same angle. Only the shown node is turned.
void SimHelicopter::TurnRotors(float topStep, float dt) {
    const bool blurred = mBladesBlurred;
    mTopPropellor.mAngle = Wrap(mTopPropellor.mAngle + topStep);
    // The rear rotor makes one turn per second whatever the top rotor does: with a step of 0.05 s
    // it turns by about 0.314 radians.
    mRearPropellor.mAngle = Wrap(mRearPropellor.mAngle + kTwoPi * dt);
    KQNode* top = blurred ? mTopPropellor.mBlurryNode : mTopPropellor.mRealNode;
    KQNode* rear = blurred ? mRearPropellor.mBlurryNode : mRearPropellor.mRealNode;
    KQMatrix33 rotation;
    if (top) {
        rotation.SetRotation(KQVector3(0.0f, 0.0f, 1.0f), mTopPropellor.mAngle);
        top->GetLocalTransform().SetRotation(rotation);
    }
    if (rear) {
        rotation.SetRotation(KQVector3(0.0f, -1.0f, 0.0f), mRearPropellor.mAngle);
        rear->GetLocalTransform().SetRotation(rotation);
    }
}

// --- Rotor geometry

namespace {

// A missing node gives the world origin, which callers can't tell from a real position there.
KQVector3 RotorPosition(const KQNode* node) {
    return node ? node->GetWorldTransform().GetPosition() : KQVector3(0.0f, 0.0f, 0.0f);
}

// Without a node the axis comes back unrotated, so it still has a usable direction.
KQVector3 RotorAxis(const KQNode* node, const KQVector3& axis) {
    return node ? node->GetWorldTransform().Rotate(axis) : axis;
}

// Half the radius of the model's bounding sphere, so a sphere of radius 8 gives 4. Without a node
// or model it is 0.
float RotorRadius(const KQNode* node) {
    const IKQModel* model = node ? node->GetModel() : nullptr;
    return model ? model->GetBoundingSphere().GetRadius() * 0.5f : 0.0f;
}

// These are the local axes TurnRotors spins the blades about, so a change to one has to be made in
// both places.
const KQVector3 kTopRotorAxis(0.0f, 0.0f, 1.0f);
const KQVector3 kRearRotorAxis(0.0f, -1.0f, 0.0f);

}  // namespace

// These queries use the real blade nodes even while the blurred ones are shown, so the results
// don't jump when the models are swapped.
KQVector3 SimHelicopter::GetTopRotorPosition() const { return RotorPosition(mTopPropellor.mRealNode); }
KQVector3 SimHelicopter::GetRearRotorPosition() const { return RotorPosition(mRearPropellor.mRealNode); }
KQVector3 SimHelicopter::GetTopRotorAxis() const { return RotorAxis(mTopPropellor.mRealNode, kTopRotorAxis); }
KQVector3 SimHelicopter::GetRearRotorAxis() const { return RotorAxis(mRearPropellor.mRealNode, kRearRotorAxis); }
float SimHelicopter::GetTopRotorRadius() const { return RotorRadius(mTopPropellor.mRealNode); }
float SimHelicopter::GetRearRotorRadius() const { return RotorRadius(mRearPropellor.mRealNode); }

// --- Seats

void SimHelicopter::GetWorldSeatPosition(KQVector3& out, std::uint32_t seat) const {
    KQASSERT(mBody && "mBody");
    // A bad seat index or a missing body gives the origin. The two queries below fall back to the
    // x axis and to a default rotation in the same way.
    out = mBody && seat < mSeats.Size() ? SeatPointInWorld(seat) : KQVector3(0.0f, 0.0f, 0.0f);
}

void SimHelicopter::GetWorldSeatDirection(KQVector3& out, std::uint32_t seat) const {
    out = mBody && seat < mSeats.Size() ? SeatDirectionInWorld(seat) : kXAxis;
}

void SimHelicopter::GetWorldSeatRotation(KQQuat& out, std::uint32_t seat) const {
    out = mBody && seat < mSeats.Size() ? SeatRotationInWorld(seat) : KQQuat();
}

// There is a single damage location. Another index trips the assertion but gives the same point.
KQVector3 SimHelicopter::GetExplosionDamageLocation(std::uint32_t index) const {
    KQASSERT(index == 0 && "index == 0");
    return GetTorsoPosition();
}

// --- Stream form

void SimHelicopter::Write(std::ostream& out) const {
    // The order and widths here have to match Read: the base record, one byte for landed, the
    // floats, then a 16-bit room id, with kNoRoom standing for no room.
    SimVehicle::Write(out);
    VokPut<std::uint8_t>(out, mLanded ? 1 : 0);
    for (float value : mStreamFloats) VokPut<float>(out, value);
    VokPut<std::uint16_t>(out, GetRoom() ? GetRoomID() : kNoRoom);
}

// Values are read into locals and checked before the helicopter's own fields are set, so a bad
// record leaves those untouched. The base class part has already been applied by then.
void SimHelicopter::Read(std::istream& in) {
    SimVehicle::Read(in);
    if (!in) return;
    VokStreamReader r(in, kWho);
    const bool landed = r.Get<std::uint8_t>() != 0;
    float values[3];
    for (float& value : values) value = r.Get<float>();
    const auto room = r.Get<std::uint16_t>();
    if (r.Ok())
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(values[i])) r.Fail("stream float", static_cast<std::uint64_t>(i));
    KQSimRoom* found = nullptr;
    if (r.Ok() && room != kNoRoom) {
        const SimScene* scene = SimScene::Get();
        found = scene ? scene->GetRoomByID(static_cast<short>(room)) : nullptr;
        // An id that names no room in the scene, or a missing scene, makes the whole record fail
        // instead of dropping the room silently.
        if (!found) r.Fail("room", room);
    }
    // Passes the reader's failure on to the stream, where the caller can see it.
    if (!r.Ok()) return in.setstate(std::ios::failbit);
    mLanded = landed;
    for (int i = 0; i < 3; ++i) mStreamFloats[i] = values[i];
    if (found) SetRoom(found);
    // Its body stands where the record put it, turned as it was: one made from the record gets
    // its body there, one that had a body is moved there. A helicopter without one would hang
    // where it was read and never fly on (nor come down) after a load.
    BuildBody();
    if (mHavokRigidBody && GetNode()) {
        // The full pose is used because BuildBody sets the rotation from the facing direction,
        // while the pose carries the complete rotation.
        const SimPose& pose = GetWorldPose();
        float p[3];
        float q[4];
        ToArray(pose.mPosition, p);
        for (int i = 0; i < 4; ++i) q[i] = pose.mRotation[i];
        mHavokRigidBody->SetPosition(p);
        mHavokRigidBody->SetRotation(q);
        // A disabled one's body stays still where it was read, as a disabled one's does.
        if (IsDisabled()) {
            mBodyFrozen = true;
            mHavokRigidBody->Deactivate();
            mFrozenPosition = pose.mPosition;
        }
    }
}
