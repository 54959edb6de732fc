/*
 * Runs the soldiers' firing behaviours as state machines advanced once per frame. Each
 * ExecuteHuman goes through OnSoldier, which wraps the soldier in a FiringSoldier view and calls
 * an Execute that works on it with the time passed in. Targets are kept by id and looked up again
 * each run, so one that vanishes ends the behaviour or is dropped. A vehicle attack pushes a
 * line-of-fire search or a grenade in front of itself and goes on when it is back at the head of
 * the script. The maker at the end builds behaviours for callers that know just the interface.
 */
#include "behaviors/FiringBehaviors.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/OrderBehaviors.h"
#include "behaviors/HumanFiringSoldier.h"
#include "behaviors/SoldierBehaviors.h"
#include "behaviors/VehicleEngageThreatBehavior.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "core/console/KQConsole.h"
#include "sim/constants/SimConstants.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/druvo/DruvoAccess.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/scene/SimScene.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/HumanAI.h"

namespace {

// The same bit pattern as -1, which is why the signed id fields can be streamed as u32 and come
// back unchanged.
constexpr std::uint32_t kNoID = 0xFFFFFFFFu;
// Install hands out this object's address, so it must last as long as the program.
FiringBehaviorMaker gMaker;

float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }
float FrameTime() { return KQClockMgr::Get() ? KQClockMgr::GameFrameTime() : 0.0f; }

HumanAI* HumanOf(AI* ai) { return ai && ai->IsHumanAI() ? dynamic_cast<HumanAI*>(ai) : nullptr; }

// A firing behaviour's frame on a soldier's AI: nothing added, not completed, and the step run
// on the soldier's view (nothing for an AI that is not a soldier's).
template <typename Step>
void OnSoldier(AI* ai, bool& completed, Behavior*& addElement, Step step) {
    addElement = nullptr;
    completed = false;
    if (HumanAI* human = HumanOf(ai)) {
        // The view lives for this call alone; a step must not keep a reference to it.
        HumanFiringSoldier soldier(*human);
        step(*human, soldier);
    }
}

// Null becomes the no-target id, so the setters accept a null controller.
std::uint32_t IDOf(const VokSimController* c) { return c ? c->GetGameObjectID() : kNoID; }

// Result in radians, from 0 to pi. For (1, 0, 0) and (1, 1, 0) the cosine is 1 / 1.414 = 0.707 and
// the angle about 0.785. A vector of almost no length gives 0, so callers treat it as aligned.
float AngleBetween(const KQVector3& a, const KQVector3& b) {
    const float la = a.Length(), lb = b.Length();
    if (la < 1e-6f || lb < 1e-6f) return 0.0f;
    float c = a.Dot(b) / (la * lb);
    // Rounding can push the quotient just past 1, where acos would return NaN.
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c);
}

// An id read from a stream: kept when it names a soldier now, else none.
std::uint32_t ResolveSoldierID(std::uint32_t id) {
    return id != kNoID && sim_lookup::GetSimHuman(id) ? id : kNoID;
}

}  // namespace

// --- Aimed fire

void EngageThreatBehavior::SetThreat(VokSimController* threat) { SetThreatID(IDOf(threat)); }

void EngageThreatBehavior::SetThreatID(std::uint32_t id) {
    // The threat has to be chosen before the first run, because the aim time is worked out from
    // the distance to it.
    KQASSERT_TEXT(mEngageState == kInitializing, "mState == kEngageThreatInitializing");
    mThreatID = id;
}

void EngageThreatBehavior::Reset() {
    mThreatID = kNoID;
    mEngageState = kInitializing;
    mStartTime = mStateTime = mAimTime = 0.0f;
    Behavior::Reset();
}

// Starts the aim over. The time is a second for each 25 m, at least one second, plus up to half a
// second: 50 m gives 2 to 2.5 s, 10 m gives 1 to 1.5 s. Whatever breaks the aim calls this, so a
// shot needs an unbroken stretch of that length.
void EngageThreatBehavior::RestartAiming(FiringSoldier& soldier, const KQVector3& threatPosition, float now) {
    KQASSERT_TEXT(!IsShooting(), "!IsShooting()");
    float aim = (threatPosition - soldier.GetLocation()).Length() / 25.0f;
    if (aim < 1.0f) aim = 1.0f;
    mAimTime = aim + soldier.Random(0.0f, 0.5f);
    mEngageState = kAiming;
    mStateTime = now;
}

void EngageThreatBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    OnSoldier(ai, completed, addElement, [&](HumanAI&, FiringSoldier& soldier) { Execute(soldier, Now(), completed); });
}

// Goes from initializing to aiming to shooting, with a detour while a teammate is in the line. The
// checks run from what ends the engagement, through what spoils the aim, to the shot itself, and
// most of them return so that one frame does one thing.
void EngageThreatBehavior::Execute(FiringSoldier& soldier, float now, bool& completed) {
    completed = false;
    FiringTarget threat;
    // The threat is held by its id: once it no longer exists there is nothing to engage.
    if (mThreatID == kNoID || !soldier.LookUp(mThreatID, threat)) {
        completed = true;
        return;
    }
    SetLocation(threat.mPosition);
    // Held here without completing: no timer is started and no state changes until he can act
    // again.
    if (soldier.IsIncapacitated()) return;
    if (mEngageState == kInitializing) {
        // Set once and not by RestartAiming, so kMaxTime limits the whole engagement however often
        // the aim starts over.
        mStartTime = now;
        soldier.SetSuppressionFire(false);
        soldier.SetPreferFastestFire(false);
        RestartAiming(soldier, threat.mPosition, now);
    }
    soldier.SetEngagedThreat(mThreatID);
    soldier.SetFocusPaused(false);
    // Once the shot is off, the checks below no longer apply; the behaviour just waits out
    // kShotTime.
    if (mEngageState == kShooting) {
        if (now - mStateTime >= kShotTime) completed = true;
        return;
    }
    if (now - mStartTime >= kMaxTime || soldier.IsTeamHoldingFire() || threat.mDead) {
        completed = true;
        return;
    }
    const bool coverBlocks = soldier.IsCoverBlocking(threat.mPosition);
    if (coverBlocks) {
        // Asked for on each frame that cover is in the way. Until the peek is ready the aim keeps
        // restarting, so aiming time counts from the moment he is exposed.
        soldier.ForcePeek(mAimTime + kMaxTime);
        if (!soldier.IsPeekReady()) {
            RestartAiming(soldier, threat.mPosition, now);
            return;
        }
        if (soldier.IsInCover() && !soldier.IsStandingOutOfCover()) soldier.SetStandingOutOfCover(true);
    } else {
        soldier.LookAt(threat.mPosition);
    }
    // The first of the three that applies gives the message; each of them throws away the aim
    // gathered so far.
    const char* interruption = nullptr;
    if (soldier.IsChangingStance()) {
        interruption = ": Changing stance during an aimed shot!";
    } else if (soldier.IsCeaseFireActive()) {
        interruption = ": Trying to shoot too soon after medical attention!";
    } else if (soldier.IsPlayingRequestedMotion()) {
        interruption = ": Playing motion during an aimed shot!";
    }
    if (interruption) {
        soldier.Say(interruption);
        RestartAiming(soldier, threat.mPosition, now);
        return;
    }
    // Sight is asked for only without blocking cover; behind cover the finished peek stands in for
    // it.
    if (!coverBlocks && !soldier.SeesThreat(mThreatID)) {
        RestartAiming(soldier, threat.mPosition, now);
        return;
    }
    // The line is carried on past the threat, so a teammate standing behind him also stops the
    // shot.
    const KQVector3 dir = (threat.mPosition - soldier.GetLocation()).Normalized();
    const KQVector3 beyond = threat.mPosition + dir * AIParam(AIParams::aipLOSFriendlyCheckExtent);
    if (soldier.IsTeammateInLine(beyond, kFriendlyLineRadius)) {
        mEngageState = kClearingLOS;
        mStateTime = now;
        soldier.ShowDebugText("Clearing LOS");
        soldier.ClearLineOfFire();
        return;
    }
    // The line has just come free after he moved for it, so the aim begins again from the new
    // place.
    if (mEngageState == kClearingLOS) {
        RestartAiming(soldier, threat.mPosition, now);
        return;
    }
    // The state changes before the facing test, but a soldier not facing the threat completes at
    // once and fires nothing. If he does fire, the shooting branch above ends the behaviour on a
    // later run.
    if (now - mStateTime >= mAimTime && soldier.CanFireFromCover()) {
        mEngageState = kShooting;
        mStateTime = now;
        if (soldier.GetAimAngle() < kFacingTolerance) {
            soldier.Say(": Attempting aimed shot/burst");
            soldier.FireAimed(mThreatID);
        } else {
            soldier.Say(": Aimed shot failed - not facing target!");
            completed = true;
        }
    }
}

void EngageThreatBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mThreatID);
    VokPut<std::int32_t>(out, mEngageState);
    VokPut<float>(out, mStartTime);
    VokPut<float>(out, mStateTime);
    VokPut<float>(out, mAimTime);
}

bool EngageThreatBehavior::ReadFields(VokStreamReader& in) {
    const auto id = in.Get<std::uint32_t>();
    const auto state = in.Get<std::int32_t>();
    const float start = in.Get<float>();
    const float stateTime = in.Get<float>();
    const float aim = in.Get<float>();
    // An unknown state would fall through the checks in Execute, so it fails the read, and does so
    // before any member is touched.
    if (!in.Ok() || state < kInitializing || state > kClearingLOS) return false;
    // A threat that did not survive the load becomes none, and the next run completes.
    mThreatID = ResolveSoldierID(id);
    mEngageState = state;
    mStartTime = start;
    mStateTime = stateTime;
    mAimTime = aim;
    return true;
}

// --- Suppressive fire

void SuppressBehavior::SetTargetLocation(const KQVector3& point) {
    KQASSERT_TEXT(mSuppressState == kInitializing, "mState == kSuppressInitializing");
    mTarget = point;
    mUseTargetLocation = true;
}

// Target and direction are two ways to give the same order. mUseTargetLocation records which one
// was given, and AcquireTarget derives the other from it.
void SuppressBehavior::SetDirection(const KQVector3& direction) {
    KQASSERT_TEXT(mSuppressState == kInitializing, "mState == kSuppressInitializing");
    mDirection = direction;
    mUseTargetLocation = false;
}

