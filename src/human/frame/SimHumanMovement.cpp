// The soldier's turning and movement stages: the movement input of a soldier another system
// owns, the body facing that follows the look (in place beyond 45 degrees, or nearer when the AI
// asks), gravity and the move through the world, the room and navigation flags under the
// soldier, the forced state broadcast on a sudden change of speed, and a rider's place on its seat.
#include <cmath>

#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/perf/IKQPerfLabels.h"
#include "sim/objects/ISimGun.h"
#include "human/frame/SimHumanFrameShared.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "human/soldier/SimHumanTuning.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

using soldier_frame::FrameTime;
using soldier_frame::kPi;
using soldier_frame::kTwoPi;
using soldier_frame::Now;

namespace {

// UpdateMovementStates scales the movement input of a remotely owned soldier to one of these
// factors plus kSpeedMargin: 0.27 slow, 0.62 normal and 0.92 fast.
constexpr float kSlowFactor = 0.25f;
constexpr float kFastFactor = 0.9f;
constexpr float kNormalFactor = 0.6f;
constexpr float kSpeedMargin = 0.02f;
// The owner broadcasts at once when his speed differs from last frame's by this much or more, up
// or down.
constexpr float kForcedBroadcastChange = 2.0f;
// UpdateNavigationFlags takes this index to mean that no polygon lies under the soldier.
constexpr std::uint16_t kNoPolygon = 0xFFFF;
// Root-channel motion flags: the look follows the animation; the soldier limps.
constexpr std::uint32_t kRootLookFollowsAnimation = 0x40;
constexpr std::uint32_t kRootWounded = 0x80;
constexpr std::uint16_t kLookBone = 17;

KQPerfLabel gVelocityLabel("UpdateMovement_CalculateCurrentVelocity");
KQPerfLabel gWithTimeLabel("UpdateMovement_UpdateWithTime");
KQPerfLabel gBroadcastLabel("UpdateMovement_ForceStateBroadcast");

float Wrap(float radians) { return SimHumanState::NormalizeAngle(radians); }

// The short way round from a to b, in (-pi, pi].
float ShortDifference(float a, float b) {
    // One full turn of correction is enough only while a and b lie within one turn of each other,
    // as wrapped angles do. From b = 6.2 to a = 0.1 the plain difference is -6.1, which becomes
    // about 0.18.
    float d = a - b;
    if (d > kPi) d -= kTwoPi;
    if (d < -kPi) d += kTwoPi;
    return d;
}

// The look's angles from a vehicle-forward direction in the ground plane.
float Heading(const KQVector3& f) { return Wrap(std::atan2(f.y, f.x)); }

}  // namespace

void SimHuman::UpdateMovementStates() {
    if (!IsOwnedRemotely()) return;
    // Both amounts are magnitudes, so forward and backward give the same 1; the direction itself
    // stays in the state's flags.
    float x = (mCurrentState.IsMovingForward() || mCurrentState.IsMovingBackward()) ? 1.0f : 0.0f;
    float y = (mCurrentState.IsMovingRight() || mCurrentState.IsMovingLeft()) ? 1.0f : 0.0f;
    // Leaving here keeps the division below away from a zero length, and the amounts keep their
    // last values.
    if (x == 0.0f && y == 0.0f) return;
    const float factor = mCurrentState.IsMovingSlow()   ? kSlowFactor
                         : mCurrentState.IsMovingFast() ? kFastFactor
                                                        : kNormalFactor;
    // Dividing by the length gives a diagonal the same total as a straight move. Forward and right
    // at the normal pace: 0.62 / 1.414 is about 0.44 on each axis, and the two together have
    // length 0.62 again.
    const float scale = (factor + kSpeedMargin) / std::sqrt(x * x + y * y);
    mForwardAmount = x * scale;
    mSideAmount = y * scale;
}

