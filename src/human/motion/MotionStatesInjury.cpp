/*
 * Runs a soldier's reactions to being hit, downed, killed or treated, as small state machines
 * advanced once per frame by Update. Enter clears the state and picks motions from the stance, the
 * owner's injury data and a variation index. Update then plays them and returns true once the
 * state is over, which the death state never does. CanExitTo is more than a question in the
 * incapacitated state, where a refused request starts the getting up. Each ReadState must read
 * fields in the exact order its WriteState wrote them, because the stream carries no field names.
 */
#include "human/motion/MotionStatesInjury.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/streams/KQStreamIO.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/IHumanHandsOwner.h"
#include "human/motion/IHumanInjuryOwner.h"
#include "human/motion/IHumanMotionOwner.h"
#include "human/motion/MotionStreamFlag.h"
#include "human/motion/RagdollController.h"
#include "human/state/SimHumanState.h"

namespace {

const char* TrueFalse(bool on) { return on ? "true" : "false"; }

// Upright deaths of kinds 0-2 by direction (forward, back, left, right): the motion for
// variation bit 1; bit 0 plays the next id.
constexpr std::uint32_t kUprightDeaths[3][4] = {
    {397, 399, 403, 401},
    {414, 416, 420, 418},
    {431, 433, 437, 435},
};
// Crouched deaths of kinds 0-2 by direction for variation bit 0; bit 1 plays the id before.
constexpr std::uint32_t kCrouchedDeaths[3][4] = {
    {406, 408, 412, 410},
    {423, 425, 429, 427},
    {440, 442, 446, 444},
};
// The two explosion motions serve both the upright and the crouched stance. The two hit motions
// are used upright only, and the two prone ones only for stance 2.
constexpr std::uint32_t kExplosionDeathForward = 447;
constexpr std::uint32_t kExplosionDeathBack = 448;
constexpr std::uint32_t kHitSideDeath = 451;
constexpr std::uint32_t kHitFrontDeath = 452;
constexpr std::uint32_t kProneDeath = 413;
constexpr std::uint32_t kProneHeavyDeath = 430;

// First ids of two groups of four. ChooseWoundMotion adds an offset of 0 to 3, giving 461 to 464
// or 469 to 472.
constexpr std::uint32_t kUpperFlinch = 461;
constexpr std::uint32_t kLowerFlinch = 469;

}  // namespace

// --- Death (3)

IHumanInjuryOwner* MotionStateDeath::Injury() const { return Owner().GetInjuryOwner(); }

// Also forgets a motion given through SetDeathMotion, which is why Enter saves and restores that
// pair around this call.
void MotionStateDeath::Reset() {
    mDeathMotionID = kNoDeathMotion;
    mDeathMotion.Reset();
    mPlayDeathMotion = true;
    mPhysicsTurnedOn = false;
    mFinishedWithDeathMotion = false;
    mStartPending = true;
    mElapsedTime = 0.0f;
    mDeathMotionGiven = false;
}

// The flag makes ChooseDeathMotion use this id instead of choosing one. Enter keeps both values,
// so the call belongs before the state is entered.
void MotionStateDeath::SetDeathMotion(std::int32_t motion) {
    mDeathMotionID = motion;
    mDeathMotionGiven = true;
}