void SuppressBehavior::SetThreat(VokSimController* threat) { SetThreatID(IDOf(threat)); }

void SuppressBehavior::SetThreatID(std::uint32_t id) {
    // Refused by assertion after the start, since AcquireTarget may already have chosen a threat
    // by then.
    KQASSERT_TEXT(mSuppressState == kInitializing, "mState == kSuppressInitializing");
    mThreatID = id;
}

void SuppressBehavior::Reset() {
    mDirection = KQVector3(1.0f, 0.0f, 0.0f);
    mTarget = KQVector3(0.0f, 0.0f, 0.0f);
    mUseTargetLocation = false;
    mThreatID = kNoID;
    mSuppressState = kInitializing;
    mStateTime = mBurstTime = mEndTime = 0.0f;
    // Forgotten without clearing the soldier's suppressing flag; that is Release's part.
    mHumanAI = nullptr;
    Behavior::Reset();
}

void SuppressBehavior::Release() {
    // Execute raises the flag on the soldier, so it has to come down here however the behaviour
    // ends. This runs before the base's release, while mHumanAI still names him; a behaviour that
    // has not run yet has no soldier to tell.
    if (mHumanAI) mHumanAI->SetSuppressing(false);
    PooledBehavior::Release();
}

// Completes the order with whichever of target and direction is missing, then tries to turn it
// into fire at a known soldier. If none fits, mThreatID stays empty and the ground point is
// suppressed instead.
void SuppressBehavior::AcquireTarget(FiringSoldier& soldier) {
    KQASSERT_TEXT(mThreatID == kNoID, "!mThreat");
    const KQVector3 here = soldier.GetLocation();
    std::uint32_t candidate;
    if (mUseTargetLocation) {
        mDirection = (mTarget - here).Normalized();
        candidate = soldier.FindNearestContact(mTarget);
    } else {
        // The point lies kDirectionReach along the direction and is then set to ground height, so
        // the fire is not aimed at a spot in the air or under a slope.
        mTarget = here + mDirection * kDirectionReach;
        mTarget.z = soldier.GroundHeight(mTarget);
        candidate = soldier.FindContactInCone(mDirection, kFacingTolerance, kContactMemory);
    }
    FiringTarget found;
    if (candidate == kNoID || !soldier.LookUp(candidate, found) || !found.mHuman) return;
    // The contact nearest to a given point may still lie well off the line from here; he is not
    // taken if he would turn the fire away from the ordered direction.
    if (AngleBetween(found.mPosition - here, mDirection) >= kFacingTolerance) return;
    // From the next run on, the target point follows this soldier's position.
    mThreatID = candidate;
    mTarget = found.mPosition;
    std::ostringstream text;
    text << ": Acquired human " << candidate << " as suppression target";
    soldier.Say(text.str().c_str());
}

// Decides between a grenade and bullets for this cycle. The limits depend on whether it would be
// launched or thrown, and refusals for count or range are counted as events under the matching
// kind. The question of whether the spot may be fragged at all comes last.
bool SuppressBehavior::ChoosesGrenade(FiringSoldier& soldier) const {
    if (soldier.GetGrenadeCount() == 0) {
        soldier.CountEvent(kFragNoGrenades);
        return false;
    }
    if (soldier.ThrewGrenadeRecently() || soldier.IsTeamGrenadeUsed()) return false;
    const bool launcher = soldier.HasGrenadeLauncherRounds();
    const float minimum = AIParam(launcher ? AIParams::aipFragDistanceLaunchMin : AIParams::aipFragDistanceThrowMin);
    const float maximum = AIParam(launcher ? AIParams::aipFragDistanceLaunchMax : AIParams::aipFragDistanceThrowMax);
    // Kept squared and compared with squared limits, which spares the root.
    const float d2 = (mTarget - soldier.GetLocation()).LengthSquared();
    if (d2 < minimum * minimum) {
        soldier.CountEvent(launcher ? kFragLaunchTooClose : kFragThrowTooClose);
        return false;
    }
    if (d2 > maximum * maximum) {
        soldier.CountEvent(launcher ? kFragLaunchTooFar : kFragThrowTooFar);
        return false;
    }
    return soldier.CanFragLocation(mTarget);
}

bool SuppressBehavior::IsLineOfFireClear(const FiringSoldier& soldier) const {
    const KQVector3 dir = (mTarget - soldier.GetLocation()).Normalized();
    // Tests up to a point beyond the target by the friendly-check extent, so a teammate just
    // behind it also blocks the burst.
    return !soldier.IsTeammateInLine(mTarget + dir * AIParam(AIParams::aipLOSFriendlyCheckExtent), kFriendlyLineRadius);
}

bool SuppressBehavior::Faces(const FiringSoldier& soldier) const { return soldier.GetAimAngle() < kFacingTolerance; }

void SuppressBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    OnSoldier(ai, completed, addElement, [&](HumanAI& human, FiringSoldier& soldier) {
        // Kept for Release, which gets no AI of its own. A loaded behaviour has it again after its
        // first run.
        mHumanAI = &human;
        Execute(soldier, Now(), completed, addElement);
    });
}

// One cycle runs from initializing through aiming to a burst and a pause, then starts over, until
// the end time, a hold-fire order, the threat's death or its disappearance stops it. The first
// block can end the run with a grenade; the middle one must find every condition met in the same
// frame before a burst begins.
void SuppressBehavior::Execute(FiringSoldier& soldier, float now, bool& completed, Behavior*& addElement) {
    completed = false;
    addElement = nullptr;
    FiringTarget threat;
    // Taken before AcquireTarget can set an id, so a threat found in this run is not looked up
    // here; AcquireTarget has already set mTarget for it.
    const bool hasThreat = mThreatID != kNoID;
    if (hasThreat) {
        // A threat that no longer exists has nothing left to suppress.
        if (!soldier.LookUp(mThreatID, threat)) {
            completed = true;
            return;
        }
        mTarget = threat.mPosition;
    }
    const bool onGun = soldier.IsManningGun();
    if (mSuppressState == kInitializing) {
        if (!hasThreat) AcquireTarget(soldier);
        soldier.SetAlertLevel(3);
        soldier.SetSuppressing(true);
        if (!onGun) {
            if (ChoosesGrenade(soldier)) {
                soldier.Say(": I'm going to frag as my suppression tactic");
                // The state stays at initializing, so the choice is made again when this behaviour
                // next runs. By then the team's grenade is marked as used, and while that mark
                // stands the choice falls to the firearm.
                addElement = soldier.MakeFragLocation(mTarget);
                soldier.SetTeamGrenadeUsed();
                return;
            }
            // Without a grenade to throw or a gun to man, he has nothing left to suppress with.
            if (!soldier.HasPrimaryFirearm()) {
                completed = true;
                return;
            }
            soldier.SetSuppressionFire(true);
        }
        mSuppressState = kAiming;
        mStateTime = now;
    } else if (onGun && soldier.EngageVehicleFromGun()) {
        // Past the first run on a stationary gun, a vehicle it can engage takes the whole frame
        // and the suppression waits.
        return;
    }
    soldier.SetFocusPaused(false);
    soldier.LookAt(mTarget);
    SetLocation(mTarget);
    if (mSuppressState != kFiring) {
        // Tested outside a burst, so one already begun runs to its own end even past mEndTime. The
        // threat is looked up a second time because one acquired in this run has not been filled
        // into the local yet.
        if ((mEndTime > kNoEndTime && now > mEndTime) || soldier.IsTeamHoldingFire() ||
            (mThreatID != kNoID && soldier.LookUp(mThreatID, threat) && threat.mDead)) {
            completed = true;
            return;
        }
        if (!onGun) {
            // The request goes out once and the later runs wait for the item. Falling back to
            // aiming leaves mStateTime alone, so the minimum aim time keeps running during such
            // waits.
            if (soldier.GetRequestedItemType() != kFirearmHumanAIItemType) {
                soldier.RequestItemType(kFirearmHumanAIItemType);
                mSuppressState = kAiming;
                return;
            }
            if (!soldier.IsRequestedItemReady()) {
                mSuppressState = kAiming;
                return;
            }
        }
        if (soldier.IsChangingStance()) {
            soldier.Say(": Changing stance during suppression!");
            mSuppressState = kAiming;
            return;
        }
        if (soldier.IsPlayingRequestedMotion()) {
            soldier.Say(": Playing motion during suppression!");
            mSuppressState = kAiming;
            return;
        }
        if (soldier.IsCoverBlocking(mTarget)) {
            soldier.ForcePeek(mEndTime - now);
            if (!soldier.IsPeekReady()) {
                mSuppressState = kAiming;
                return;
            }
            // While peeking he stays put when a teammate is in the line and waits for him to pass.
            if (!IsLineOfFireClear(soldier)) return;
        } else {
            if (soldier.IsInCover() && !soldier.IsStandingOutOfCover()) soldier.SetStandingOutOfCover(true);
            if (!IsLineOfFireClear(soldier)) {
                // A gunner cannot step aside without leaving the gun, so he too just waits.
                if (onGun) return;
                mSuppressState = kClearingLOS;
                mStateTime = now;
                soldier.ShowDebugText("Clearing LOS");
                soldier.ClearLineOfFire();
                return;
            }
            if (mSuppressState == kClearingLOS) {
                // The line is free again; one run is spent returning to aiming, and the burst can
                // begin on the next.
                mSuppressState = kAiming;
                return;
            }
        }
        // The burst length is drawn once per burst, and stretched or cut by the fixed-gun factor
        // for a gunner.
        if (mSuppressState == kAiming && now - mStateTime >= kMinAimTime && Faces(soldier) &&
            soldier.CanFireFromCover()) {
            mSuppressState = kFiring;
            mStateTime = now;
            mBurstTime = soldier.Random(AIParam(AIParams::aipSuppressFireDurationMin),
                                        AIParam(AIParams::aipSuppressFireDurationMax));
            if (onGun) mBurstTime *= AIParam(AIParams::aipSuppressFireDurationFixedGun);
            soldier.Say(": Attempting suppression burst");
            soldier.FireSuppress(mThreatID, mTarget);
        }
        return;
    }
    // Time since the burst began. With mBurstTime at 2 he fires while t is below 2, does nothing
    // until t reaches 2 + kPauseAfterBurst, and then begins a new cycle.
    const float t = now - mStateTime;
    if (t >= mBurstTime + kPauseAfterBurst) {
        // A new cycle on the next execution, grenade choice and all.
        mSuppressState = kInitializing;
        return;
    }
    if (t < mBurstTime) {
        if (!IsLineOfFireClear(soldier) || !Faces(soldier) || !soldier.CanFireFromCover()) {
            // Cuts the burst short by moving its end to now. Broken off at t = 1.2, it pauses
            // until 1.2 + kPauseAfterBurst, and the fire does not resume within this burst even if
            // the line clears.
            mBurstTime = t;
        } else {
            soldier.FireSuppress(mThreatID, mTarget);
        }
    }
}