void SimHuman::UpdateTurning() {
    // This return comes before anything is written, so turnedInPlace and mTurnRate keep the values
    // of the last frame that turned.
    if (mFrame.turningDisabled) return;
    mFrame.turnedInPlace = false;
    const float dt = FrameTime();
    SetMotionLookPitch(-mCurrentState.GetLookVertAngle());
    const float look = mCurrentState.GetLookHorizAngle();
    float facing = mCurrentState.GetFacingAngle();
    // The tests below read d as running from 0 to two pi: under pi the look is to the left of the
    // body, over pi to the right. Look 0.2 with facing 6.0 gives about 0.48, a small left turn;
    // the two swapped give about 5.80, the same turn to the right.
    const float d = Wrap(look - facing);

    // At a stationary gun the body does not chase the look. An AA gun dictates the facing through
    // its aim heading; with other guns the facing stays and only the motion learns the difference.
    // The early return also skips the in-place flags and the turn rate.
    if (mStationaryGun) {
        SetMotionTurnInput(d);
        if (const ISimGun* gun = mStationaryGun->GetSimGunInterface(); gun && gun->IsAAGun()) {
            SetMotionTurnInput(0.0f);
            mCurrentState.SetFacingAngle(Wrap(gun->GetAimHeading()));
            mCurrentState.UpdateFacingFromAngle();
        }
        return;
    }
    // This is the value for a soldier who stands and is not turning; the branches below replace it
    // when they close or reduce the difference.
    SetMotionTurnInput(d);

    if (TestRootMotionFlag(kRootLookFollowsAnimation)) {
        const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
        KQQuat bone;
        // Here the animation leads: the up axis, carried through the bone's rotation and then the
        // body's world rotation, becomes the look direction. The local look was read earlier, so
        // the turn rate of this frame still uses the old angle, and the facing stays as it was.
        if (motion && mHumanMotion->HasCharacter() && GetActor() && motion->GetBoneRotation(kLookBone, bone)) {
            mCurrentState.SetLookDirection(GetWorldPose().mRotation.Rotate(bone.Rotate(soldier_frame::UpAxis())));
            mCurrentState.UpdateLookAngles();
        }
        mFrame.turnLeftInPlace = false;
        mFrame.turnRightInPlace = false;
    } else if (mCurrentState.IsMoving() || mCurrentState.IsActionButton(SimHumanState::kButton_PerformAction) ||
               (mFrame.riding && IsLocalPlayerControlled())) {
        // A prone body swings round at a limited rate, while other stances take the look's angle
        // at once. The step is cut to what is left on the shorter side so that it cannot
        // overshoot: with d = 6.2 and a step of 0.1, only 0.083 is left to the right, and the
        // facing lands on the look.
        if (mStance == kProneStanceType) {
            float step = kProneTurnRate * dt;
            if (step > d) {
                step = d;
            } else if (step > kTwoPi - d) {
                step = kTwoPi - d;
            }
            facing += d < kPi ? step : -step;
        } else {
            facing = look;
        }
        mFrame.turnLeftInPlace = false;
        mFrame.turnRightInPlace = false;
        SetMotionTurnInput(0.0f);
    } else {
        // A standing soldier may look about within the threshold without moving his feet. Once a
        // turn has begun its flag holds, so it goes on inside the threshold until the body meets
        // the look. A prone soldier starts no turn here.
        if (!mFrame.turnLeftInPlace && !mFrame.turnRightInPlace && mStance != kProneStanceType) {
            if (kTurnThreshold < d && d < kPi) mFrame.turnLeftInPlace = true;
            if (kPi < d && d < kTwoPi - kTurnThreshold) mFrame.turnRightInPlace = true;
        }
        const float step = kInPlaceTurnRate * dt;
        if (mFrame.turnLeftInPlace) {
            // The look has swung past the body to the other side, so this turn is dropped; one to
            // the right can start next frame.
            if (d > kPi) {
                mFrame.turnLeftInPlace = false;
            } else if (std::fabs(d) < step) {
                mFrame.turnLeftInPlace = false;
                facing = look;
                SetMotionTurnInput(0.0f);
            } else {
                mFrame.turnedInPlace = true;
                facing = Wrap(facing + step);
                const float d2 = Wrap(look - facing);
                // The body may trail the look by no more than the threshold. With a threshold of
                // 0.785, d = 1.5 and a step of 0.1, d2 is 1.4, so the facing jumps to 0.785 behind
                // the look. The motion still receives the 1.4 measured before the jump.
                if (d2 > kTurnThreshold) facing = look - kTurnThreshold;
                SetMotionTurnInput(d2);
            }
        } else if (mFrame.turnRightInPlace) {
            // The turn ends once what is left of it, the other way round, is within a step.
            if (d < kPi) {
                mFrame.turnRightInPlace = false;
            } else if (kTwoPi - d < step) {
                mFrame.turnRightInPlace = false;
                facing = look;
                SetMotionTurnInput(0.0f);
            } else {
                mFrame.turnedInPlace = true;
                facing = Wrap(facing - step);
                const float d2 = Wrap(look - facing);
                // This mirrors the left turn: d2 between pi and two pi less the threshold means
                // that the body trails by more than the threshold on the other side.
                if (kPi < d2 && d2 < kTwoPi - kTurnThreshold) facing = look + kTurnThreshold;
                SetMotionTurnInput(d2);
            }
        }
    }
    KQASSERT(std::isfinite(facing));
    // The facing can leave the range of one turn above, for instance as look plus threshold, so it
    // is wrapped before it is stored.
    mCurrentState.SetFacingAngle(Wrap(facing));
    mCurrentState.UpdateFacingFromAngle();
    // mLastState still holds the previous frame's look, because Update copies the state at its
    // end. A growing look angle gives a negative rate: from 6.2 to 0.1 in 0.05 seconds is about
    // -3.7. A zero frame time gives 0 instead of a division by zero.
    mTurnRate = dt > 0.0f ? ShortDifference(mLastState.GetLookHorizAngle(), look) / dt : 0.0f;
}