bool MotionStateDeath::ChooseDeathMotion(MotionSet& set) const {
    // The set starts out holding the "none" id, so a caller that ignores the result still reads
    // kNoDeathMotion from it on the paths that choose nothing.
    set.SetInterruptMotion(kNoDeathMotion);
    const std::int32_t stance = GetStance();
    if (mDeathMotionGiven) {
        if (mDeathMotionID == static_cast<std::int32_t>(kNoDeathMotion) || mDeathMotionID <= 0) return false;
        set.SetInterruptMotion(static_cast<std::uint32_t>(mDeathMotionID));
        // In stance 3 the set does receive the given id, but the result is false, so Enter does
        // not play it and the ragdoll takes over at once.
        return stance != 3;
    }
    // Tested after the given motion, so a given id still applies to a soldier in a vehicle, while
    // a fresh choice there yields none.
    if (Owner().IsMotionAttachedToVehicle()) return false;
    const IHumanInjuryOwner* injury = Injury();
    // Kind 4 is a hit with a known direction, kind 3 an explosion, and 0 to 2 are plain
    // variations. A known hit direction wins over an explosion.
    std::uint32_t kind = 0;
    if (injury && injury->HasInjuryHitDirection()) {
        kind = 4;
    } else if (injury && (injury->GetInjuryExplosionKind() == 1 || injury->GetInjuryExplosionKind() == 2)) {
        kind = 3;
    } else {
        kind = GetVariationIndex(3);
    }
    const std::uint32_t direction = GetVariationIndex(4);
    const std::uint32_t bit = GetVariationBit();
    std::uint32_t motion = kNoDeathMotion;
    switch (stance) {
    case 0:
        if (kind < 3) {
            // For example, kind 1, direction 2 and bit 0 give 420 + 1 = 421. With bit 1 the result
            // is 420 itself.
            motion = kUprightDeaths[kind][direction] + (bit ? 0u : 1u);
        } else if (kind == 3) {
            motion = GetVariationIndex(2) == 0 ? kExplosionDeathForward : kExplosionDeathBack;
        } else {
            const std::int32_t quadrant = injury ? injury->GetInjuryHitQuadrant() : 0;
            motion = quadrant == 1 || quadrant == 2 ? kHitSideDeath : kHitFrontDeath;
        }
        break;
    case 1:
        if (kind < 3) {
            // The bit works the other way round here: kind 1, direction 2 and bit 1 give 429 - 1 =
            // 428. Kind 4 has no crouched motion, so it ends as "none".
            motion = kCrouchedDeaths[kind][direction] - (bit ? 1u : 0u);
        } else if (kind == 3) {
            motion = GetVariationIndex(2) == 0 ? kExplosionDeathForward : kExplosionDeathBack;
        }
        break;
    // Enter skips the choice for stance 2, so on a normal entry these ids are not played. They
    // matter to callers such as ChooseDeathMotionID. Kind 3 yields none.
    case 2:
        if (kind == 0) {
            motion = kProneDeath;
        } else if (kind != 3) {
            motion = kProneHeavyDeath;
        }
        break;
    default:
        break;
    }
    if (motion == kNoDeathMotion) return false;
    set.SetInterruptMotion(motion);
    return true;
}

// Reads the id from the set and ignores the result. When a motion was given, it is that id which
// comes back, even in stance 3 where ChooseDeathMotion answers false.
std::int32_t MotionStateDeath::ChooseDeathMotionID() {
    MotionSet set;
    ChooseDeathMotion(set);
    return static_cast<std::int32_t>(set.GetMotion1());
}

void MotionStateDeath::Enter(std::int32_t previous) {
    // Reset wipes the given motion, so it is held here and put back before the choice below
    // depends on it.
    const std::int32_t given = mDeathMotionID;
    const bool wasGiven = mDeathMotionGiven;
    Reset();
    mDeathMotionID = given;
    mDeathMotionGiven = wasGiven;
    if (previous == HumanMotion::kState_DismountVehicle) {
        if (IHumanInjuryOwner* injury = Injury()) injury->ExitInjuryVehicle();
        // With no motion to play, the first Update turns the ragdoll on straight away. The same
        // holds for the incapacitated and prone cases below.
        mPlayDeathMotion = false;
    } else if (previous == HumanMotion::kState_Incapacitated || GetStance() == 2) {
        mPlayDeathMotion = false;
    } else {
        mPlayDeathMotion = ChooseDeathMotion(mDeathMotion);
    }
}

bool MotionStateDeath::CanExitTo(std::int32_t next) {
    (void)next;
    KQASSERT_TEXT(false, "false");
    return false;
}

bool MotionStateDeath::Update() {
    mElapsedTime += Owner().GetMotionFrameTime();
    if (!mPhysicsTurnedOn) {
        // The ragdoll takes over after a quarter of the motion: for one of 2 seconds, once more
        // than 0.5 seconds have passed. Without a motion it starts on the first Update.
        const bool time = !mPlayDeathMotion || mElapsedTime > kPhysicsShare * mDeathMotion.GetDuration(&Motion());
        if (time) {
            mHumanMotion->ActivateRagdoll(false);
            mPhysicsTurnedOn = true;
        }
    }
    // mStartPending lets the motion be started once. It is saved with the state, so a soldier
    // loaded in mid-death does not start the motion again.
    if (mStartPending && mPlayDeathMotion) {
        mDeathMotion.SetLooping(false);
        mDeathMotion.Play(Motion());
        mStartPending = false;
    }
    if (!mFinishedWithDeathMotion) {
        const RagdollController* ragdoll = mHumanMotion->GetRagdoll();
        // The body is done after 5 seconds in a vehicle, after 30 seconds anywhere, or when the
        // ragdoll has come to rest. The mPhysicsTurnedOn test is needed because a ragdoll not yet
        // started is inactive too and would count as finished.
        const bool done = (Owner().IsMotionAttachedToVehicle() && mElapsedTime > kVehicleDoneTime) ||
                          mElapsedTime > kDoneTime || (ragdoll && mPhysicsTurnedOn && !ragdoll->IsActive());
        if (done) {
            mHumanMotion->DisableRagdoll();
            mFinishedWithDeathMotion = true;
        }
    }
    // Death does not end by itself, so the result stays false even when the body is done. Other
    // code learns of that through IsFinishedWithDeathMotion and IsReadyToBeRespawned.
    return false;
}