// The order here is the format: ReadFields takes the values in exactly this sequence. The soldier
// pointer is left out and comes back with the next run.
void SuppressBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mDirection);
    VokPutVector(out, mTarget);
    VokPut<std::uint8_t>(out, mUseTargetLocation);
    VokPut<std::uint32_t>(out, mThreatID);
    VokPut<std::int32_t>(out, mSuppressState);
    VokPut<float>(out, mEndTime);
    VokPut<float>(out, mStateTime);
    VokPut<float>(out, mBurstTime);
}

bool SuppressBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 direction = in.Vector();
    const KQVector3 target = in.Vector();
    const bool given = in.Get<bool>();
    const auto id = in.Get<std::uint32_t>();
    const auto state = in.Get<std::int32_t>();
    const float end = in.Get<float>();
    const float stateTime = in.Get<float>();
    const float burst = in.Get<float>();
    if (!in.Ok() || state < kInitializing || state > kClearingLOS) return false;
    mDirection = direction;
    mTarget = target;
    mUseTargetLocation = given;
    // Unlike an aimed shot, suppression outlives its threat here: the target point was read too,
    // so he goes on firing at the place.
    mThreatID = ResolveSoldierID(id);
    mSuppressState = state;
    mEndTime = end;
    mStateTime = stateTime;
    mBurstTime = burst;
    return true;
}

// --- A grenade at a location

void FragLocationBehavior::Reset() {
    mFragState = kAccepting;
    mTargetLoc = mThrowDirection = KQVector3(0.0f, 0.0f, 0.0f);
    mTargetModified = mUseLauncher = mTestThrowStarted = mPathChecked = false;
    // Stays up unless a test throw shows where the grenade lands; see Aim.
    mCheckLOS = true;
    mTimer = mTestThrowTime = 0.0f;
    Behavior::Reset();
}

// Gives the sideways stretch and the length of the miss for one random draw. Larger draws push the
// point farther; ModifyTarget has already sorted out draws up to 0.3 as exact throws.
void FragLocationBehavior::ScatterFactors(float r, float& factor, float& multiplier) {
    if (r < 0.5f) {
        factor = 1.0f, multiplier = 1.0f;
    } else if (r < 0.7f) {
        factor = 0.02f, multiplier = 1.5f;
    } else if (r < 0.9f) {
        factor = 0.04f, multiplier = 2.0f;
    } else {
        factor = 0.08f, multiplier = 3.0f;
    }
}

bool FragLocationBehavior::ModifyTarget(FiringSoldier& soldier) {
    // The scatter moves mTargetLoc itself, so a second pass would add a second miss.
    if (mTargetModified) return true;
    if (!soldier.IsGrenadeSelected()) return false;
    const float r = soldier.Random(0.0f, 1.0f);
    if (r > 0.3f) {
        KQVector3 d = soldier.ComputeThrowDirection(mTargetLoc);
        float f = 1.0f, k = 1.0f;
        ScatterFactors(r, f, k);
        // With d = (1, 0, 0), a draw of 0.4 gives 2 x 1 and moves the point by 2; a draw of 0.6
        // gives 1.02 x 1.5 = 1.53; a draw of 0.95 gives 1.08 x 3 = 3.24. The height part of d is
        // not stretched, just multiplied by k.
        d.x = d.x * f + d.x;
        d.y = d.y * f + d.y;
        mTargetLoc = mTargetLoc + d * k;
        std::ostringstream text;
        text << ": Modified Grenade TargetLoc: " << mTargetLoc.x << ", " << mTargetLoc.y << ", " << mTargetLoc.z;
        soldier.Say(text.str().c_str());
    } else {
        soldier.Say(": Grenade TargetLoc UnModified ");
    }
    // Worked out again after the point has moved, since the direction used for the scatter belongs
    // to the old one.
    mThrowDirection = soldier.ComputeThrowDirection(mTargetLoc);
    mTargetModified = true;
    return true;
}

void FragLocationBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    OnSoldier(ai, completed, addElement, [&](HumanAI&, FiringSoldier& soldier) { Execute(soldier, Now(), FrameTime(), completed); });
}

// Accepts the order, aims, throws, then waits out the blast. A hand throw passes through
// kThrowing, while a launcher goes straight from aiming to the wait. Completion means the order is
// over, not that a grenade flew: every refusal on the way completes as well.
void FragLocationBehavior::Execute(FiringSoldier& soldier, float now, float dt, bool& completed) {
    completed = false;
    SetLocation(mTargetLoc);
    switch (mFragState) {
        case kAccepting: {
            if (!soldier.CanFragLocation(mTargetLoc)) {
                soldier.Say(": Assigned to throw a grenade, but not in a good position for it");
                completed = true;
                return;
            }
            // Marked on acceptance, before anything is thrown, and no later refusal here takes the
            // mark back.
            soldier.MarkGrenadeThrown();
            if (!soldier.IsInCover()) soldier.SetDesiredStance(0, -0.01f);
            std::ostringstream text;
            text << ": Accepting frag order at TargetLoc: " << mTargetLoc.x << ", " << mTargetLoc.y << ", " << mTargetLoc.z;
            soldier.Say(text.str().c_str());
            soldier.CountEvent(kFragAccepted);
            soldier.RequestItemType(kGrenadeHumanAIItemType);
            mFragState = kAiming;
            float ground = 0.0f;
            // The point is dropped to the ground if any is found below it; otherwise it keeps the
            // height it was given.
            if (soldier.FindGroundHeight(mTargetLoc, ground)) mTargetLoc.z = ground;
            // Fixed once for the whole order. It sets the shortest aim, 2 to 3 s for a launcher
            // against 0.5 to 1 s by hand, and later which state follows the shot.
            mUseLauncher = soldier.HasGrenadeLauncherRounds();
            if (mUseLauncher) {
                soldier.Say(": Firing grenade launcher at ground");
                mTimer = soldier.Random(2.0f, 3.0f);
            } else {
                soldier.Say(": Chucking a grenade as far as i can");
                mTimer = soldier.Random(0.5f, 1.0f);
            }
            return;
        }
        case kAiming:
            Aim(soldier, now, dt, completed);
            return;
        case kThrowing:
            mTimer -= dt;
            if (mTimer < 0.0f) {
                mFragState = kTakingCover;
                mTimer = kBlastWait;
            } else {
                // The fire call is repeated on every frame of kThrowHold, and letting it stop is
                // what ends the throw.
                soldier.FireAtThrowLocation(mTargetLoc);
            }
            return;
        case kTakingCover:
            mTimer -= dt;
            if (mTimer < 0.0f) {
                soldier.Say(": should be safe now");
                soldier.CountEvent(kFragFinished);
                completed = true;
            }
            return;
        default:
            KQASSERT_TEXT(false, "false");
            completed = true;
            return;
    }
}

// Each early return leaves the state at aiming, so the next frame starts again from the top. The
// order is: grenade in hand, clear of cover, scatter applied, path tested, timer run down, facing
// right, and then the final checks.
void FragLocationBehavior::Aim(FiringSoldier& soldier, float now, float dt, bool& completed) {
    if (!soldier.IsGrenadeSelected()) {
        if (soldier.GetRequestedItemType() != kGrenadeHumanAIItemType) soldier.RequestItemType(kGrenadeHumanAIItemType);
        return;
    }
    if (soldier.IsInCover()) {
        if (soldier.IsCoverBlocking(mTargetLoc)) {
            // The wait for the peek comes before the timer below, so time spent getting clear of
            // cover does not count as aiming.
            soldier.ForcePeek(kPeekTime);
            if (!soldier.IsPeekReady()) return;
        } else {
            soldier.SetStandingOutOfCover(true);
        }
    }
    if (!ModifyTarget(soldier)) {
        soldier.RequestItemType(kGrenadeHumanAIItemType);
        return;
    }
    // He looks along the throw, not at the target, and the facing tests below refer to this
    // direction.
    soldier.SetLookDirection(mThrowDirection);
    // Runs on during the path test, so a long test may leave no further wait afterwards.
    mTimer -= dt;
    if (!mPathChecked) {
        if (!soldier.CanTestThrow()) {
            // With no test throw possible, mCheckLOS stays up and the straight check along the
            // throw direction decides instead.
            mPathChecked = true;
            return;
        }
        if (mTestThrowStarted) {
            KQVector3 landing;
            if (soldier.TakeTestThrowLanding(landing)) {
                // A real landing point is better evidence than the straight check, which would
                // refuse a lob over a wall, so that check is dropped.
                mCheckLOS = false;
                mPathChecked = true;
                soldier.ReportTestThrowLanding(landing);
                // The place judged is where the grenade would come down, not where it was aimed.
                if (!soldier.CanFragLocation(landing)) {
                    soldier.Say(": Grenade path blocked, can't frag it");
                    soldier.CountEvent(kFragGivenUp);
                    completed = true;
                }
            } else if (now - mTestThrowTime >= kTestThrowTimeout) {
                // The landing never came: fire as though it could not be predicted.
                mPathChecked = true;
            }
        } else if (soldier.FaceLookDirection()) {
            // Thrown once, and not before he faces the right way, so that the test follows the
            // path of the real throw.
            soldier.ThrowTestGrenade(mThrowDirection);
            mTestThrowStarted = true;
            mTestThrowTime = now;
        }
        return;
    }
    if (!(mTimer < 0.0f) || !soldier.FaceLookDirection() || !soldier.CanFireFromCover()) return;
    if (mCheckLOS && soldier.IsDirectionBlocked(mThrowDirection, kLaunchCheckDistance, kLaunchCheckRadius)) {
        soldier.Say(": LOS blocked, can't frag it");
        soldier.CountEvent(kFragDirectionBlocked);
        soldier.CountEvent(kFragGivenUp);
        completed = true;
        return;
    }
    // Asked again because the aim took time and teammates may have moved into the blast since the
    // order was accepted.
    if (!soldier.CanFragLocation(mTargetLoc)) {
        soldier.Say(": crap!  da man sez i can't frag");
        soldier.CountEvent(kFragGivenUp);
        completed = true;
        return;
    }
    soldier.Say(": fire in the hole!");
    soldier.FireAtThrowLocation(mTargetLoc);
    soldier.MarkTeamGrenadeThrown();
    if (mUseLauncher) {
        mFragState = kTakingCover;
        mTimer = kLauncherWait;
    } else {
        mFragState = kThrowing;
        mTimer = kThrowHold;
    }
}

void FragLocationBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mFragState);
    VokPutVector(out, mTargetLoc);
    VokPut<float>(out, mTimer);
    VokPut<std::uint8_t>(out, mUseLauncher);
    VokPut<std::uint8_t>(out, mTestThrowStarted);
    VokPut<std::uint8_t>(out, mPathChecked);
    VokPut<std::uint8_t>(out, mTargetModified);
    VokPut<std::uint8_t>(out, mCheckLOS);
    VokPutVector(out, mThrowDirection);
}

bool FragLocationBehavior::ReadFields(VokStreamReader& in) {
    const auto state = in.Get<std::int32_t>();
    const KQVector3 target = in.Vector();
    const float timer = in.Get<float>();
    const bool launcher = in.Get<bool>();
    const bool started = in.Get<bool>();
    const bool checked = in.Get<bool>();
    const bool modified = in.Get<bool>();
    const bool checkLOS = in.Get<bool>();
    const KQVector3 direction = in.Vector();
    // Any state but these four is refused before a member changes.
    if (!in.Ok() || (state != kAccepting && state != kAiming && state != kThrowing && state != kTakingCover)) return false;
    mFragState = state;
    mTargetLoc = target;
    mTimer = timer;
    mUseLauncher = launcher;
    mTestThrowStarted = started;
    mPathChecked = checked;
    mTargetModified = modified;
    mCheckLOS = checkLOS;
    mThrowDirection = direction;
    // The start of the test throw is not streamed, so the timeout is counted afresh from the load.
    mTestThrowTime = Now();
    return true;
}

// --- Destroying a target

void HumanDestroyTargetBehavior::Reset() {
    mTargetID = kNoTarget;
    mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mStarted = false;
    // Larger than any game time, so no shot could fall due before the first run replaces it with
    // the present.
    mNextShotTime = 3.40282e+38f;
    Behavior::Reset();
}

bool HumanDestroyTargetBehavior::IsReadyToFire(FiringSoldier& soldier) const {
    if (soldier.FaceLookDirection() && soldier.CanFireFromCover()) return true;
    soldier.Say(": have to say that you should NOT shoot, desired dir not met");
    return false;
}

void HumanDestroyTargetBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    OnSoldier(ai, completed, addElement, [&](HumanAI&, FiringSoldier& soldier) { Execute(soldier, Now(), completed); });
}

// Keeps firing at an object until it is dead, disabled or gone, but fires a single shot at a bare
// location. On every ending he is told to take his firearm back, because the rocket launcher may
// be in his hands.
void HumanDestroyTargetBehavior::Execute(FiringSoldier& soldier, float now, bool& completed) {
    completed = false;
    if (soldier.IsDead()) return;
    // He does not fire prone: he is brought to a crouch first, and the shot waits until the change
    // is over.
    if (soldier.GetDesiredStance() == 2 || soldier.GetStance() == 2) {
        soldier.SetDesiredStance(1, -0.01f);
        return;
    }
    if (soldier.IsChangingStance()) return;
    const bool hasObject = mTargetID != kNoTarget;
    if (!mStarted) {
        soldier.Say(": i keel heem");
        // The first run starts the clock and uses the location as given; the object is looked up
        // from the second run on.
        mNextShotTime = now;
        mStarted = true;
    } else if (hasObject) {
        FiringTarget target;
        if (!soldier.LookUp(static_cast<std::uint32_t>(mTargetID), target)) {
            std::ostringstream text;
            text << "DestroyTarget cannot find controller, GameObjectID = " << mTargetID;
            soldier.ReportLine(text.str().c_str());
            soldier.RequestItemType(kFirearmHumanAIItemType);
            completed = true;
            return;
        }
        if (target.mDead || target.mDisabled) {
            soldier.Say(": target neutralized");
            soldier.RequestItemType(kFirearmHumanAIItemType);
            completed = true;
            return;
        }
        // Updated on each run, so a moving object is followed between shots.
        mTargetLocation = target.mPosition;
    }
    SetLocation(mTargetLocation);
    const bool rockets = soldier.HasAT4Rounds();
    if (rockets) soldier.RequestItemType(kAT4HumanAIItemType);
    soldier.LookAt(mTargetLocation);
    // mNextShotTime is where the delay begins to count, not the moment of the shot. The first shot
    // comes no sooner than one delay after the start, and each later one no sooner than
    // kShotInterval plus a delay after the last.
    if (now - mNextShotTime < (rockets ? kRocketDelay : kShotDelay) || !IsReadyToFire(soldier)) return;
    soldier.Say(": Attempting to fire rocket");
    soldier.FireAtLocation(mTargetLocation);
    if (hasObject) {
        mNextShotTime = now + kShotInterval;
    } else {
        soldier.RequestItemType(kFirearmHumanAIItemType);
        completed = true;
    }
}

void HumanDestroyTargetBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mTargetID));
    VokPutVector(out, mTargetLocation);
    VokPut<std::uint8_t>(out, mStarted);
    VokPut<float>(out, mNextShotTime);
}

bool HumanDestroyTargetBehavior::ReadFields(VokStreamReader& in) {
    const auto id = in.Get<std::uint32_t>();
    const KQVector3 location = in.Vector();
    const bool started = in.Get<bool>();
    const float next = in.Get<float>();
    if (!in.Ok()) return false;
    // Kept without checking that it still exists, as it may name something other than a soldier;
    // the next run's lookup ends the behaviour if it is gone.
    mTargetID = static_cast<std::int32_t>(id);
    mTargetLocation = location;
    mStarted = started;
    mNextShotTime = next;
    return true;
}

// --- Finding a line of fire

bool AcquireLOSBehavior::sShowCylinders = false;

namespace {

void ShowLOSCylindersCommand(KQConsoleVariable*, std::int32_t, char**) {
    // The flag is static and shared: the vehicle attack's own line test draws by it too.
    AcquireLOSBehavior::sShowCylinders = !AcquireLOSBehavior::sShowCylinders;
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("%s", AcquireLOSBehavior::sShowCylinders ? "Showing LOS cylinders" : "Not showing LOS cylinders");
}

KQConsoleFunction gShowLOSCylindersCommand("showLOSCylinders", &ShowLOSCylindersCommand, 0, false);

}  // namespace

void AcquireLOSBehavior::Reset() {
    mTargetID = -1;
    mAimPoint = mIdealStartPosition = mDirToTarget = mMuzzlePosition = mSideVector = KQVector3(0.0f, 0.0f, 0.0f);
    mInitialized = mTriedStartPosition = mCanSeeAimPos = false;
    mLOSState = kStarting;
    // Squares of 40 m and 5 m, used until Decide finds ranges for the item in hand.
    mMaxRangeSquared = 1600.0f;
    mMinRangeSquared = 25.0f;
    mLOSRadius = 0.2f;
    mKeepStance = true;
    mLastStance = mPreferredStance = 0;
    mSideStepMode = kNoSideStep;
    mSideStepCount = 0;
    mStartTime = 0.0f;
    mSearching = false;
    mSearchStep = 0.0f;
    mSearchPlusSide = false;
    mLOSMode = 3;
    mTargetIsMovingAircraft = false;
    mNextAimPointTime = 0.0f;
    mUseAimPoints = false;
    mAimPointIndex = 0;
    Behavior::Reset();
}

bool AcquireLOSBehavior::HasLineOfFire(FiringSoldier& soldier, const KQVector3& from, const KQVector3& to) {
    // Thin lines are drawn at least kShownLOSRadius wide so they can be seen; the test itself uses
    // the true radius.
    if (sShowCylinders) soldier.DrawLineOfFire(from, to, mLOSRadius < kShownLOSRadius ? kShownLOSRadius : mLOSRadius);
    const std::uint32_t target = mTargetID >= 0 ? static_cast<std::uint32_t>(mTargetID) : FiringSoldier::kNoID;
    // On a gun the gun's own line: a ray, past the gun.
    const bool onGun = soldier.IsManningGun();
    KQVector3 hit(0.0f, 0.0f, 0.0f);
    return soldier.HasLineOfSight(from, to, onGun ? 0.0f : mLOSRadius, static_cast<std::uint32_t>(mLOSMode), target,
                                  onGun, hit);
}

// Starts a walk if the place lies within firing range of the aim point and can be walked to. On
// success the state becomes kWalking; on failure the state is unchanged and the caller has to try
// something else.
bool AcquireLOSBehavior::MoveToPos(FiringSoldier& soldier, const KQVector3& position) {
    if (soldier.IsManningGun()) return false;
    const float d = (position - mAimPoint).LengthSquared();
    if (d > mMaxRangeSquared - kRangeSlack || d < mMinRangeSquared - kRangeSlack) return false;
    if (soldier.IsNavigationPoint(position) && soldier.WalkTo(position)) {
        mLOSState = kWalking;
        mCanSeeAimPos = false;
        return true;
    }
    std::ostringstream text;
    text << "AcquireLOS::MoveToPos: No nav point found in shooting area area (" << position.x << ", " << position.y
         << ", " << position.z << ")";
    soldier.SayForTeam(text.str().c_str());
    return false;
}

