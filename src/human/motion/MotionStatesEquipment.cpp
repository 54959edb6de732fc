/*
 * Drives the soldier's body while he mans a mounted gun, aims a gun camera, rides or leaves a
 * vehicle, or works at a supply point. Enter prepares a state, Update plays its motion every frame
 * and returns true once the state has ended by itself, and CanExitTo answers whether another state
 * may take over. Two of those answers also act: the stationary gun starts its release when it
 * refuses, and the dismount takes the rider out when it agrees. Hand and aim updates are
 * overridden only where the hands or spine must follow a gun, and otherwise fall through to the
 * base state.
 */
#include "human/motion/MotionStatesEquipment.h"

#include <cmath>

#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/HumanMotionHandUpdater.h"
#include "human/motion/IHumanHandsOwner.h"
#include "human/motion/IHumanMotionOwner.h"
#include "human/motion/IHumanRidingOwner.h"
#include "human/motion/MotionStreamFlag.h"
#include "human/state/SimHumanState.h"
#include "sim/constants/SimConstants.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28319f;
constexpr std::uint16_t kLeftArmChannel = 11;
constexpr std::uint16_t kRightArmChannel = 18;
constexpr std::uint16_t kStomachBone = 9;
constexpr std::uint16_t kChestBone = 10;
constexpr std::uint16_t kNeckBone = 16;
// Kept apart from motion 0, which the dismount state's Update reads as an empty set.
constexpr std::uint32_t kNoMotion = 0xFFFFFFFFu;

const char* TrueFalse(bool on) { return on ? "true" : "false"; }

// The gun-camera poses by stance (upright, crouched, prone): up, left, right; upright also
// up-and-left and up-and-right.
constexpr std::uint32_t kCameraUp[3] = {214, 215, 216};
constexpr std::uint32_t kCameraLeft[3] = {190, 198, 206};
constexpr std::uint32_t kCameraRight[3] = {191, 199, 207};
constexpr std::uint32_t kCameraUpLeft = 513;
constexpr std::uint32_t kCameraUpRight = 512;

// Getting off by seat type: 0 the driver's, 3 a passenger's, 4 the truck bed's, 5 the carrier's.
std::uint32_t DismountMotionOf(std::int32_t seatType) {
    switch (seatType) {
        case 0: return 549;  // "5030_v_truck_drv_dis"
        case 3: return 550;  // "5031_v_truck_pas_dis"
        case 4: return 548;  // "5029_v_truck_dis_a"
        case 5: return 547;  // "5025_v_wz551_dis_a"
        default: return kNoMotion;
    }
}

// Falls back to +Z when the constants are not available, so that callers still get a unit axis.
KQVector3 UpAxis() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetUpAxis() : KQVector3(0.0f, 0.0f, 1.0f);
}

}  // namespace

// --- StationaryGun (7)

void MotionStateStationaryGun::Reset() {
    mPhase = kPhase_Grabbing;
    mHandEmpty = false;
}

void MotionStateStationaryGun::Enter(std::int32_t) {
    Reset();
    mHasDraw = ChooseDrawMotion(mDrawMotion, -1);
    mSkipGrab = false;
    // Straight to holding the gun; his own item counts as put away while he mans it.
    mPhase = kPhase_Holding;
    mHandEmpty = true;
}

// Asking has a side effect: a refused request moves the state to Releasing, and the change has to
// wait until Update returns true. Asking again during the release only sets the same phase, so the
// draw motion is not restarted. Death and Incapacitated skip the release altogether.
bool MotionStateStationaryGun::CanExitTo(std::int32_t next) {
    if (next == HumanMotion::kState_Death || next == HumanMotion::kState_Incapacitated) return true;
    mPhase = kPhase_Releasing;
    return false;
}

