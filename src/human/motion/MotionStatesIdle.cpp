/*
 * Runs the soldier's resting behaviour and the short actions that interrupt it: fidgets, looks at
 * a target, glances, hand signals and motions asked for from outside. Idle plays the locomotion
 * each frame and asks the motion machine for at most one other state per update, while its own
 * Update does not end it. The others return true from Update when their motion or timing has run
 * out. Glance and hand-signal motions are picked by separate Choose methods, and Enter leaves that
 * pick alone, so it can be made before the state is entered. Times are kept against the Now()
 * clock or summed from frame times.
 */
#include "human/motion/MotionStatesIdle.h"

#include <cmath>
#include <cstdio>

#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanMotionOwner.h"
#include "human/motion/MotionStreamFlag.h"
#include "human/state/SimHumanState.h"

namespace {

constexpr std::uint16_t kHeadBone = 17;
constexpr std::uint16_t kNeckBone = 16;
constexpr std::uint32_t kAT4MovingRightNeck = 45;
constexpr float kCombatLookHold = 0.5f;
constexpr float kLookHold = 2.3f;

}  // namespace

// --- Idle

void MotionStateIdle::Reset() {
    // Both timers share one variation fraction: with 0.5 the next fidget is due in 20 seconds and
    // the next look in 16.5.
    const float now = Now();
    const float f = GetVariationFraction();
    mNextFidgetTime = now + 10.0f + 20.0f * f;
    mNextLookTime = now + 11.0f + 11.0f * f;
}

void MotionStateIdle::Enter(std::int32_t) { Reset(); }

bool MotionStateIdle::CanExitTo(std::int32_t next) {
    if (next != HumanMotion::kState_Wounded) return true;
    // Being wounded does not interrupt a moving soldier who is the local player or is being
    // observed; anyone else, or the same man standing still, changes at once.
    return !(State().IsMoving() && (Owner().IsMotionLocalPlayer() || Owner().IsMotionObserved()));
}

bool MotionStateIdle::Update() {
    ChooseLocomotionMotions(mBodyMotion, mArmMotion);
    // The same motion for body and arms means one motion can drive the whole skeleton, children
    // included. Otherwise the body must not interrupt its children, or it would override the arm
    // motion played after it; the asserts check that.
    if (mArmMotion.GetMotion1() == mBodyMotion.GetMotion1()) {
        mBodyMotion.SetInterruptChildren(true);
        mBodyMotion.Play(Motion());
    } else {
        mBodyMotion.Play(Motion());
        KQASSERT(mBodyMotion.GetInterruptChildren() == false);
        KQASSERT(mArmMotion.IsLooping() == true);
        mArmMotion.Play(Motion());
        // With an item of motion class 4, moving right needs its own neck motion, laid over body
        // and arms on the neck channel alone.
        if (mHumanMotion->GetHandItemMotionClass(-1) == 4 && State().IsMovingRight()) {
            MotionSet neck;
            neck.SetInterruptMotion(kAT4MovingRightNeck);
            neck.SetChannel(kNeckBone);
            neck.Play(Motion());
        }
    }
    // From here on the checks are in order of priority, and each one that applies returns, so a
    // roll comes before a look, a look before the weapon and a fidget last.
    if (GetStance() == 2 && GetMotionSpeedClass() == 2 && (State().IsMovingLeft() || State().IsMovingRight())) {
        // The direction must be set before the state is requested; it is handed over as the
        // sideways body motion now playing.
        mHumanMotion->SetRollDirection(mBodyMotion.GetMotion1());
        mHumanMotion->RequestState(HumanMotion::kState_Roll);
        return false;
    }
    if (ShouldLookAtPlayer()) {
        const std::uint32_t player = Owner().GetMotionPlayerSoldierID();
        // The look timer has already been moved on, so with no player to look at this turn is
        // simply lost and the next one comes after the usual wait.
        if (player == IHumanMotionOwner::kNoObject) return false;
        mHumanMotion->RequestLookAtTarget(static_cast<std::int32_t>(player),
                                          GetMotionAlertClass() == 3 ? kCombatLookHold : kLookHold);
        return false;
    }
    if (mHumanMotion->ShouldLowerWeapon()) {
        mHumanMotion->RequestState(HumanMotion::kState_RaisingWeapon);
        return false;
    }
    // IsFidgetDue is asked first and restarts the timers when it says yes, so a fidget that falls
    // due while he is crouched, prone or talking is skipped, not saved up.
    if (IsFidgetDue() && GetStance() == 0 && !Owner().IsMotionTalking())
        mHumanMotion->RequestState(HumanMotion::kState_Fidget);
    return false;
}