bool AcquireLOSBehavior::MoveSideways(FiringSoldier& soldier, bool plusSide, float distance) {
    if (soldier.IsManningGun()) return false;
    // The side is recorded even if the walk is then refused, and SideStep reads it on its next
    // call.
    mSideStepMode = plusSide ? kPlusSide : kMinusSide;
    const KQVector3 target = soldier.GetLocation() + mSideVector * (plusSide ? distance : -distance);
    mCanSeeAimPos = false;
    return MoveToPos(soldier, target);
}

float AcquireLOSBehavior::HeightAboveGround(const FiringSoldier& soldier, const KQVector3& point) const {
    float ground = point.z;
    return soldier.FindGroundHeight(point, ground) ? point.z - ground : 0.0f;
}

// Guesses where a moving target will be once he has stepped aside, so that the side step does not
// open a line to where it used to be. Without a search under way, a target id or movement, the
// present aim point is the answer.
KQVector3 AcquireLOSBehavior::PredictedTarget(FiringSoldier& soldier) const {
    FiringTarget target;
    if (mTargetID < 0 || mSearchStep <= 0.0f || !soldier.LookUp(static_cast<std::uint32_t>(mTargetID), target) ||
        !target.mMoving)
        return mAimPoint;
    // A longer step needs more time: a 2 m step looks 2 x 2 + 1 = 5 seconds ahead. The height is
    // then corrected to keep the aim point's clearance over the ground.
    KQVector3 predicted = target.mPosition + target.mVelocity * (2.0f * mSearchStep + 1.0f);
    float ground = predicted.z;
    if (soldier.FindGroundHeight(predicted, ground)) predicted.z = ground + HeightAboveGround(soldier, mAimPoint);
    return predicted;
}

// Looks for a place to the side with a clear line, trying at most two candidates a call so that
// the casts are spread over several frames. False with mSearching still up means not finished;
// false with it down means no place was found. On success mSearchPlusSide and mSearchStep hold the
// place.
bool AcquireLOSBehavior::FindSideStep(FiringSoldier& soldier) {
    const KQVector3 base = soldier.GetLocation();
    // The soldier stands on the ground: his muzzle's height above it without a ground query.
    const float h = mMuzzlePosition.z - base.z;
    if (!mSearching) {
        mSearchStep = kSearchFirstStep;
        mSearchPlusSide = false;
        mSearching = true;
    }
    const KQVector3 predicted = PredictedTarget(soldier);
    for (int tried = 0; tried < 2; ++tried) {
        KQVector3 candidate = base + mSideVector * (mSearchPlusSide ? mSearchStep : -mSearchStep);
        float ground = candidate.z;
        if (soldier.FindGroundHeight(candidate, ground)) candidate.z = ground + h;
        if (HasLineOfFire(soldier, candidate, predicted)) {
            mSearching = false;
            return true;
        }
        if (mSearchStep >= kSearchLastStep) {
            mSearching = false;
            return false;
        }
        // The minus side is tried first, then the plus side at the same distance; after that the
        // step grows.
        if (mSearchPlusSide) mSearchStep += kSearchGrowth;
        mSearchPlusSide = !mSearchPlusSide;
    }
    return false;
}

// Picks the next move when the target cannot be seen. A fresh search comes first; while it is
// unfinished this returns true and nothing moves. Once a side has been taken without success, the
// next calls go on that way.
bool AcquireLOSBehavior::SideStep(FiringSoldier& soldier, const KQVector3& from) {
    if (mSideStepMode == kNoSideStep && FindSideStep(soldier)) return MoveSideways(soldier, mSearchPlusSide, mSearchStep);
    if (mSearching) return true;
    if (mSideStepMode == kPlusSide || mSideStepMode == kMinusSide) {
        const bool moved = MoveSideways(soldier, mSideStepMode == kPlusSide, 2.0f);
        // After two more steps of 2 m the mode is cleared, and the following call begins a new
        // search from where he then stands.
        if (++mSideStepCount >= 2) {
            mSideStepMode = kNoSideStep;
            mSideStepCount = 0;
        }
        return moved;
    }
    mSideStepMode = kClosingIn;
    if (MoveToPos(soldier, from + mDirToTarget * 2.0f)) {
        mSideStepMode = kNoSideStep;
        return true;
    }
    soldier.Say(": Unabel to move closer to the target, picking a direction instead using less stringent parameters.");
    // Neither a side nor a step forward worked, so he goes to whichever side leans toward the
    // target. When neither does, he stays and reports success.
    const float side = mSideVector.Dot(mDirToTarget);
    if (side == 0.0f) return true;
    return MoveSideways(soldier, side > 0.0f, 2.0f);
}

void AcquireLOSBehavior::UpdateStance(FiringSoldier& soldier) {
    const std::int32_t current = soldier.GetStance();
    bool changed = false;
    if (!mKeepStance) {
        // Under light suppression he takes the preferred stance; from level 2 on he is made to
        // crouch, whatever was preferred.
        if (soldier.GetSuppressionLevel() < 2) {
            soldier.SetDesiredStance(mPreferredStance, -0.01f);
            changed = current != mPreferredStance;
        } else {
            soldier.SetDesiredStance(1, -0.01f);
            if (soldier.GetDesiredStance() != 1) return;
            changed = current != 1;
        }
    }
    // A change of stance moves the muzzle, so an earlier line test no longer holds and has to be
    // repeated.
    if (mLOSState > kTesting && mLOSState != kDone && (changed || current != mLastStance)) {
        mLOSState = kTesting;
        mLastStance = current;
    }
}

void AcquireLOSBehavior::Decide(FiringSoldier& soldier) {
    // Nothing is decided on the move, since the muzzle position would be out of date by the next
    // frame.
    if (soldier.IsMoving()) return;
    float low = 0.0f, high = 0.0f;
    if (soldier.GetItemRanges(low, high)) {
        mMinRangeSquared = low;
        mMaxRangeSquared = high;
    }
    const KQVector3 check = mAimPoint + mDirToTarget * AIParam(AIParams::aipLOSFriendlyCheckExtent);
    const float d = (mAimPoint - mMuzzlePosition).LengthSquared();
    if (mTriedStartPosition || mCanSeeAimPos) {
        if (d > mMaxRangeSquared) {
            // At 50 m with a limit of 40 m this is sqrt(2500 - 1600 + 2), about 30 m forward,
            // which leaves him some 20 m from the aim point.
            MoveToPos(soldier, mMuzzlePosition + mDirToTarget * std::sqrt(d - mMaxRangeSquared + 2.0f));
            mSideStepMode = kNoSideStep;
        } else if (d < mMinRangeSquared) {
            // At 3 m with a minimum of 5 m this is sqrt(25 - 9 + 2), about 4.2 m back.
            soldier.StepTowards(mMuzzlePosition - mDirToTarget * std::sqrt(mMinRangeSquared - d + 2.0f));
            mSideStepMode = kNoSideStep;
        }
    }
    if (mCanSeeAimPos) {
        KQVector3 at;
        bool moving = false;
        if (!soldier.FindTeammateInLine(check, kTeammateRadius, at, moving)) {
            mLOSState = kDone;
        } else if (!soldier.IsManningGun()) {
            // A gunner stays in the deciding state and simply looks again on the next run.
            mLOSState = kTeammateInWay;
        }
    } else if (mTriedStartPosition) {
        SideStep(soldier, mMuzzlePosition);
    } else {
        if (HasLineOfFire(soldier, mIdealStartPosition, mAimPoint) || mTargetIsMovingAircraft) {
            if (!MoveToPos(soldier, mIdealStartPosition)) soldier.Say(": Unabel to move to IdealStartPosition.");
        }
        // Set whether or not he could walk there, so the ideal position gets one try and side
        // steps follow.
        mTriedStartPosition = true;
        mSideStepMode = kNoSideStep;
    }
}

void AcquireLOSBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    OnSoldier(ai, completed, addElement, [&](HumanAI&, FiringSoldier& soldier) { Execute(soldier, Now(), completed); });
}