// Starts a turn for differences below the threshold too, such as 0.1. It only raises the flag;
// UpdateTurning then takes the steps and lowers it. A turn already under way keeps its direction.
void SimHuman::RequestTurnInPlace() {
    if (mFrame.turningDisabled || mStationaryGun || mStance == kProneStanceType || mCurrentState.IsMoving()) return;
    if (mFrame.turnLeftInPlace || mFrame.turnRightInPlace) return;
    const float d = Wrap(mCurrentState.GetLookHorizAngle() - mCurrentState.GetFacingAngle());
    if (0.0f < d && d < kPi) mFrame.turnLeftInPlace = true;
    if (kPi < d && d < kTwoPi) mFrame.turnRightInPlace = true;
}

void SimHuman::UpdateMovement() {
    const float now = Now();
    const float dt = FrameTime();
    mFrame.wounded = TestRootMotionFlag(kRootWounded);
    // This must be a copy taken before the state moves, since HumanCollision needs both ends of
    // the frame's move.
    const KQVector3 previous = mCurrentState.GetLocation();
    // The owner works out his own velocity. For the others the state glides on until the deadline,
    // and the handover to the received state happens once, guarded by extrapolationEnded.
    if (IsLocalOwner()) {
        KQPerfScope scope(gVelocityLabel);
        CalculateCurrentVelocity();
    } else if (now > mFrame.extrapolationDeadline && !mFrame.extrapolationEnded) {
        mFrame.extrapolationEnded = true;
        // The glide ends where it was headed: up to the deadline at its own velocity, from
        // there on at the received one.
        if (mFrame.extrapolationDeadline > mCurrentState.GetExtrapolationTime())
            mCurrentState.Extrapolate(mFrame.extrapolationDeadline);
        // The glide had to be carried to the deadline first, because from here on its own velocity
        // is gone.
        mCurrentState.StopMotion();
        mCurrentState.SetVelocity(mReceivedState.GetVelocity());
        mCurrentState.SetLookHorizAngle(mReceivedState.GetLookHorizAngle());
        mCurrentState.SetLookVertAngle(mReceivedState.GetLookVertAngle());
    }
    mFallSpeed += gSimHumanTuning.mGravity * dt;
    if (mCurrentState.IsFalling()) {
        // Gravity builds up in mFallVelocity and replaces only the vertical part, so the sideways
        // speed lasts through the fall.
        mFallVelocity += KQVector3(0.0f, 0.0f, -gSimHumanTuning.mGravity) * dt;
        KQVector3 v = mCurrentState.GetVelocity();
        v.z = mFallVelocity.z;
        mCurrentState.SetVelocity(v);
    }
    {
        KQPerfScope scope(gWithTimeLabel);
        // A state whose time is already ahead of the clock is not pulled back.
        if (now >= mCurrentState.GetExtrapolationTime()) mCurrentState.Extrapolate(now);
    }
    // The order counts: collision settles the place first, then the state and the soldier's
    // position take it, and the navigation flags below are looked up from the state's new place.
    KQVector3 location = mCurrentState.GetLocation();
    HumanCollision(location, previous);
    mCurrentState.SetLocation(location);
    RecordLastPosition();
    SetPosition(location);
    UpdateRoom(location);
    UpdateNavigationFlags();
    UpdateFoliageContact();

    const KQVector3& v = mCurrentState.GetVelocity();
    const float speed = (std::fabs(v.x) <= 1e-6f && std::fabs(v.y) <= 1e-6f && std::fabs(v.z) <= 1e-6f) ? 0.0f : v.Length();
    if (IsLocalOwner()) {
        // mLastSpeed is still the previous frame's here. A jump from 0.5 to 2.6 is a change of 2.1
        // and is broadcast at once, without waiting for the regular sending.
        if (std::fabs(mLastSpeed - speed) >= kForcedBroadcastChange) {
            KQPerfScope scope(gBroadcastLabel);
            BroadcastNow();
        }
        mFrame.broadcastState = mCurrentState;
    }
    mLastSpeed = speed;
}