// Answers yes at most once per interval, because a yes also sets the next time. Call it only when
// the answer will be used.
bool MotionStateIdle::ShouldLookAtPlayer() {
    const std::uint8_t flags = Owner().GetMotionControlFlags();
    // Bit 0 must be set and bit 1 clear: flags of 1 pass, while 0, 2 and 3 do not.
    if ((flags & 1u) == 0 || (flags & 2u) != 0) return false;
    const float now = Now();
    if (mHumanMotion->GetHandItemMotionClass(mInventorySlot) == 4) {
        // The time keeps being pushed ahead while he has such an item, so no look is waiting the
        // moment he changes to another.
        mNextLookTime = now + 11.0f + 11.0f * GetVariationFraction();
        return false;
    }
    if (!(now > mNextLookTime)) return false;
    mNextLookTime = now + 11.0f + 11.0f * GetVariationFraction();
    return true;
}

bool MotionStateIdle::IsFidgetDue() {
    if (GetMotionAlertClass() == 3) {
        // Reset moves both timers, so time spent in alert class 3 holds back the idle looks as
        // well as the fidgets, and so does a fidget that falls due.
        Reset();
        return false;
    }
    if (Now() > mNextFidgetTime) {
        Reset();
        return true;
    }
    return false;
}

void MotionStateIdle::ReadState(std::istream& in) {
    // Read into locals first, so that a short or bad record leaves the present times as they were.
    float look = 0.0f;
    float fidget = 0.0f;
    KQReadFloat(in, &look);
    KQReadFloat(in, &fidget);
    if (!in) return;
    // A NaN would make every "now >" test false, and looks or fidgets would stop for good. Setting
    // failbit lets the caller see the refusal as a failed read.
    if (!std::isfinite(look) || !std::isfinite(fidget)) {
        KQChannelLine(0, "MotionStateIdle::ReadState - a look or fidget time that is not a number, record not read");
        in.setstate(std::ios::failbit);
        return;
    }
    mNextLookTime = look;
    mNextFidgetTime = fidget;
}

void MotionStateIdle::WriteState(std::ostream& out) const {
    // The look time goes first, then the fidget time; ReadState relies on this order.
    KQWriteFloat(out, &mNextLookTime);
    KQWriteFloat(out, &mNextFidgetTime);
}

void MotionStateIdle::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Idle");
    DumpMotionSet(mBodyMotion);
    DumpFrame(mBodyMotion);
}

// --- Fidget

void MotionStateFidget::Enter(std::int32_t) {
    mFidgetMotion.Reset();
    mFidgetMotion.SetInterruptMotion(kFidgetMotion);
}

bool MotionStateFidget::CanExitTo(std::int32_t next) {
    if (next != HumanMotion::kState_Idle) return true;
    // He may drop back to Idle early only if he moves, uses his item or talks; otherwise the
    // fidget plays to its end.
    return State().IsMoving() || State().IsActionButton(SimHumanState::kButton_UseItem) || Owner().IsMotionTalking();
}

bool MotionStateFidget::Update() {
    if (mFidgetMotion.GetMotion1() == 0) return true;
    mFidgetMotion.Play(Motion());
    return mFidgetMotion.IsFinished(Motion());
}

void MotionStateFidget::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Fidget");
    DumpMotionSet(mFidgetMotion);
}

// --- LookAt

void MotionStateLookAt::Reset() {
    // Leaves the target and the hold time alone; only the progress of the look starts again.
    mStop = false;
    mPhaseTime = 0.0f;
    mPhase = 0;
}