// Refreshes the muzzle and the target, then advances one state: starting, testing, deciding, and
// from there walking, going round a teammate, or done. Walking leads back to testing, so each new
// place is judged by a fresh line test. Reaching kDone says the search is over, not that a line
// was found.
void AcquireLOSBehavior::Execute(FiringSoldier& soldier, float now, bool& completed) {
    completed = false;
    mMuzzlePosition = soldier.GetMuzzlePosition();
    const KQVector3 heading = soldier.GetHeading();
    // The heading turned a quarter in plan: (1, 0) gives (0, 1). Plus and minus side are counted
    // along this vector.
    mSideVector = KQVector3(-heading.y, heading.x, 0.0f);
    if (mLOSState != kStarting && now - mStartTime > kTimeLimit) {
        soldier.Say(": AcquireLOS has taken too much time, ending AcquireLOS");
        mLOSState = kDone;
    } else if (soldier.IsDead()) {
        mLOSState = kDone;
    } else if (soldier.IsTeamHoldingFire()) {
        soldier.Say(": Hold Fire ordered, ending AcquireLOS");
        mLOSState = kDone;
    }
    if (mInitialized && mTargetID >= 0 && mLOSState != kDone) {
        const KQVector3 previous = mAimPoint;
        FiringTarget target;
        if (!soldier.LookUp(static_cast<std::uint32_t>(mTargetID), target) || target.mDead || target.mDisabled ||
            target.mNeutralized) {
            soldier.Say(": ending AcquireLOS, Target is neutralized");
            mLOSState = kDone;
        } else {
            mAimPoint = target.mPosition;
            if (target.mVehicle)
                soldier.ChooseVehicleAimPoint(static_cast<std::uint32_t>(mTargetID), mMuzzlePosition, mLOSRadius == 0.0f,
                                              mUseAimPoints, mAimPointIndex, mNextAimPointTime, mAimPoint);
            mDirToTarget = (mAimPoint - mMuzzlePosition).Normalized();
            // An aircraft on the move would outrun a longer search, so trying the start position
            // is all that is done for it.
            if (mTargetIsMovingAircraft && mTriedStartPosition) {
                mLOSState = kDone;
            } else {
                const float tolerance = mTargetIsMovingAircraft ? 2.0f : 0.1f;
                const float moved2 = (mAimPoint - previous).LengthSquared();
                // Small drifts are ignored: the threshold is 3 x 0.01 = 0.03, about 0.17 m, or 3 x
                // 4 = 12, about 3.5 m, for a moving aircraft. Even after a larger move the state
                // falls back to testing only if the present line is really lost.
                if (moved2 > 3.0f * tolerance * tolerance && mLOSState > kTesting &&
                    !HasLineOfFire(soldier, mMuzzlePosition, target.mPosition))
                    mLOSState = kTesting;
            }
        }
    } else if (!mInitialized && mLOSState != kStarting && mLOSState != kDone) {
        mLOSState = kStarting;
    }
    soldier.SetFocusPaused(false);
    if (!soldier.IsManningGun()) UpdateStance(soldier);
    soldier.LookAt(mAimPoint);
    switch (mLOSState) {
        case kStarting: {
            soldier.Say(": initializing AcquireLOS");
            // Without a target id this is skipped, and the aim point given beforehand is used as
            // it stands.
            if (!(mInitialized && mTargetID >= 0) && mTargetID >= 0) {
                FiringTarget target;
                if (!soldier.LookUp(static_cast<std::uint32_t>(mTargetID), target)) {
                    mLOSState = kDone;
                    soldier.Say(": target Vehicle unavailable!!");
                    return;
                }
                if (target.mVehicle) mTargetIsMovingAircraft = !target.mGroundVehicle && target.mMoving;
                mAimPoint = target.mPosition;
            }
            mInitialized = true;
            mCanSeeAimPos = false;
            mLOSState = kTesting;
            // The time limit counts from here.
            mStartTime = now;
            break;
        }
        case kTesting:
            // The line is tested only when he has stopped turning and changing stance, as both
            // shift the muzzle.
            if (!soldier.FaceLookDirection() || soldier.IsChangingStance()) break;
            mDirToTarget = (mAimPoint - mMuzzlePosition).Normalized();
            mCanSeeAimPos = HasLineOfFire(soldier, mMuzzlePosition, mAimPoint);
            mLOSState = kDeciding;
            break;
        case kDeciding:
            Decide(soldier);
            break;
        case kTeammateInWay: {
            KQVector3 at;
            bool moving = false;
            const KQVector3 check = mAimPoint + mDirToTarget * AIParam(AIParams::aipLOSFriendlyCheckExtent);
            if (!soldier.FindTeammateInLine(check, kTeammateRadius, at, moving)) {
                mLOSState = kDeciding;
            } else if (!moving) {
                const float r = soldier.GetNavProbeRadius();
                const KQVector3 around = mMuzzlePosition + ((at - mMuzzlePosition).Normalized() + mDirToTarget) * (2.0f * r);
                if (!MoveToPos(soldier, around)) {
                    soldier.Say(": Attempt to move around Dufus rejected. Trying something else.");
                    SideStep(soldier, mMuzzlePosition);
                }
            }
            break;
        }
        case kWalking:
            // The walk runs in front of this behaviour, so being at the head again means it has
            // ended. Whether he arrived is not asked; the new test settles it.
            if (soldier.IsTopBehavior(kAcquireLOSBehaviorType)) {
                soldier.Say(": i must be there, eh?");
                mLOSState = kTesting;
            }
            break;
        case kDone:
            completed = true;
            return;
        default:
            KQASSERT_TEXT(false, "false");
            completed = true;
            return;
    }
    SetLocation(mAimPoint);
}

void AcquireLOSBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mTargetID));
    VokPutVector(out, mAimPoint);
    VokPutVector(out, mIdealStartPosition);
    VokPut<std::uint8_t>(out, mTriedStartPosition);
    VokPut<float>(out, mLOSRadius);
    VokPut<std::uint8_t>(out, mKeepStance);
    VokPut<std::int32_t>(out, mPreferredStance);
    VokPut<std::uint8_t>(out, mSearching);
    VokPut<float>(out, mSearchStep);
    VokPut<std::uint8_t>(out, mSearchPlusSide);
    VokPut<std::uint8_t>(out, mInitialized);
    VokPut<std::uint8_t>(out, mCanSeeAimPos);
    VokPut<std::int32_t>(out, mLOSState);
    VokPutVector(out, mDirToTarget);
    VokPut<float>(out, mMaxRangeSquared);
    VokPut<float>(out, mMinRangeSquared);
    VokPutVector(out, mMuzzlePosition);
    VokPut<std::int32_t>(out, mLastStance);
    VokPutVector(out, mSideVector);
    VokPut<std::int32_t>(out, mSideStepMode);
    VokPut<std::uint8_t>(out, mSideStepCount);
    VokPut<float>(out, mStartTime);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mLOSMode));
    VokPut<std::uint8_t>(out, mTargetIsMovingAircraft);
    VokPut<float>(out, mNextAimPointTime);
    VokPut<std::uint8_t>(out, mUseAimPoints);
    VokPut<std::int32_t>(out, mAimPointIndex);
}

bool AcquireLOSBehavior::ReadFields(VokStreamReader& in) {
    const auto id = in.Get<std::uint32_t>();
    const KQVector3 aim = in.Vector();
    const KQVector3 start = in.Vector();
    const bool tried = in.Get<bool>();
    const float radius = in.Get<float>();
    const bool keep = in.Get<bool>();
    const auto preferred = in.Get<std::int32_t>();
    const bool searching = in.Get<bool>();
    const float step = in.Get<float>();
    const bool plus = in.Get<bool>();
    const bool initialized = in.Get<bool>();
    const bool sees = in.Get<bool>();
    const auto state = in.Get<std::int32_t>();
    const KQVector3 dir = in.Vector();
    const float maxRange = in.Get<float>();
    const float minRange = in.Get<float>();
    const KQVector3 muzzle = in.Vector();
    const auto lastStance = in.Get<std::int32_t>();
    const KQVector3 side = in.Vector();
    const auto mode = in.Get<std::int32_t>();
    const auto count = in.Get<std::uint8_t>();
    const float startTime = in.Get<float>();
    const auto losMode = in.Get<std::uint32_t>();
    const bool aircraft = in.Get<bool>();
    const float nextAim = in.Get<float>();
    const bool useAim = in.Get<bool>();
    const auto aimIndex = in.Get<std::int32_t>();
    // The state and the side-step mode steer the branches above, so both must be in range before
    // anything is stored.
    if (!in.Ok() || state < kStarting || state > kDone || mode < kNoSideStep || mode > kClosingIn) return false;
    // A target that is gone reads as none: the behaviour then ends as unavailable.
    mTargetID = static_cast<std::int32_t>(id);
    mAimPoint = aim;
    mIdealStartPosition = start;
    mTriedStartPosition = tried;
    mLOSRadius = radius;
    mKeepStance = keep;
    mPreferredStance = preferred;
    mSearching = searching;
    mSearchStep = step;
    mSearchPlusSide = plus;
    mInitialized = initialized;
    mCanSeeAimPos = sees;
    mLOSState = state;
    mDirToTarget = dir;
    mMaxRangeSquared = maxRange;
    mMinRangeSquared = minRange;
    mMuzzlePosition = muzzle;
    mLastStance = lastStance;
    mSideVector = side;
    mSideStepMode = mode;
    mSideStepCount = count;
    mStartTime = startTime;
    mLOSMode = static_cast<std::int32_t>(losMode);
    mTargetIsMovingAircraft = aircraft;
    mNextAimPointTime = nextAim;
    mUseAimPoints = useAim;
    mAimPointIndex = aimIndex;
    return true;
}

// --- Attack on a vehicle

void AttackVehicleBehavior::Reset() {
    mVehicleID = -1;
    mAimPoint = mIdealStartPosition = mDirToTarget = mShooterPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mInitialized = mCanSeeAimPos = mAtIdealStart = false;
    mIdealShootingState = kChoosing;
    mAttackState = kStarting;
    mPreferredStance = 0;
    mMaxRangeSquared = 1600.0f;
    mMinRangeSquared = 25.0f;
    mAimDelay = mAimStartTime = mBurstDuration = mBurstStartTime = mTimeInState = 0.0f;
    mTriedStationaryGun = mRepositioned = false;
    mGunID = -1;
    mLOSMode = 0;
    mCanLeaveGun = true;
    mLOSRadius = 0.15f;
    mNextAimPointTime = 0.0f;
    mUseAimPoints = false;
    mAimPointIndex = 0;
    Behavior::Reset();
}

bool AttackVehicleBehavior::HasLineOfFire(FiringSoldier& soldier, const KQVector3& from, const KQVector3& to) const {
    if (AcquireLOSBehavior::sShowCylinders) soldier.DrawLineOfFire(from, to, mLOSRadius);
    const std::uint32_t target = static_cast<std::uint32_t>(mVehicleID);
    const std::uint32_t mode = static_cast<std::uint32_t>(mLOSMode);
    // Where the cast stopped; nothing met leaves it past the vehicle.
    const KQVector3 beyond = to + (to - from);
    KQVector3 hit = beyond;
    // On a gun, first the line past the gun, then past himself.
    if (soldier.IsManningGun() && soldier.HasLineOfSight(from, to, mLOSRadius, mode, target, true, hit)) return true;
    // The first cast may have written its own stopping point, so the default is put back before
    // the second.
    hit = beyond;
    if (soldier.HasLineOfSight(from, to, mLOSRadius, mode, target, false, hit)) return true;
    // A moving vehicle may have left the line: what blocks no nearer than it does not count.
    FiringTarget vehicle;
    // With the vehicle's aim point 30 m off, an obstacle met at 32 m leaves the line clear, while
    // one at 28 m blocks it.
    return soldier.LookUp(target, vehicle) && vehicle.mMoving &&
           (hit - from).LengthSquared() >= (to - from).LengthSquared();
}