void MotionStateDeath::WriteState(std::ostream& out) const {
    mDeathMotion.Write(out);
    KQWriteInt32(out, &mDeathMotionID);
    WriteMotionFlag(out, mPlayDeathMotion);
    WriteMotionFlag(out, mPhysicsTurnedOn);
    WriteMotionFlag(out, mFinishedWithDeathMotion);
    WriteMotionFlag(out, mStartPending);
    KQWriteFloat(out, &mElapsedTime);
    WriteMotionFlag(out, mDeathMotionGiven);
}

void MotionStateDeath::ReadState(std::istream& in) {
    mDeathMotion.Read(in);
    KQReadInt32(in, &mDeathMotionID);
    mPlayDeathMotion = ReadMotionFlag(in);
    mPhysicsTurnedOn = ReadMotionFlag(in);
    mFinishedWithDeathMotion = ReadMotionFlag(in);
    mStartPending = ReadMotionFlag(in);
    KQReadFloat(in, &mElapsedTime);
    mDeathMotionGiven = ReadMotionFlag(in);
}

void MotionStateDeath::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Death");
    DumpMotionSet(mDeathMotion);
    mHumanMotion->AddDebugTextLine("PlayDeathMotion", TrueFalse(mPlayDeathMotion));
    mHumanMotion->AddDebugTextLine("FinishedWithDeathMotion", TrueFalse(mFinishedWithDeathMotion));
    mHumanMotion->AddDebugTextLine("PhysicsTurnedOn", TrueFalse(mPhysicsTurnedOn));
}

// --- Wounded (12)

void MotionStateWounded::ChooseWoundMotion(MotionSet& set) const {
    const IHumanInjuryOwner* injury = Owner().GetInjuryOwner();
    // Without an injury owner the bone is -1, which matches no range below and gives a lower
    // flinch with a varied offset.
    const std::int32_t bone = injury ? injury->GetInjuryLastHitBone() : -1;
    const bool upper = bone == 0 || bone == 9 || bone == 10 || bone == 16 || bone == 17;
    std::uint32_t offset = 0;
    // The upper bones lie outside both ranges, so they always take the varied offset. Bone 12
    // gives 469 + 2 = 471, bone 20 gives 472, and bone 9 with variation 1 gives 461 + 1 = 462.
    if ((bone >= 11 && bone <= 15) || (bone >= 1 && bone <= 4)) {
        offset = 2;
    } else if ((bone >= 18 && bone <= 22) || (bone >= 5 && bone <= 8)) {
        offset = 3;
    } else {
        offset = GetVariationIndex(4);
    }
    set.SetInterruptMotion((upper ? kUpperFlinch : kLowerFlinch) + offset);
}

void MotionStateWounded::Enter(std::int32_t previous) {
    (void)previous;
    mWoundMotion.Reset();
    ChooseWoundMotion(mWoundMotion);
}

bool MotionStateWounded::Update() {
    mWoundMotion.Play(Motion());
    // A motion without a positive duration ends the state at once, so a flinch that has nothing to
    // play cannot hold the soldier here.
    return !(mWoundMotion.GetDuration(&Motion()) > 0.0f) || mWoundMotion.IsFinished(Motion());
}

// A further wound is refused as well, so it does not restart a flinch that is still playing.
bool MotionStateWounded::CanExitTo(std::int32_t next) {
    return next == HumanMotion::kState_Death || next == HumanMotion::kState_Incapacitated;
}

void MotionStateWounded::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Wounded");
    DumpMotionSet(mWoundMotion);
}

// --- Incapacitated (13)

void MotionStateIncapacitated::Reset() {
    mDownMotion.Reset();
    mPhase = kPhase_Falling;
}

// The fall plays once. Update needs to see it finish before it can move on to the looping down
// motion.
void MotionStateIncapacitated::Enter(std::int32_t previous) {
    (void)previous;
    Reset();
    mDownMotion.SetInterruptMotion(kFallMotion);
    mDownMotion.SetInterruptChildren(true);
    mDownMotion.SetLooping(false);
}