bool MotionStateLookAt::CanExitTo(std::int32_t next) {
    // A still soldier who is not using his item finishes the look before going to Idle. Any exit
    // that is granted also forgets the target, so asking is not free of effect.
    if (next == HumanMotion::kState_Idle && !State().IsMoving() &&
        !State().IsActionButton(SimHumanState::kButton_UseItem))
        return false;
    mTargetID = kNoTarget;
    return true;
}

bool MotionStateLookAt::Update() {
    PlayLocomotionUnderlay();
    if (mStop) {
        mPhase = 2;
        mPhaseTime = 0.0f;
    }
    // A target with an ID is followed every frame, and the look ends as soon as it can no longer
    // be found. Without an ID the last point stays in use, which serves for looking at a fixed
    // place.
    if (mTargetID != kNoTarget) {
        KQVector3 point;
        if (!Owner().GetMotionLookTarget(static_cast<std::uint32_t>(mTargetID), point)) {
            mTargetID = kNoTarget;
            return true;
        }
        mTargetPoint = point;
    }
    mPhaseTime += Owner().GetMotionFrameTime();
    // Phase 0 turns the head towards the target, 1 holds it there and 2 turns it back. Each change
    // sets the time to zero, so what a long frame overshoots is not carried into the next phase.
    switch (mPhase) {
    case 0:
        if (mPhaseTime > kTurnTime) {
            mPhase = 1;
            mPhaseTime = 0.0f;
        }
        break;
    case 1:
        if (mPhaseTime > mHoldTime) {
            mPhase = 2;
            mPhaseTime = 0.0f;
        }
        break;
    case 2:
        if (mPhaseTime > kTurnTime) {
            mTargetID = kNoTarget;
            return true;
        }
        break;
    default:
        KQASSERT(0);
        mTargetID = kNoTarget;
        return true;
    }
    return false;
}

float MotionStateLookAt::GetHeadAngle() const {
    KQVector3 to = mTargetPoint - Owner().GetMotionViewPosition();
    KQVector3 look = Owner().GetMotionLookDirection();
    // A zero vector has no direction to normalize, so a target at the eye itself gives no turn.
    if (to.LengthSquared() <= 0.0f || look.LengthSquared() <= 0.0f) return 0.0f;
    to.Normalize();
    look.Normalize();
    float cosine = look.Dot(to);
    // Rounding can put the dot product of two unit vectors just beyond 1, where acos returns NaN.
    cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
    float angle = std::acos(cosine);
    // Eases the turn in and out linearly. For a target 1.6 radians away, a quarter of the way
    // through the turn gives 0.4 in phase 0 and 1.2 in phase 2; the hold uses the full angle.
    if (mPhase == 0) angle *= mPhaseTime / kTurnTime;
    else if (mPhase == 2) angle *= 1.0f - mPhaseTime / kTurnTime;
    return angle;
}

void MotionStateLookAt::UpdateHands(KQQuat& left, KQQuat& right) {
    // The base update goes first, and the head turn is then added to the pose.
    MotionState::UpdateHands(left, right);
    KQVector3 to = mTargetPoint - Owner().GetMotionViewPosition();
    KQVector3 look = Owner().GetMotionLookDirection();
    if (to.LengthSquared() <= 0.0f || look.LengthSquared() <= 0.0f) return;
    to.Normalize();
    look.Normalize();
    KQVector3 axis = look.Cross(to);
    // Looking straight at the target, or exactly away from it, leaves no usable axis to turn
    // about.
    if (axis.LengthSquared() <= 1e-12f) return;
    axis.Normalize();
    float angle = GetHeadAngle();
    // The limit applies after the easing, so for a target beyond it the head reaches the limit
    // before the turning time is up and then waits there. The angle can be negative only when
    // phase 2 has run past its time.
    if (angle > kMaxHeadAngle) angle = kMaxHeadAngle;
    if (angle < -kMaxHeadAngle) angle = -kMaxHeadAngle;
    Motion().RotateBoneInModelSpace(kHeadBone, KQQuat(axis, angle));
}