void SimHuman::UpdateRoom(const KQVector3& location) {
    const SimScene* scene = SimScene::Get();
    (void)location;
    // The room is the scene's outdoor room wherever the soldier stands. If there is none, he keeps
    // the room he had.
    KQSimRoom* room = scene ? scene->GetOutdoorRoom() : nullptr;
    KQASSERT(room && "room");
    if (room) SetRoom(room);
}

void SimHuman::UpdateNavigationFlags() {
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    if (!mesh) return;
    const std::uint16_t poly = mesh->GetMeshIndex(mCurrentState.GetLocation() + GetCollisionOffset());
    // Off the mesh both flags keep their last values.
    if (poly == kNoPolygon) return;
    mFrame.stanceRestricted = mesh->IsStanceRestrictedArea(poly);
    mFrame.proneForbidden = false;
    if (mFrame.stanceRestricted) {
        // Of the three answers only prone is kept, and only in a restricted area; elsewhere
        // proneForbidden stays cleared.
        bool stand = true;
        bool crouch = true;
        bool prone = true;
        mesh->GetAllowedStances(poly, stand, crouch, prone);
        mFrame.proneForbidden = !prone;
    }
}

// A rider's move has no gravity and no collision, since the vehicle sets his place through
// UpdateStateFromVehicle. What remains is the handover to the received state, the extrapolation
// and the broadcast on a sudden change of speed.
void SimHuman::UpdateRidingMovement() {
    const float now = Now();
    if (IsLocalOwner()) {
        mCurrentState.StopMotion();
    } else if (now > mFrame.extrapolationDeadline && !mFrame.extrapolationEnded) {
        mFrame.extrapolationEnded = true;
        mCurrentState.StopMotion();
        mCurrentState.SetVelocity(mReceivedState.GetVelocity());
        mCurrentState.SetLookHorizAngle(mReceivedState.GetLookHorizAngle());
        mCurrentState.SetLookVertAngle(mReceivedState.GetLookVertAngle());
    }
    if (now >= mCurrentState.GetExtrapolationTime()) mCurrentState.Extrapolate(now);
    RecordLastPosition();
    SetPosition(mCurrentState.GetLocation());
    const KQVector3& v = mCurrentState.GetVelocity();
    const float speed = (std::fabs(v.x) <= 1e-6f && std::fabs(v.y) <= 1e-6f && std::fabs(v.z) <= 1e-6f) ? 0.0f : v.Length();
    if (IsLocalOwner()) {
        if (std::fabs(mLastSpeed - speed) >= kForcedBroadcastChange) BroadcastNow();
        mFrame.broadcastState = mCurrentState;
    }
    mLastSpeed = speed;
    UpdateFoliageContact();
}