bool MotionStateIncapacitated::Update() {
    mDownMotion.Play(Motion());
    if (mPhase == kPhase_Falling) {
        if (mDownMotion.IsFinished(Motion())) {
            const IHumanInjuryOwner* injury = Owner().GetInjuryOwner();
            // The first wound that matches decides, legs before arms and left before right. A
            // soldier with a left arm and a right leg wound gets 485, and one with none of the
            // four gets 481.
            std::uint32_t down = 481;
            if (injury && injury->HasLeftLegWound()) {
                down = 484;
            } else if (injury && injury->HasRightLegWound()) {
                down = 485;
            } else if (injury && injury->HasLeftArmWound()) {
                down = 482;
            } else if (injury && injury->HasRightArmWound()) {
                down = 483;
            }
            // Clears the finished fall out of the set before the down motion goes in. The new
            // motion is first played by the next Update.
            mDownMotion.Reset();
            mDownMotion.SetInterruptMotion(down);
            mDownMotion.SetInterruptChildren(true);
            mDownMotion.SetLooping(true);
            mPhase = kPhase_Down;
        }
    } else if (mPhase == kPhase_GettingUp) {
        // This is the only way the state ends by itself. The down phase loops until CanExitTo
        // moves it on.
        if (mDownMotion.IsFinished(Motion())) return true;
    }
    return false;
}

bool MotionStateIncapacitated::CanExitTo(std::int32_t next) {
    if (next == HumanMotion::kState_Death) return true;
    // Asking to leave changes the state: the first refused request swaps in the getting-up motion,
    // even during the fall. Later requests find the phase already set and leave the motion
    // running, so repeated asking does not restart it.
    if (mPhase != kPhase_GettingUp) {
        mDownMotion.Reset();
        mDownMotion.SetInterruptMotion(kGetUpMotion);
        mDownMotion.SetInterruptChildren(true);
        mDownMotion.SetLooping(false);
        mPhase = kPhase_GettingUp;
    }
    return false;
}

void MotionStateIncapacitated::WriteState(std::ostream& out) const {
    KQWriteInt32(out, &mPhase);
    mDownMotion.Write(out);
}

void MotionStateIncapacitated::ReadState(std::istream& in) {
    KQReadInt32(in, &mPhase);
    // The phase is used to index the name table in Dump and to steer Update, so a value outside
    // the enum falls back to Falling.
    if (mPhase < kPhase_Falling || mPhase > kPhase_GettingUp) mPhase = kPhase_Falling;
    mDownMotion.Read(in);
}

void MotionStateIncapacitated::Dump() {
    mHumanMotion->AddDebugTextLine("State", "Incapacitated");
    DumpMotionSet(mDownMotion);
    static const char* const kPhases[] = {"Falling", "Down", "Getting Up"};
    const bool known = mPhase >= kPhase_Falling && mPhase <= kPhase_GettingUp;
    KQASSERT(known);
    mHumanMotion->AddDebugTextLine("Substate", known ? kPhases[mPhase] : "");
}

// --- PlayDoctor (14)

void MotionStatePlayDoctor::Reset() {
    // Leaves mSlot, mHasDraw and mHasHolster alone. Enter assigns all three right after calling
    // this.
    mDrawMotion.Reset();
    mHolsterMotion.Reset();
    mTreatMotion.Reset();
    mPanelEntry = kNoPanelEntry;
    mTotalTime = 0.0f;
    mElapsedTime = 0.0f;
    mPhase = kPhase_Holstering;
}

void MotionStatePlayDoctor::Enter(std::int32_t previous) {
    (void)previous;
    Reset();
    // The selected slot is remembered at entry, so the drawing phase brings back the item that was
    // put away.
    mSlot = Owner().GetMotionState().GetSelectedItem();
    KQASSERT(GetStance() != 2 && "GetStance() != kProneStanceType");
    mTreatMotion.SetInterruptMotion(GetStance() == 0 ? kUprightTreat : kCrouchedTreat);
    mTreatMotion.SetBlendIn(false);
    mHasDraw = ChooseDrawMotion(mDrawMotion, mSlot);
    mHasHolster = ChooseHolsterMotion(mHolsterMotion);
    // The progress panel spans all three motions: with 1 second of holster, 4 of treatment and 1
    // of draw the total is 6. Motions the soldier does not have add nothing.
    mTotalTime = mTreatMotion.GetDuration(&Motion());
    if (mHasDraw) mTotalTime += mDrawMotion.GetDuration(&Motion());
    if (mHasHolster) mTotalTime += mHolsterMotion.GetDuration(&Motion());
}