bool MotionStateStationaryGun::Update() {
    bool done = false;
    switch (mPhase) {
        case kPhase_Grabbing: break;
        case kPhase_Holding: {
            MotionSet gun;
            gun.SetInterruptMotion(kGunMotion);
            gun.Play(Motion());
            KQASSERT_TEXT(Owner().IsMotionManningGun(), "mParent->GetController()->IsManningGun()");
            break;
        }
        case kPhase_Releasing:
            // With nothing to draw there is no motion to wait for, so the hand is given back and
            // the state ends in this same frame.
            if (!mHasDraw) {
                mHandEmpty = false;
                done = true;
                break;
            }
            // The body plays first and the draw is laid over it on the two arm channels alone, so
            // the legs and trunk keep their own motion.
            PlayBodyUnderlay();
            mDrawMotion.SetChannel(kLeftArmChannel);
            mDrawMotion.AddChannel(kRightArmChannel);
            mDrawMotion.Play(Motion());
            // The item comes back into the hand at the motion's "swap" tag, not at its end, so it
            // appears while the arm is still moving.
            if (IsTagListed("swap", true)) mHandEmpty = false;
            // A draw motion of zero length counts as finished; the release does not depend on
            // IsFinished to report one.
            done = mDrawMotion.IsFinished(Motion()) || mDrawMotion.GetDuration(&Motion()) == 0.0f;
            break;
        default:
            // ReadState takes the phase unchecked, so a value outside 0 to 2 ends up here and
            // finishes the state instead of leaving him stuck in it.
            KQChannelLine(0, "MotionStateStationaryGun::Update - phase ", mPhase, " is unknown, finished");
            done = true;
            break;
    }
    // Runs after the switch so that the owner gets this frame's value, including a change made on
    // the very frame the state ends.
    if (IHumanHandsOwner* hands = Hands()) hands->SetHandEmpty(mHandEmpty);
    return done;
}

void MotionStateStationaryGun::UpdateHands(KQQuat& left, KQQuat& right) {
    if (mPhase == kPhase_Holding) {
        mHumanMotion->GetHandUpdater()->AttachHandsToMannedGun(left, right);
        return;
    }
    MotionState::UpdateHands(left, right);
}

// Both angles are references, so the wrapped horizontal and the clamped vertical angle also reach
// the caller.
void MotionStateStationaryGun::UpdateAim(float& horiz, float& vert) {
    if (mPhase != kPhase_Holding) {
        MotionState::UpdateAim(horiz, vert);
        return;
    }
    // Brings an angle from the upper half of a 0 to two pi range down to a negative one: 3.5
    // becomes -2.78319. Angles below -pi are left as they are.
    if (horiz > kPi) horiz -= kTwoPi;
    KQVector3 face = State().GetLookDirection();
    // Only the heading matters for the bending axis; the pitch comes in through vert. Looking
    // straight up or down leaves a zero vector, which must not be normalized.
    face.z = 0.0f;
    if (face.LengthSquared() > 0.0f) face.Normalize();
    const KQQuat world = Owner().GetMotionWorldRotation();
    // Negating x, y and z gives the inverse of a unit quaternion, so this turns the heading from
    // world space into the model space that the bone rotations expect.
    face = KQQuat(-world.x, -world.y, -world.z, world.w).Rotate(face);
    // The sideways axis to pitch about: a heading of (1, 0, 0) with up (0, 0, 1) gives (0, -1, 0).
    const KQVector3 axis = face.Cross(UpAxis());
    if (vert > kMaxAimVert) vert = kMaxAimVert;
    if (vert < -kMaxAimVert) vert = -kMaxAimVert;
    // The neck takes the full angle while chest and stomach bend the other way by a quarter and a
    // half. A vert of 0.8 is clamped to 0.61, giving -0.1525 at the chest, 0.61 at the neck and
    // -0.305 at the stomach.
    Motion().RotateBoneInModelSpace(kChestBone, KQQuat(axis, -vert / 4.0f));
    Motion().RotateBoneInModelSpace(kNeckBone, KQQuat(axis, vert));
    Motion().RotateBoneInModelSpace(kStomachBone, KQQuat(axis, -vert / 2.0f));
}

// The order of the fields is the record's format; ReadState must take them in the same order.
void MotionStateStationaryGun::WriteState(std::ostream& out) const {
    KQWriteInt32(out, &mPhase);
    WriteMotionFlag(out, mHandEmpty);
    WriteMotionFlag(out, mHasDraw);
    WriteMotionFlag(out, mSkipGrab);
    mGrabMotion.Write(out);
    mDrawMotion.Write(out);
}

void MotionStateStationaryGun::ReadState(std::istream& in) {
    KQReadInt32(in, &mPhase);
    mHandEmpty = ReadMotionFlag(in);
    mHasDraw = ReadMotionFlag(in);
    mSkipGrab = ReadMotionFlag(in);
    mGrabMotion.Read(in);
    mDrawMotion.Read(in);
}

void MotionStateStationaryGun::Dump() {
    mHumanMotion->AddDebugTextLine("State", "StationaryGun");
    const char* phase = mPhase == kPhase_Grabbing  ? "Grabbing gun"
                        : mPhase == kPhase_Holding ? "Holding gun"
                        : mPhase == kPhase_Releasing ? "Releasing gun"
                                                     : "Unknown phase";
    mHumanMotion->AddDebugTextLine("Substate", phase);
    DumpFrame(mDrawMotion);
}

// --- GunCamera (16)

void MotionStateGunCamera::Reset() {
    mHolding = false;
    mCameraMotion.Reset();
}