void SimHuman::UpdateStateFromVehicle(const KQVector3& seatPoint, const KQQuat& seatOrientation, bool resetLook) {
    if (IsDead()) return;
    mFrame.seatOrientation = seatOrientation;
    mFrame.seatPoint = seatPoint;
    KQVector3 f = seatOrientation.Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    f.z = 0.0f;
    // A vehicle standing on its nose or tail has no forward direction left in the ground plane, so
    // the last good one is used; normalising a zero vector would give no direction.
    if (f.LengthSquared() < 1e-12f) f = mFrame.lastVehicleFacing;
    f.Normalize();
    mCurrentState.SetFacing(f);
    mCurrentState.SetFacingAngle(Heading(f));

    KQVector3 location = seatPoint;
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    KQQuat helperRotation;
    KQVector3 helper;
    static const KQString kSeat("seat");
    if (motion && mHumanMotion->HasCharacter() && motion->GetHelperPoint(kSeat, &helperRotation, &helper)) {
        if (!resetLook) {
            // Shifts the soldier so that the seat point of his body, not his origin, lands on the
            // seat. On one axis: origin at 10, helper at 10.5 and seat at 20 put the origin at
            // 19.5. On a reset he is simply placed at the seat point.
            const KQVector3 seatWorld = GetWorldPose().mPosition + GetWorldPose().mRotation.Rotate(helper);
            location = seatPoint + (mCurrentState.GetLocation() - seatWorld);
        }
    } else {
        // One flag serves all soldiers, so the message appears once per run and not every frame.
        static bool reported = false;
        if (!reported) {
            reported = true;
            KQChannelLine(2, "ARTIST_OUT: ",
                          "ERROR SimHuman::UpdateStateFromVehicle is unable to find helper point for character ",
                          kSeat.CStr());
        }
    }
    mCurrentState.SetLocation(location);

    if (resetLook) {
        mCurrentState.SetLookDirection(f);
        mCurrentState.UpdateLookAngles();
    } else {
        // The look turns along with the vehicle, so a rider keeps looking the same way relative to
        // it. This needs the previous heading, which is why lastVehicleFacing is replaced only
        // further down.
        const float turn = ShortDifference(Heading(f), Heading(mFrame.lastVehicleFacing));
        mCurrentState.SetLookHorizAngle(mCurrentState.GetLookHorizAngle() + turn);
        float vertical = mCurrentState.GetLookVertAngle();
        if (mStance == kProneStanceType) {
            // A prone rider's pitch is held to the prone limit on both sides before the look
            // direction is rebuilt from the angles.
            vertical = std::fmax(-kProneVertAngleMax, std::fmin(kProneVertAngleMax, vertical));
        }
        mCurrentState.SetLookVertAngle(vertical);
        mCurrentState.UpdateLookDirection();
    }
    mFrame.lastVehicleFacing = f;
    SetPosition(mCurrentState.GetLocation());
    SetOrientation(seatOrientation);
}