// Claims a stationary gun for the attack and sets the attack state to match: positioning if he
// already mans it, walking if he must go there. False leaves the state alone, so ChooseTactic can
// go on to the next choice.
bool AttackVehicleBehavior::UseStationaryGun(FiringSoldier& soldier, const FiringTarget& vehicle) {
    if (mTriedStationaryGun || vehicle.mVehicleClass == kTankClass) return false;
    if (soldier.IsManningGun() && soldier.CanMannedGunAimAt(mAimPoint) && vehicle.mGroundVehicle) {
        mGunID = static_cast<std::int32_t>(soldier.GetMannedGunID());
        mAttackState = kPositioning;
        return true;
    }
    // Another gun in reach that aims at it: a walk to where its gunner stands.
    std::uint32_t gun = FiringSoldier::kNoID;
    KQVector3 stand(0.0f, 0.0f, 0.0f);
    if (!soldier.FindGunFor(mAimPoint, !vehicle.mGroundVehicle, gun, stand)) return false;
    mGunID = static_cast<std::int32_t>(gun);
    // The search may name the gun he is already on, in which case there is nowhere to walk.
    if (gun == soldier.GetMannedGunID()) {
        mAttackState = kPositioning;
        return true;
    }
    soldier.WalkTo(stand);
    mAttackState = kWalkingToGun;
    return true;
}

// The first tactic that applies wins: rocket, grenade, stationary gun, aimed shots, and a timed
// burst as the last resort. mLOSMode and mLOSRadius go with the weapon, and a radius of zero later
// also marks bullets when the aim point is chosen.
void AttackVehicleBehavior::ChooseTactic(FiringSoldier& soldier, const FiringTarget& vehicle) {
    const bool onGun = soldier.IsManningGun();
    const bool tank = vehicle.mVehicleClass == kTankClass;
    // A gunner gives up his gun for a rocket only against a tank.
    if (soldier.HasAT4Rounds() && (!onGun || tank)) {
        soldier.Say(": i'm going to shoot my AT4 as my AttackVehicle tactic");
        soldier.RequestItemType(kAT4HumanAIItemType);
        mIdealShootingState = kAimAndFire, mLOSMode = 2, mLOSRadius = 0.15f;
    } else if (!onGun && vehicle.mGroundVehicle && soldier.GetGrenadeCount() > 1 && !soldier.ThrewGrenadeRecently() &&
               soldier.CanFragLocation(mAimPoint)) {
        soldier.Say(": i'm going to frag as my AttackVehicle tactic");
        soldier.RequestItemType(kGrenadeHumanAIItemType);
        mIdealShootingState = kThrowing, mLOSMode = 2, mLOSRadius = 0.15f;
    } else if (UseStationaryGun(soldier, vehicle)) {
        soldier.Say(": i'm going to mow it down with my stationary machine gun! Maybe... if it works...");
        mIdealShootingState = kAimAndFire, mLOSMode = 3, mLOSRadius = 0.0f;
        // Leaves before the unmanning below, which is meant for the tactics that are fought on
        // foot.
        return;
    } else if (!tank && vehicle.mGroundVehicle) {
        soldier.Say(": i'm going to take pot-shots as my AttackVehicle tactic");
        soldier.RequestItemType(kFirearmHumanAIItemType);
        mIdealShootingState = kAimAndFire, mLOSMode = 3, mLOSRadius = 0.0f;
    } else {
        // What is left for this branch is tanks and whatever is not a ground vehicle.
        soldier.Say(": i'm going to take short and spiteful burst as my AttackVehicle tactic");
        soldier.RequestItemType(kFirearmHumanAIItemType);
        mIdealShootingState = kBursting, mLOSMode = 3, mLOSRadius = 0.0f;
    }
    if (onGun) soldier.UnmanGun();
}

// Also handles a manned gun that can no longer bear on the vehicle. False means the attack has
// just been ended and the caller must skip the rest of the frame.
bool AttackVehicleBehavior::UpdateStance(FiringSoldier& soldier) {
    if (soldier.IsManningGun() || mAttackState == kWalkingToGun || mAttackState == kMounting ||
        mAttackState == kMounted) {
        if (mInitialized && soldier.IsManningGun() && !soldier.CanMannedGunAimAt(mAimPoint)) {
            if (!mCanLeaveGun) {
                soldier.Say(": Cannot remain on Stationary gun and continue to attack, ending AttackVehicle");
                mAttackState = kDone;
                return false;
            }
            soldier.UnmanGun();
            // Without this mark the next choice could pick a gun again and send him back and
            // forth.
            mTriedStationaryGun = true;
            mIdealShootingState = kChoosing;
            mAttackState = kChoosing;
        }
        soldier.SetDesiredStance(0, -0.01f);
        return true;
    }
    // He goes no lower than a crouch for this attack, even if prone was asked for.
    const std::int32_t wanted = soldier.GetSuppressionLevel() < 2 ? std::min(1, mPreferredStance) : 1;
    if (soldier.GetStance() != wanted || soldier.GetDesiredStance() != wanted) {
        soldier.SetDesiredStance(wanted, -0.01f);
        // Beyond positioning the line was tested from the old stance, so it is tested again.
        if (mAttackState > kPositioning) mAttackState = kPositioning;
    }
    return true;
}

// Turns a clear line into the chosen way of shooting, with an aim delay of a second per 50 m, a
// lower bound and up to half a second more.
void AttackVehicleBehavior::EnterIdealShootingState(FiringSoldier& soldier, bool moving, float now) {
    float delay = (mAimPoint - mShooterPosition).Length() / 50.0f;
    if (delay < kMinAimDelay) delay = kMinAimDelay;
    mAimDelay = delay + soldier.Random(0.0f, 0.5f);
    mAimStartTime = now;
    mAttackState = mIdealShootingState;
    // Against a moving vehicle the time already spent counts as aiming: a delay of 2.3 s after 1.5
    // s in state becomes 0.8 s, or kMovingMinAimDelay if that is more.
    if (moving) mAimDelay = std::max(mAimDelay - mTimeInState, kMovingMinAimDelay);
    if (mAttackState == kBursting) {
        // Zero stands for not set. The burst's start and length are fixed on first entry, so
        // coming back between shots does not extend it.
        if (mBurstStartTime == 0.0f) mBurstStartTime = now;
        if (mBurstDuration == 0.0f) mBurstDuration = soldier.Random(10.0f, 15.0f);
    }
}

void AttackVehicleBehavior::AimAndFire(FiringSoldier& soldier, const FiringTarget& vehicle, float now) {
    soldier.LookAt(mAimPoint);
    if (now - mAimStartTime < mAimDelay) return;
    if (soldier.GetAimAngle() >= kFireFacing) return;
    // No shot when the vehicle is almost straight overhead.
    if (AngleBetween(mDirToTarget, KQVector3(0.0f, 0.0f, 1.0f)) < kFireFromUp) return;
    // For anything but a ground vehicle, he holds fire while friends are beneath it.
    if (!vehicle.mGroundVehicle && soldier.IsFriendlyUnder(vehicle.mPosition, kVehicleRadius)) return;
    soldier.FireAtLocation(mAimPoint);
    // On foot each shot leads back through choosing, which keeps the tactic but waits for the item
    // and tests the line again. On a gun the state stays, and he fires on.
    if (!soldier.IsManningGun()) mAttackState = kChoosing;
}

void AttackVehicleBehavior::Finish(FiringSoldier& soldier) {
    // A soldier bound to his gun is not told to change items.
    if (mCanLeaveGun) soldier.RequestItemType(kFirearmHumanAIItemType);
}

void AttackVehicleBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    OnSoldier(ai, completed, addElement, [&](HumanAI&, FiringSoldier& soldier) { Execute(soldier, Now(), FrameTime(), completed); });
}

