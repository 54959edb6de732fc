/*
 * Moves a soldier between standing, crouching and lying, rolls him while prone, and leans him to
 * either side. Each Update rebuilds or replays its motion sets for the frame and reports whether
 * the state is over. The stance change watches the raise and lower flags for new presses and can
 * turn a running change into a longer one. Peeking never ends from its own Update; it leaves
 * through CanExitTo, which usually also drops the held lean. That lean consists of the peek flag
 * and a frozen bone, which have to be kept in step.
 */
#include "human/motion/MotionStatesStance.h"

#include "assets/character/IMotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanMotionOwner.h"
#include "human/motion/MotionStreamFlag.h"
#include "core/text/KQString.h"
#include "human/state/SimHumanState.h"

namespace {

// The transitions' motion ids.
constexpr std::uint32_t kMotionCrouchCasual = 180, kMotionCrouch = 181, kMotionCrouchToProne = 182;
constexpr std::uint32_t kMotionProneToCrouch = 183, kMotionStandCasual = 184, kMotionStandHip = 185;
constexpr std::uint32_t kMotionStand = 186, kMotionUprightToProne = 187, kMotionProneUpEnemy = 188;
constexpr std::uint32_t kMotionProneUp = 189;
// Class 4 may not go prone. Class 2 plays no separate arm motion during a stance change or a peek.
constexpr std::int32_t kAT4Class = 4, kRifleClass = 2;

}  // namespace

// --- ChangeStance (6)

const char* MotionStateChangeStance::GetChangeTypeName(std::int32_t type) {
    static const char* const kNames[] = {"kUprightToCrouch", "kUprightToProne", "kCrouchToProne",
                                         "kCrouchToUpright", "kProneToCrouch",  "kProneToUpright"};
    // The names stand in the order of the change type values, and kNoChange has to stay above them
    // all, as it is the upper bound. It has no name itself and gives an empty string.
    return type >= 0 && type < kNoChange ? kNames[type] : "";
}

// With both "last" flags cleared, a button already held on entry counts as a new press, so the
// first Update can pick up the press that led here.
void MotionStateChangeStance::Reset() {
    mStanceMotion.Reset();
    mChangeType = kNoChange;
    mLastDown = false;
    mLastUp = false;
    mStartTime = 0.0f;
}

void MotionStateChangeStance::Enter(std::int32_t previous) {
    (void)previous;
    Reset();
}

// Must run once per frame: it compares the flags with those of the last call and then overwrites
// them. A second call in the same frame would miss the press.
std::int32_t MotionStateChangeStance::GetChangeType() {
    const SimHumanState& now = Owner().GetMotionState();
    const SimHumanState& before = Owner().GetPreviousMotionState();
    const std::int32_t stance = GetStance();
    const bool dropping = now.IsActionFlag(SimHumanState::kAction_LowerStance);
    const bool rising = now.IsActionFlag(SimHumanState::kAction_RaiseStance);
    // A press counts when the flag was not set on the last call, the soldier can still go lower,
    // the opposite flag was not set in the previous state, and the owner allows it.
    const bool down = dropping && !mLastDown && stance != 2 && !before.IsActionFlag(SimHumanState::kAction_RaiseStance) &&
                      Owner().CanMotionGoDown();
    const bool up = rising && !mLastUp && stance != 0 && !before.IsActionFlag(SimHumanState::kAction_LowerStance) &&
                    Owner().CanMotionGoUp();
    mLastDown = dropping;
    mLastUp = rising;
    // With no new press the running change goes on.
    std::int32_t result = mChangeType;
    if (down) {
        // A second press while going down to a crouch extends the change to prone. Update has
        // already set the stance to 1 by then, so the running change type, not the stance, tells
        // where the soldier started.
        if (mChangeType == kUprightToCrouch) {
            result = kUprightToProne;
        } else if (mChangeType == kNoChange) {
            KQASSERT(stance >= 0 && stance <= 2);
            result = stance == 0 ? kUprightToCrouch : stance == 1 ? kCrouchToProne : kNoChange;
        }
    }
    if (up) {
        if (mChangeType == kProneToCrouch) {
            // A second press raises the soldier all the way only if it comes within
            // kDoublePressTime of the first, whose time was stored when the change began. A later
            // press leaves it at the crouch.
            result = Owner().GetMotionTime() - mStartTime < kDoublePressTime ? kProneToUpright : kProneToCrouch;
        } else if (mChangeType == kNoChange) {
            mStartTime = Owner().GetMotionTime();
            KQASSERT(stance >= 0 && stance <= 2);
            result = stance == 1 ? kCrouchToUpright : stance == 2 ? kProneToCrouch : kNoChange;
        }
    }
    // A soldier with the AT4 does not go prone.
    if (ItemClass() == kAT4Class) {
        // From standing, a double press therefore stops at the crouch. From a crouch nothing
        // changes, and Update ends the state at once.
        if (result == kUprightToProne) result = kUprightToCrouch;
        if (result == kCrouchToProne) result = kNoChange;
    }
    return result;
}