void MotionStateLookAt::ReadState(std::istream& in) {
    KQVector3 target;
    float hold = 0.0f;
    float phaseTime = 0.0f;
    KQReadVector3(in, &target);
    KQReadFloat(in, &hold);
    KQReadFloat(in, &phaseTime);
    const bool stop = ReadMotionFlag(in);
    std::int32_t phase = 0;
    std::int32_t targetID = 0;
    KQReadInt32(in, &phase);
    KQReadInt32(in, &targetID);
    if (!in) return;
    // A phase outside 0 to 2 would reach the assert in Update, so the whole record is refused and
    // no member changes. The target ID is not checked here; Update drops one that it cannot find.
    if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z) || !std::isfinite(hold) ||
        !std::isfinite(phaseTime) || phase < 0 || phase > 2) {
        KQChannelLine(0, "MotionStateLookAt::ReadState - a look point, time or phase out of range, record not read");
        in.setstate(std::ios::failbit);
        return;
    }
    mTargetPoint = target;
    mHoldTime = hold;
    mPhaseTime = phaseTime;
    mStop = stop;
    mPhase = phase;
    mTargetID = targetID;
}

void MotionStateLookAt::WriteState(std::ostream& out) const {
    KQWriteVector3(out, &mTargetPoint);
    KQWriteFloat(out, &mHoldTime);
    KQWriteFloat(out, &mPhaseTime);
    WriteMotionFlag(out, mStop);
    KQWriteInt32(out, &mPhase);
    KQWriteInt32(out, &mTargetID);
}

void MotionStateLookAt::Dump() { mHumanMotion->AddDebugTextLine("State", "LookAt"); }

// --- RequestGlance

void MotionStateRequestGlance::Enter(std::int32_t) { mHumanMotion->ClearGlance(); }

bool MotionStateRequestGlance::Update() {
    PlayLocomotionUnderlay();
    // Motion 0 means that no glance was chosen, and the state ends after one frame of locomotion.
    if (mGlanceMotion.GetMotion1() == 0) return true;
    mGlanceMotion.Play(Motion());
    return mGlanceMotion.IsFinished(Motion());
}

void MotionStateRequestGlance::ChooseGlanceMotion(std::int32_t direction) {
    // Channels 11 and 18 are the left and right arm, so the body goes on with its locomotion
    // beneath the glance.
    mGlanceMotion.SetChannel(11);
    mGlanceMotion.AddChannel(18);
    const std::int32_t stance = GetStance();
    KQASSERT(direction == 0 || direction == 1);
    // Only upright and crouched have glances: direction 1 crouched gives 341, while prone resets
    // the set and Update then ends at once.
    if ((direction == 0 || direction == 1) && (stance == 0 || stance == 1)) {
        static constexpr std::uint32_t kGlance[2][2] = {{338, 340}, {339, 341}};
        mGlanceMotion.SetInterruptMotion(kGlance[direction][stance]);
    } else {
        mGlanceMotion.Reset();
    }
}

void MotionStateRequestGlance::Dump() { mHumanMotion->AddDebugTextLine("State", "Request Glance"); }

// --- RequestHandSignal

void MotionStateRequestHandSignal::Reset() {
    mArmsOnly = false;
    mSignalMotion.Reset();
}

void MotionStateRequestHandSignal::Enter(std::int32_t) {
    mArmsOnly = false;
    // Clears the pending request but keeps mSignalMotion, which may already hold the chosen
    // signal.
    mHumanMotion->ClearHandSignal();
}

bool MotionStateRequestHandSignal::CanExitTo(std::int32_t next) {
    return next != HumanMotion::kState_Idle || State().IsActionButton(SimHumanState::kButton_UseItem);
}