// Starts from the locomotion choice so that a soldier with no camera bit set, or with a stance
// outside 0 to 2, keeps his ordinary body motion. The arm set is dropped, since the pose covers
// the whole body.
void MotionStateGunCamera::ChooseGunCameraMotion(MotionSet& set) {
    MotionSet arms;
    ChooseLocomotionMotions(set, arms);
    const SimHumanState& s = State();
    const bool left = s.IsActionFlag(SimHumanState::kAction_GunCameraLeft);
    const bool right = s.IsActionFlag(SimHumanState::kAction_GunCameraRight);
    const bool up = s.IsActionFlag(SimHumanState::kAction_GunCameraRaised);
    const std::int32_t stance = GetStance();
    if (stance >= 0 && stance <= 2) {
        if (up) {
            // Raised wins over left and right, and only the upright stance has combined poses: up
            // and left gives 513 upright but plain 215 crouched. With left and right both set,
            // left is taken.
            std::uint32_t motion = kCameraUp[stance];
            if (stance == 0 && left) motion = kCameraUpLeft;
            else if (stance == 0 && right) motion = kCameraUpRight;
            set.SetInterruptMotion(motion);
        } else if (left) {
            set.SetInterruptMotion(kCameraLeft[stance]);
        } else if (right) {
            set.SetInterruptMotion(kCameraRight[stance]);
        }
    }
    set.SetLooping(false);
    set.SetInterruptChildren(true);
}

// The pose is chosen anew each frame, but the hold is dropped only when the choice differs from
// the one playing, so a steady input does not release the frozen pose.
bool MotionStateGunCamera::Update() {
    MotionSet fresh;
    ChooseGunCameraMotion(fresh);
    if (fresh != mCameraMotion) {
        mHolding = false;
        mCameraMotion = fresh;
    }
    mCameraMotion.Play(Motion());
    // Latched, because the freeze has to last beyond the frame in which the tag is listed; a new
    // pose or Reset clears it.
    if (IsTagListed("hold")) mHolding = true;
    // The soldier holds the camera pose.
    if (mHolding) Motion().SetBoneFrozen(true, 0);
    return false;
}

void MotionStateGunCamera::WriteState(std::ostream& out) const {
    mCameraMotion.Write(out);
    WriteMotionFlag(out, mHolding);
}

void MotionStateGunCamera::ReadState(std::istream& in) {
    mCameraMotion.Read(in);
    mHolding = ReadMotionFlag(in);
}

void MotionStateGunCamera::Dump() {
    mHumanMotion->AddDebugTextLine("State", "GunCamera");
    DumpMotionSet(mCameraMotion);
    const SimHumanState& s = State();
    mHumanMotion->AddDebugTextLine("Gun left", TrueFalse(s.IsActionFlag(SimHumanState::kAction_GunCameraLeft)));
    mHumanMotion->AddDebugTextLine("Gun right", TrueFalse(s.IsActionFlag(SimHumanState::kAction_GunCameraRight)));
    mHumanMotion->AddDebugTextLine("Gun up", TrueFalse(s.IsActionFlag(SimHumanState::kAction_GunCameraRaised)));
}

// --- RidingVehicle (20)

void MotionStateRidingVehicle::Enter(std::int32_t) {
    // The role is read once, on entry, so a change of seat while this state lasts does not change
    // the motion. Without a riding owner he gets the passenger's motion.
    const IHumanRidingOwner* riding = Owner().GetRidingOwner();
    mRideMotion.SetLooping(true);
    mRideMotion.SetInterruptChildren(true);
    mRideMotion.SetInterruptMotion(riding && riding->IsRidingDriver() ? kDriverMotion : kPassengerMotion);
}

bool MotionStateRidingVehicle::Update() {
    mRideMotion.Play(Motion());
    return false;
}

bool MotionStateRidingVehicle::CanExitTo(std::int32_t next) {
    // An unexpected next state is reported but still let through.
    KQASSERT_TEXT(next == HumanMotion::kState_Incapacitated || next == HumanMotion::kState_Death ||
                      next == HumanMotion::kState_DismountVehicle,
                  "nextState == kMotionState_Incapacitated || nextState == kMotionState_Death || nextState == "
                  "kMotionState_DismountVehicle");
    return true;
}

void MotionStateRidingVehicle::UpdateHands(KQQuat& left, KQQuat& right) {
    const IHumanRidingOwner* riding = Owner().GetRidingOwner();
    // Asked every frame, unlike the ride motion, so the hands follow a move into or out of the
    // weapon seat.
    if (riding && riding->IsInVehicleWeaponSeat()) {
        mHumanMotion->GetHandUpdater()->AttachHandsToVehicleWeapon(left, right);
        return;
    }
    MotionState::UpdateHands(left, right);
}