bool MotionStateChangeStance::PlayLocomotionChange(std::uint32_t doneBit) {
    MotionSet arms;
    ChooseLocomotionMotions(mStanceMotion, arms);
    mStanceMotion.Play(Motion());
    if (arms != mStanceMotion) arms.Play(Motion());
    // Done as soon as the given flag bit is clear in the next motion. The arms are played
    // separately only when their set differs from the body's.
    return (Motion().GetNextMotionFlags(0) & doneBit) == 0;
}

// Update clears the set every frame, so the motion id has to be set again on each call. The
// finished test comes after Play.
bool MotionStateChangeStance::PlayTransition(std::uint32_t motion) {
    mStanceMotion.SetInterruptMotion(motion);
    mStanceMotion.ResetChannels();
    mStanceMotion.Play(Motion());
    return mStanceMotion.IsFinished(Motion());
}

bool MotionStateChangeStance::Update() {
    // Has to come before the stance is set below, because the choice reads the stance as it was
    // before this frame's change.
    mChangeType = GetChangeType();
    mStanceMotion.Reset();
    const bool moving = Owner().GetMotionState().IsMoving();
    bool finished = true;
    switch (mChangeType) {
    case kUprightToCrouch:
        // The new stance takes effect at the start of the change, not when its motion ends, and is
        // simply set again on each following frame.
        Owner().SetMotionStance(1);
        finished = moving ? PlayLocomotionChange(1u << 0)
                          : PlayTransition(GetMotionAlertClass() == 1 ? kMotionCrouchCasual : kMotionCrouch);
        break;
    case kUprightToProne:
        Owner().SetMotionStance(2);
        finished = PlayTransition(kMotionUprightToProne);
        break;
    case kCrouchToProne:
        Owner().SetMotionStance(2);
        finished = PlayTransition(kMotionCrouchToProne);
        break;
    case kCrouchToUpright:
        Owner().SetMotionStance(0);
        if (moving) {
            finished = PlayLocomotionChange(1u << 1);
        } else {
            finished = PlayTransition(GetMotionAlertClass() == 1 ? kMotionStandCasual
                                                          : IsGunOnHip() ? kMotionStandHip : kMotionStand);
        }
        break;
    case kProneToCrouch:
        Owner().SetMotionStance(1);
        finished = PlayTransition(kMotionProneToCrouch);
        break;
    case kProneToUpright:
        Owner().SetMotionStance(0);
        // Has to be set on each frame, as the reset above cleared the set, and before
        // PlayTransition plays it.
        mStanceMotion.SetSameDirection((Motion().GetNextMotionFlags(0) & (1u << 1)) != 0);
        finished = PlayTransition(UsesEnemyMotions() ? kMotionProneUpEnemy : kMotionProneUp);
        break;
    default:
        finished = true;
        break;
    }
    if (ItemClass() != kRifleClass) {
        MotionSet body, arms;
        ChooseLocomotionMotions(body, arms);
        arms.Play(Motion());
    }
    return finished;
}

// Any other request waits until the change has finished.
bool MotionStateChangeStance::CanExitTo(std::int32_t next) {
    return next == HumanMotion::kState_Death || next == HumanMotion::kState_Incapacitated;
}

void MotionStateChangeStance::WriteState(std::ostream& out) const {
    mStanceMotion.Write(out);
    KQWriteInt32(out, &mChangeType);
    WriteMotionFlag(out, mLastUp);
    WriteMotionFlag(out, mLastDown);
}

void MotionStateChangeStance::ReadState(std::istream& in) {
    mStanceMotion.Read(in);
    KQReadInt32(in, &mChangeType);
    // An unknown type becomes kNoChange, which Update treats as finished unless a new press starts
    // a change.
    if (mChangeType < kUprightToCrouch || mChangeType > kNoChange) mChangeType = kNoChange;
    mLastUp = ReadMotionFlag(in);
    mLastDown = ReadMotionFlag(in);
}

void MotionStateChangeStance::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Change Stance");
    DumpMotionSet(mStanceMotion);
    KQASSERT(mChangeType >= kUprightToCrouch && mChangeType <= kNoChange);
    if (mChangeType != kNoChange) mHumanMotion->AddDebugTextLine("Stance Change Type", GetChangeTypeName(mChangeType));
    const std::int32_t stance = GetStance();
    mHumanMotion->AddDebugTextLine("Stance", stance == 0 ? "upright" : stance == 1 ? "crouch" : "prone");
    DumpFrame(mStanceMotion);
}

// --- Roll (24)

std::uint32_t MotionStateRoll::ProneStandingMotion(std::int32_t itemClass) {
    switch (itemClass) {
    case 0: return 53;
    case 1: return 51;
    case 2:
    case 3: return 50;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return 52;
    // Class 4 has no entry here; the stance change above keeps such a soldier from going prone.
    default: KQASSERT(false && "a hand-item class without a prone standing motion"); return 0;
    }
}

void MotionStateRoll::Enter(std::int32_t previous) {
    (void)previous;
    // Neither Enter nor Update picks the roll motion, so the set must already hold it.
    mRollMotion.SetLooping(false);
}