bool MotionStateRequestHandSignal::Update() {
    // Once he has moved during a signal, mArmsOnly keeps him in the second branch even if he
    // stops, so the signal does not switch between the two ways of playing halfway through.
    if (!IsMovingNotProne() && !mArmsOnly) {
        mSignalMotion.ResetChannels();
        mSignalMotion.AddChannel(11);
        mSignalMotion.AddChannel(18);
        mSignalMotion.Play(Motion());
    } else {
        MotionSet body;
        MotionSet arms;
        ChooseLocomotionMotions(body, arms);
        // Locomotion has to be played before the signal, which then takes over the arms.
        body.Play(Motion());
        mSignalMotion.SetChannel(11);
        mSignalMotion.AddChannel(18);
        mSignalMotion.Play(Motion());
        mArmsOnly = true;
    }
    return mSignalMotion.IsFinished(Motion());
}

void MotionStateRequestHandSignal::ChooseSignalMotion(std::int32_t signal) {
    // Signals 0-11 by stance: upright, crouched, prone.
    static constexpr std::uint32_t kSignals[kNumSignals][3] = {
        {264, 272, 283}, {265, 273, 284}, {266, 274, 285}, {267, 275, 286}, {269, 277, 288}, {268, 276, 287},
        {270, 278, 291}, {271, 280, 292}, {294, 298, 301}, {293, 297, 302}, {295, 299, 303}, {296, 300, 304},
    };
    mSignalMotion.SetChannel(11);
    mSignalMotion.AddChannel(18);
    mSignalMotion.SetBlendFrames(7.0f);
    KQASSERT(signal >= 0 && signal < kNumSignals);
    const std::int32_t stance = GetStance();
    // Signal 3 crouched gives 275. The motion numbers do not follow the signal numbers throughout
    // (signal 4 upright is 269, signal 5 is 268), so the table cannot be replaced by a sum. A
    // signal or stance out of range leaves the earlier motion in place.
    if (signal >= 0 && signal < kNumSignals && stance >= 0 && stance <= 2)
        mSignalMotion.SetInterruptMotion(kSignals[signal][stance]);
}

void MotionStateRequestHandSignal::ReadState(std::istream& in) {
    mSignalMotion.Read(in);
    mArmsOnly = ReadMotionFlag(in);
}

void MotionStateRequestHandSignal::WriteState(std::ostream& out) const {
    mSignalMotion.Write(out);
    WriteMotionFlag(out, mArmsOnly);
}

void MotionStateRequestHandSignal::Dump() {
    mHumanMotion->AddDebugTextLine("State", "HandSignal");
    DumpMotionSet(mSignalMotion);
    char text[64];
    std::snprintf(text, sizeof(text), "%f/%f", static_cast<double>(Motion().GetLastCurrentlyPlayingMotionFrameNumber(0)),
                  static_cast<double>(Motion().GetNextMotionNumFrames(0)));
    mHumanMotion->AddDebugTextLine("Frame", text);
}

// --- RequestMotion

bool MotionStateRequestMotion::CanExitTo(std::int32_t next) {
    // A requested motion gives way only to Death and Incapacitated, and its motion is cleared then
    // so that it is not left over for later.
    if (next != HumanMotion::kState_Death && next != HumanMotion::kState_Incapacitated) return false;
    mRequestedMotion.SetInterruptMotion(0);
    return true;
}

bool MotionStateRequestMotion::Update() {
    // Set on every update, so a change of mHold takes effect while the motion is playing. While it
    // is set the motion loops and the state does not end by itself.
    mRequestedMotion.SetLooping(mHold);
    mRequestedMotion.Play(Motion());
    if (mHold) return false;
    if (!mRequestedMotion.IsFinished(Motion())) return false;
    mRequestedMotion.SetInterruptMotion(0);
    return true;
}

void MotionStateRequestMotion::ReadState(std::istream& in) {
    mRequestedMotion.Read(in);
    mHold = ReadMotionFlag(in);
}

void MotionStateRequestMotion::WriteState(std::ostream& out) const {
    mRequestedMotion.Write(out);
    WriteMotionFlag(out, mHold);
}

void MotionStateRequestMotion::Dump() {
    mHumanMotion->AddDebugTextLine("State", "RequestMotion");
    DumpMotionSet(mRequestedMotion);
}