void MotionStateRidingVehicle::Dump() {
    mHumanMotion->AddDebugTextLine("State", "RidingVehicle");
    DumpMotionSet(mRideMotion);
    const SimHumanState& s = State();
    mHumanMotion->AddDebugTextLine("Forward: ", TrueFalse(s.IsMovingForward()));
    mHumanMotion->AddDebugTextLine("Back: ", TrueFalse(s.IsMovingBackward()));
    mHumanMotion->AddDebugTextLine("Left: ", TrueFalse(s.IsMovingLeft()));
    mHumanMotion->AddDebugTextLine("Right: ", TrueFalse(s.IsMovingRight()));
}

// --- DismountVehicle (5)

IHumanRidingOwner* MotionStateDismountVehicle::Riding() const { return Owner().GetRidingOwner(); }

// Leaves the set untouched whenever it returns false, which is why Enter has to reset it. Seat
// type 4 gives motion 548; type 7 is within range but has no motion and gives false.
bool MotionStateDismountVehicle::ChooseDismountMotion(MotionSet& set) const {
    KQASSERT_TEXT(Owner().IsMotionAttachedToVehicle(), "mParent->GetController()->IsAttachedToVehicle()");
    const IHumanRidingOwner* riding = Riding();
    // The same conditions as the asserts, tested again so that a failed one ends in false and not
    // in a null dereference or a bad seat type.
    if (!Owner().IsMotionAttachedToVehicle() || !riding) return false;
    const std::int32_t seatType = riding->GetRidingSeatType();
    KQASSERT_TEXT(seatType >= 0, "simVehicle");
    KQASSERT_TEXT(seatType < 12, "slot.mSeatType >= 0 && slot.mSeatType < kNumSeatMotionTypes");
    if (seatType < 0 || seatType >= 12) return false;
    // Only the truck's and the carrier's seats have a getting-off motion; a rider of any
    // other seat (a gun seat, the gunship's) is taken off at once by Update.
    const std::uint32_t motion = DismountMotionOf(seatType);
    if (motion == kNoMotion) return false;
    set.SetInterruptMotion(motion);
    set.SetLooping(false);
    set.SetInterruptChildren(true);
    return true;
}

void MotionStateDismountVehicle::Enter(std::int32_t) {
    Owner().SetMotionStance(0);
    if (IHumanRidingOwner* riding = Riding()) riding->SetRidingDismounting(true);
    // A seat without a getting-off motion leaves nothing of an earlier dismount to play:
    // Update takes him out at once.
    if (!ChooseDismountMotion(mDismountMotion)) mDismountMotion.Reset();
}

// Motion 0 stands for a seat with no getting-off motion, and then he leaves on the first update.
// Otherwise the motion is played before it is asked whether it has finished, and the vehicle is
// left only at its end.
bool MotionStateDismountVehicle::Update() {
    const bool none = mDismountMotion.GetMotion1() == 0;
    if (!none) mDismountMotion.Play(Motion());
    if (!none && !mDismountMotion.IsFinished(Motion())) return false;
    // The riding owner is fetched afresh and may be null by now; the state still finishes.
    if (IHumanRidingOwner* riding = Riding()) riding->ExitRidingVehicle();
    return true;
}

// Agreeing takes him out of the vehicle at once, since Update will not run to the end of the
// motion. Ask only when the change is really going to happen.
bool MotionStateDismountVehicle::CanExitTo(std::int32_t next) {
    if (next != HumanMotion::kState_Death && next != HumanMotion::kState_Incapacitated) return false;
    if (IHumanRidingOwner* riding = Riding()) riding->ExitRidingVehicle();
    return true;
}

void MotionStateDismountVehicle::Dump() { mHumanMotion->AddDebugTextLine("State", "Dismount Vehicle"); }

// --- SupplyPoint (23)

void MotionStateSupplyPoint::Enter(std::int32_t) {
    Reset();
    const std::int32_t stance = GetStance();
    KQASSERT_TEXT(stance != 2, "GetStance() != kProneStanceType");
    // Any stance but upright gets the crouched motion, including prone, which the assert above
    // reports. The choice is made on entry and not repeated in Update.
    mSupplyMotion.SetInterruptMotion(stance == 0 ? kUprightMotion : kCrouchedMotion);
    mSupplyMotion.SetLooping(true);
}

bool MotionStateSupplyPoint::Update() {
    mSupplyMotion.Play(Motion());
    return false;
}

void MotionStateSupplyPoint::Dump() {
    mHumanMotion->AddDebugTextLine("State", "SupplyPoint");
    DumpMotionSet(mSupplyMotion);
}