bool MotionStateRoll::Update() {
    MotionSet body, arms;
    ChooseLocomotionMotions(body, arms);
    // When body and arms would play the same set, the roll takes the child bones as well.
    // Otherwise the arms keep their own motion on top of it.
    if (!(arms != body)) {
        mRollMotion.SetInterruptChildren(true);
        mRollMotion.Play(Motion());
    } else {
        mRollMotion.Play(Motion());
        arms.Play(Motion());
    }
    // A roll the motion data lacks plays nothing and would never finish: it ends at once.
    const bool played = mRollMotion.GetDuration(&Motion()) > 0.0f;
    if (played && !mRollMotion.IsFinished(Motion())) return false;
    MotionSet standing;
    standing.SetInterruptMotion(ProneStandingMotion(ItemClass()));
    // Queued and not interrupting, so the prone loop follows the roll instead of cutting it off.
    standing.SetQueued(true);
    standing.SetInterrupt(false);
    standing.SetLooping(true);
    standing.Play(Motion());
    return true;
}

bool MotionStateRoll::CanExitTo(std::int32_t next) {
    return next == HumanMotion::kState_Death || next == HumanMotion::kState_Incapacitated;
}

void MotionStateRoll::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Roll");
    DumpMotionSet(mRollMotion);
}

// --- Peeking (17)

void MotionStatePeeking::Reset() {
    mPeekMotion.Reset();
    mPeekArmMotion.Reset();
    mSide = kSide_None;
}

void MotionStatePeeking::Enter(std::int32_t previous) {
    (void)previous;
    Reset();
}

// The two steps belong together: a bone left frozen after the flag is cleared would keep the
// soldier in the lean.
void MotionStatePeeking::ReleaseHold() {
    mHumanMotion->ClearPeekFlag();
    Motion().SetBoneFrozen(false, 0);
}

bool MotionStatePeeking::Update() {
    const SimHumanState& now = Owner().GetMotionState();
    KQASSERT((now.IsPeekingLeft() || now.IsPeekingRight()) &&
             "mParent->GetController()->GetHumanState().IsPeekingLeft() || "
             "mParent->GetController()->GetHumanState().IsPeekingRight()");
    mPeekMotion.Reset();
    mPeekArmMotion.Reset();
    // Fills both sets with the locomotion choice first; the peek choice below then works on the
    // body set.
    ChooseLocomotionMotions(mPeekMotion, mPeekArmMotion);
    // Left wins if both flags are set.
    if (now.IsPeekingLeft()) {
        ChoosePeekLeftMotion(mPeekMotion);
        // Switching sides lets the held lean go at once.
        if (mHumanMotion->GetPeekFlag() && mSide == kSide_Right) {
            Motion().SetBoneFrozen(false, 0);
            mHumanMotion->SetPeekFlag(false);
        }
        mSide = kSide_Left;
    } else if (now.IsPeekingRight()) {
        ChoosePeekRightMotion(mPeekMotion);
        if (mHumanMotion->GetPeekFlag() && mSide == kSide_Left) {
            Motion().SetBoneFrozen(false, 0);
            mHumanMotion->SetPeekFlag(false);
        }
        mSide = kSide_Right;
    }
    if (mPeekMotion.GetMotion1() == 0) {
        mHumanMotion->ClearPeekFlag();
        return false;
    }
    mPeekMotion.Play(Motion());
    if (ItemClass() != kRifleClass) mPeekArmMotion.Play(Motion());
    if ((Motion().GetNextMotionFlags(0) & (1u << 16)) != 0) {
        // A tag counts only for the current side. Once it is seen the flag stays set, and the
        // freeze below is applied again on every frame.
        const char* hold = mSide == kSide_Right ? "Rhold" : mSide == kSide_Left ? "Lhold" : nullptr;
        for (std::uint32_t i = 0; hold && i < Motion().GetNumTagsFromLastUpdate(); ++i) {
            const KQString* tag = Motion().GetTagFromLastUpdate(i);
            if (tag && *tag == KQString(hold)) mHumanMotion->SetPeekFlag(true);
        }
    }
    if (mHumanMotion->GetPeekFlag()) Motion().SetBoneFrozen(true, 0);
    return false;
}

// Has side effects: most accepted exits also drop the held lean, so a call that returns true
// should be followed by the change of state.
bool MotionStatePeeking::CanExitTo(std::int32_t next) {
    const SimHumanState& now = Owner().GetMotionState();
    if (!now.IsPeekingLeft() && !now.IsPeekingRight()) {
        ReleaseHold();
        return true;
    }
    // Tested before the release, so a soldier who throws while still peeking keeps the lean and
    // its frozen bone.
    if (next == HumanMotion::kState_ThrowItem) return true;
    if (next == HumanMotion::kState_Idle || next == HumanMotion::kState_Death ||
        next == HumanMotion::kState_Incapacitated) {
        ReleaseHold();
        return true;
    }
    return false;
}

void MotionStatePeeking::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Peeking");
    DumpMotionSet(mPeekMotion);
    DumpMovementFlags();
}