void MotionStatePlayDoctor::HandleTags() {
    // Both motions use the same tag, so the phase decides what it means. This has to run before
    // Update changes the phase, or a holster tag could be taken for a draw.
    if (!IsTagListed("swap", true)) return;
    IHumanHandsOwner* hands = Hands();
    if (!hands) return;
    if (mPhase == kPhase_Holstering) {
        hands->HolsterHandsItem();
    } else if (mPhase == kPhase_Drawing) {
        hands->SetHandsInventorySlot(mSlot);
        if (mHumanMotion->GetHandItemMotionClass(mSlot) == 4) {
            mHumanMotion->ClearGlance();
            mHumanMotion->ClearHandSignal();
        }
    }
}

bool MotionStatePlayDoctor::Update() {
    mElapsedTime += Owner().GetMotionFrameTime();
    KQASSERT(mTotalTime > 0.0f && "mTotalTime > 0.0f");
    switch (mPhase) {
    case kPhase_Holstering:
        HandleTags();
        // A total time of zero or less skips the holster and the treatment motion, so the phases
        // still advance.
        if (mHasHolster && !mHolsterMotion.IsFinished(Motion()) && mTotalTime > 0.0f) {
            mHolsterMotion.Play(Motion());
            mHolsterMotion.SetBlendIn(true);
            ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
            return false;
        }
        // Each phase change takes effect on the next Update, so the treatment starts one frame
        // later.
        mPhase = kPhase_Treating;
        return false;
    case kPhase_Treating:
        if (!mTreatMotion.IsFinished(Motion()) && mTotalTime > 0.0f) {
            mTreatMotion.Play(Motion());
            // Started without blending in, then carried on as the holster is: played again
            // unchanged each frame it would start over and the treatment would never end.
            mTreatMotion.SetBlendIn(true);
            ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
            return false;
        }
        // The treatment counts only here, after its motion has run out. A medic interrupted
        // earlier never reaches this line.
        if (IHumanInjuryOwner* injury = Owner().GetInjuryOwner()) injury->FinishInjuryTreatment();
        mPhase = kPhase_Drawing;
        return false;
    case kPhase_Drawing:
        HandleTags();
        if (mHasDraw && !mDrawMotion.IsFinished(Motion())) {
            mDrawMotion.Play(Motion());
            ShowProgress(mElapsedTime, mTotalTime, kPanelKind);
            return false;
        }
        HideProgress();
        return true;
    // ReadState stores the phase unchecked, and any value outside the enum ends the state here
    // instead of leaving the medic stuck.
    default:
        KQASSERT(false && "Invalid state in PlayDoctor motion state");
        return true;
    }
}

void MotionStatePlayDoctor::WriteState(std::ostream& out) const {
    mTreatMotion.Write(out);
    mDrawMotion.Write(out);
    mHolsterMotion.Write(out);
    KQWriteFloat(out, &mTotalTime);
    KQWriteFloat(out, &mElapsedTime);
    KQWriteInt32(out, &mPhase);
    WriteMotionFlag(out, mHasDraw);
    WriteMotionFlag(out, mHasHolster);
    // The slot travels as one byte: -1 is written as 0xFF and the signed cast in ReadState turns
    // it back into -1.
    const auto slot = static_cast<std::uint8_t>(mSlot);
    KQWriteByte(out, &slot);
}

void MotionStatePlayDoctor::ReadState(std::istream& in) {
    mTreatMotion.Read(in);
    mDrawMotion.Read(in);
    mHolsterMotion.Read(in);
    KQReadFloat(in, &mTotalTime);
    KQReadFloat(in, &mElapsedTime);
    KQReadInt32(in, &mPhase);
    mHasDraw = ReadMotionFlag(in);
    mHasHolster = ReadMotionFlag(in);
    // Starts as "no slot", so mSlot becomes -1 if the read leaves the byte untouched.
    std::uint8_t slot = 0xFF;
    KQReadByte(in, &slot);
    mSlot = static_cast<std::int8_t>(slot);
}

void MotionStatePlayDoctor::Dump() {
    mHumanMotion->AddDebugTextLine("State", "PlayDoctor");
    switch (mPhase) {
    case kPhase_Holstering: mHumanMotion->AddDebugTextLine("State", "Holstering"); break;
    case kPhase_Treating: mHumanMotion->AddDebugTextLine("State", "Playing doctor, ooh la la"); break;
    case kPhase_Drawing: mHumanMotion->AddDebugTextLine("State", "Drawing"); break;
    default: KQASSERT(false && "Invalid state in PlayDoctor motion state"); break;
    }
}