// Refreshes the aim point, settles the stance, then advances one state. The usual path on foot is
// starting, choosing, positioning and then shooting, with repositioning when the line is blocked;
// a gun adds walking, mounting and mounted before positioning. Pushed behaviours run in front, and
// their end is noticed by this one being at the head again.
void AttackVehicleBehavior::Execute(FiringSoldier& soldier, float now, float dt, bool& completed) {
    completed = false;
    mShooterPosition = soldier.GetShooterPosition();
    // A dead soldier's attack waits for its owner to clear it.
    if (soldier.IsDead()) return;
    if (soldier.IsTeamHoldingFire()) {
        soldier.Say(": Hold Fire ordered, ending AttackVehicle");
        mAttackState = kDone;
    }
    FiringTarget vehicle;
    const bool exists = mVehicleID >= 0 && soldier.LookUp(static_cast<std::uint32_t>(mVehicleID), vehicle);
    if (mInitialized && mAttackState != kDone) {
        if (!exists || vehicle.mDead || vehicle.mDisabled || vehicle.mNeutralized) {
            soldier.Say(": ending AttackVehicle, Vehicle is neutralized");
            mAttackState = kDone;
        } else {
            const KQVector3 previous = mAimPoint;
            // Bullets aim at its weak points; rockets and grenades at the vehicle.
            soldier.ChooseVehicleAimPoint(static_cast<std::uint32_t>(mVehicleID), mShooterPosition, mLOSRadius == 0.0f,
                                          mUseAimPoints, mAimPointIndex, mNextAimPointTime, mAimPoint);
            mDirToTarget = (mAimPoint - mShooterPosition).Normalized();
            // In radians, 22.5 degrees for a ground vehicle and 45 for others. Positioning is
            // resumed only if the aim has fallen this far behind and the line is gone too.
            const float limit = vehicle.mGroundVehicle ? 0.3926991f : 0.7853982f;
            if (vehicle.mMoving && (mAimPoint - previous).LengthSquared() > 1e-6f && soldier.GetAimAngle() > limit &&
                mAttackState > kPositioning && !HasLineOfFire(soldier, mShooterPosition, mAimPoint))
                mAttackState = kPositioning;
            // On a gun or on the way to one, his look is not turned to the vehicle here.
            if (!soldier.IsManningGun() && (mAttackState < kWalkingToGun || mAttackState > kMounted))
                soldier.LookAt(mAimPoint);
        }
    } else if (!mInitialized && mAttackState != kStarting && mAttackState != kDone) {
        mAttackState = kStarting;
    }
    soldier.SetFocusPaused(false);
    if (!UpdateStance(soldier)) return;
    mTimeInState += dt;
    switch (mAttackState) {
        case kStarting:
            soldier.Say(": initializing AttackVehicle");
            if (!exists) {
                mAttackState = kDone;
                soldier.Say(": target Vehicle unavailable!!");
                return;
            }
            mInitialized = true;
            mIdealShootingState = kChoosing;
            mCanSeeAimPos = mAtIdealStart = false;
            mAimPoint = vehicle.mPosition;
            {
                // A vehicle with both kinds of weak point: its gas tank or its engine, by chance.
                bool gasTanks = false, engines = false;
                soldier.GetVehicleWeakPoints(static_cast<std::uint32_t>(mVehicleID), gasTanks, engines);
                // With both kinds present a draw decides; with gas tanks alone the flag is true,
                // and with engines alone it is false.
                mUseAimPoints = gasTanks && engines ? soldier.Random(0.0f, 1.0f) < 0.5f : gasTanks;
            }
            mAttackState = kChoosing;
            break;
        case kChoosing:
            if (mIdealShootingState == kChoosing) {
                ChooseTactic(soldier, vehicle);
                // A gun was taken and has set its own state. Otherwise the state is still
                // choosing, and the next runs wait here for the requested item.
                if (mAttackState != kChoosing) return;
            } else if (soldier.IsRequestedItemReady()) {
                mAttackState = kPositioning;
                float low = 0.0f, high = 0.0f;
                if (soldier.GetItemRanges(low, high)) {
                    mMinRangeSquared = low;
                    mMaxRangeSquared = high;
                }
            }
            break;
        case kFragging:
            if (soldier.IsTopBehavior(kAttackVehicleBehaviorType)) {
                soldier.Say(": initializing, fragging");
                mAttackState = kChoosing;
                // The tactic is chosen afresh after a grenade, since the count and the recent
                // throw have changed what applies.
                mIdealShootingState = kChoosing;
                mTimeInState = 0.0f;
            }
            break;
        case kWalkingToGun:
            if (soldier.IsTopBehavior(kAttackVehicleBehaviorType)) {
                soldier.Say(": i must be there, eh?");
                mAttackState = kMounting;
                mTimeInState = 0.0f;
            }
            break;
        case kMounting:
            if (soldier.IsReadyToMount()) {
                soldier.PressUse();
                mAttackState = kMounted;
            }
            break;
        case kMounted:
            if (soldier.IsManningGun()) mAttackState = kPositioning;
            break;
        case kPositioning:
            soldier.LookAt(mAimPoint);
            if (!soldier.FaceLookDirection() || soldier.IsChangingStance()) break;
            if (HasLineOfFire(soldier, mShooterPosition, mAimPoint)) {
                mCanSeeAimPos = mRepositioned = true;
                EnterIdealShootingState(soldier, vehicle.mMoving, now);
            } else if (!soldier.IsManningGun() && (vehicle.mGroundVehicle || !mRepositioned)) {
                AcquireLOSBehavior* los = AcquireLOSBehavior::Allocate();
                if (los) {
                    // The search gets this attack's ranges, line mode and aim point choice, so
                    // that the place it finds suits the shot that follows.
                    los->SetTargetID(mVehicleID)
                        ->SetLOSRadius(0.2f)
                        ->SetMinRangeSquared(mMinRangeSquared)
                        ->SetMaxRangeSquared(mMaxRangeSquared)
                        ->SetKeepStance(false)
                        ->SetLOSMode(mLOSMode)
                        ->SetAimPointChoice(mUseAimPoints, mAimPointIndex)
                        ->SetIdealStartPosition(mAtIdealStart ? mShooterPosition : mIdealStartPosition);
                    soldier.PushFront(los);
                }
                // Set even if no search could be allocated: this behaviour is then still at the
                // head, and the next run goes straight back to positioning.
                mAttackState = kRepositioning;
                mCanSeeAimPos = false;
            }
            break;
        case kRepositioning:
            if (soldier.IsTopBehavior(kAttackVehicleBehaviorType)) {
                soldier.Say(": i must be there, eh?");
                mAttackState = kPositioning;
                mTimeInState = mNextAimPointTime = 0.0f;
                mRepositioned = true;
                // Within 1 m counts as having reached the ideal start. Later searches then begin
                // from where he stands.
                if ((soldier.GetLocation() - mIdealStartPosition).LengthSquared() < 1.0f) mAtIdealStart = true;
            }
            break;
        case kAimAndFire:
            AimAndFire(soldier, vehicle, now);
            break;
        case kThrowing: {
            soldier.BecomeFormationLeader();
            FragLocationBehavior* frag = FragLocationBehavior::Allocate();
            if (frag) {
                frag->SetTargetLocation(mAimPoint);
                soldier.PushFront(frag);
            }
            // As with the search, a failed allocation does no harm to the flow: the fragging state
            // sees this behaviour at the head and chooses again.
            mAttackState = kFragging;
            break;
        }
        case kBursting:
            // The limit covers the whole series of shots, 10 to 15 s from the first entry,
            // including the returns through choosing.
            if (now - mBurstStartTime > mBurstDuration) {
                soldier.Say(": Burst Fire complete, ending AttackVehicle");
                mAttackState = kDone;
            } else {
                AimAndFire(soldier, vehicle, now);
            }
            break;
        case kDone:
            completed = true;
            Finish(soldier);
            return;
        default:
            KQASSERT_TEXT(false, "false");
            completed = true;
            Finish(soldier);
            return;
    }
    SetLocation(mAimPoint);
}

void AttackVehicleBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mAimPoint);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mVehicleID));
    VokPutVector(out, mIdealStartPosition);
    VokPut<std::uint8_t>(out, mAtIdealStart);
    VokPut<std::uint8_t>(out, mTriedStationaryGun);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mGunID));
    VokPut<std::int32_t>(out, mPreferredStance);
    VokPut<std::uint8_t>(out, mRepositioned);
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mLOSMode));
    VokPutVector(out, mDirToTarget);
    VokPutVector(out, mShooterPosition);
    VokPut<std::uint8_t>(out, mInitialized);
    VokPut<std::uint8_t>(out, mCanSeeAimPos);
    VokPut<std::int32_t>(out, mIdealShootingState);
    VokPut<std::int32_t>(out, mAttackState);
    // ReadFields takes these seven by index, so their order here fixes the meaning of floats[0] to
    // floats[6].
    for (float value : {mMaxRangeSquared, mMinRangeSquared, mAimDelay, mAimStartTime, mBurstDuration, mBurstStartTime,
                        mTimeInState})
        VokPut<float>(out, value);
    VokPut<std::uint8_t>(out, mCanLeaveGun);
    VokPut<float>(out, mNextAimPointTime);
    VokPut<std::uint8_t>(out, mUseAimPoints);
    VokPut<std::int32_t>(out, mAimPointIndex);
}

bool AttackVehicleBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 aim = in.Vector();
    const auto id = in.Get<std::uint32_t>();
    const KQVector3 start = in.Vector();
    const bool atStart = in.Get<bool>();
    const bool triedGun = in.Get<bool>();
    const auto gun = in.Get<std::uint32_t>();
    const auto stance = in.Get<std::int32_t>();
    const bool repositioned = in.Get<bool>();
    const auto losMode = in.Get<std::uint32_t>();
    const KQVector3 dir = in.Vector();
    const KQVector3 shooter = in.Vector();
    const bool initialized = in.Get<bool>();
    const bool sees = in.Get<bool>();
    const auto ideal = in.Get<std::int32_t>();
    const auto state = in.Get<std::int32_t>();
    float floats[7];
    for (float& value : floats) value = in.Get<float>();
    const bool leave = in.Get<bool>();
    const float nextAim = in.Get<float>();
    const bool useAim = in.Get<bool>();
    const auto aimIndex = in.Get<std::int32_t>();
    // The tactic is later copied into the attack state, so only values that make sense there, or
    // the one for not chosen yet, are accepted.
    const bool idealKnown = ideal == kChoosing || ideal == kAimAndFire || ideal == kThrowing || ideal == kBursting;
    if (!in.Ok() || state < kStarting || state > kDone || !idealKnown) return false;
    mAimPoint = aim;
    // A vehicle gone since the save is not refused here; the next run finds no such object and
    // ends the attack.
    mVehicleID = static_cast<std::int32_t>(id);
    mIdealStartPosition = start;
    mAtIdealStart = atStart;
    mTriedStationaryGun = triedGun;
    mGunID = static_cast<std::int32_t>(gun);
    mPreferredStance = stance;
    mRepositioned = repositioned;
    mLOSMode = static_cast<std::int32_t>(losMode);
    mDirToTarget = dir;
    mShooterPosition = shooter;
    mInitialized = initialized;
    mCanSeeAimPos = sees;
    mIdealShootingState = ideal;
    mAttackState = state;
    mMaxRangeSquared = floats[0];
    mMinRangeSquared = floats[1];
    mAimDelay = floats[2];
    mAimStartTime = floats[3];
    mBurstDuration = floats[4];
    mBurstStartTime = floats[5];
    mTimeInState = floats[6];
    mCanLeaveGun = leave;
    mNextAimPointTime = nextAim;
    mUseAimPoints = useAim;
    mAimPointIndex = aimIndex;
    return true;
}

// --- The maker

void FiringBehaviorMaker::Install() { IFiringBehaviors::Set(&gMaker); }

IVehicleEngageThreat* FiringBehaviorMaker::MakeVehicleEngageThreat() { return VehicleEngageThreatBehavior::Allocate(); }

// Null when no behaviour could be allocated, which callers must expect from the makers below too.
// With a null threat the behaviour is still made, but completes on its first run.
Behavior* FiringBehaviorMaker::MakeEngageThreat(VokSimController* threat) {
    EngageThreatBehavior* engage = EngageThreatBehavior::Allocate();
    if (engage) engage->SetThreat(threat);
    return engage;
}

Behavior* FiringBehaviorMaker::MakeSuppress(VokSimController* threat, float endTime) {
    SuppressBehavior* suppress = SuppressBehavior::Allocate();
    if (!suppress) return nullptr;
    // A null threat is allowed: the behaviour then looks for a contact along its default
    // direction.
    suppress->SetThreat(threat);
    suppress->SetEndTime(endTime);
    return suppress;
}

Behavior* FiringBehaviorMaker::MakeAttackVehicle(std::uint32_t vehicleID, const KQVector3& startPosition,
                                                 std::int32_t stance, bool canLeaveGun) {
    AttackVehicleBehavior* attack = AttackVehicleBehavior::Allocate();
    if (!attack) return nullptr;
    attack->SetVehicleID(vehicleID);
    attack->SetIdealStartPosition(startPosition);
    attack->SetPreferredStance(stance);
    attack->SetCanLeaveGun(canLeaveGun);
    return attack;
}
