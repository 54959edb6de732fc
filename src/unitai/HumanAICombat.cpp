/*
 * Two halves meet in the firing mode, mThreat and mTargetLocation. Update weighs the candidate in
 * mNextThreat and either pushes an engage or suppress behaviour or, on the move, lets MovingFire
 * make it the threat and ask for the weapon to be used. GetShotTarget later reads the stored mode
 * and target, rolls against a product of accuracy factors, picks a point on or beside the threat
 * and turns it into a direction. The details of that roll go to gLastShot, which all soldiers
 * share, so FillShotReport has to run before the next shot. After Load, both threats stay null
 * until LinkSaved runs.
 */
#include "unitai/HumanAICombat.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/KQScript.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "unitai/IFiringBehaviors.h"

namespace {

// Stands for "no object" in saved and reported ids; cast to a signed 32-bit value it reads as -1,
// the same as LastShot's default threat.
constexpr std::uint32_t kNoID = 0xFFFFFFFFu;
constexpr float kQuarterPi = 0.78539816f;
// Crossed with a direction to get the horizontal sideways vector along which misses and wild shots
// are spread.
const KQVector3 kUp(0.0f, 0.0f, 1.0f);

// The soldier's bones a shot aims at.
constexpr std::uint32_t kHeadBone = 17;
constexpr std::uint32_t kFirstArmBone = 19;
constexpr std::uint32_t kSecondArmBone = 12;
constexpr std::uint32_t kFirstLegBone = 6;
constexpr std::uint32_t kSecondLegBone = 2;
constexpr std::uint32_t kChestBone = 10;
constexpr std::uint32_t kFootBone = 3;

// The last shot of any soldier, for the shot report only.
struct LastShot {
    float mHitChance = 0.0f;
    bool mHit = false;
    std::int32_t mBodyPart = HumanAICombat::kChest;
    std::int32_t mModeCode = 2;
    std::int32_t mThreatID = -1;
};
LastShot gLastShot;

// Accepts null, so a missing threat can be saved or reported without a check at the call.
std::uint32_t IDOf(const VokSimController* c) { return c ? c->GetGameObjectID() : kNoID; }

// A bone of the soldier in the world: the body's hit-location word of the bone, with no
// offset from it.
KQVector3 BonePoint(const VokSimController& soldier, std::uint32_t bone) {
    std::uint32_t word = 0;
    SimHuman::SetBoneIndex(bone, word);
    SimHuman::PackBoneOffset(KQVector3(0.0f, 0.0f, 0.0f), word);
    return soldier.GetBonePosition(word);
}

// Radians, from 0 to pi. A vector of almost no length gives 0, which passes any arc test, so
// callers that care must rule it out themselves. The cosine is clamped because rounding can push
// it slightly past 1, where acos would give NaN and make each later comparison false.
float AngleBetween(const KQVector3& a, const KQVector3& b) {
    const float la = a.Length(), lb = b.Length();
    if (la < 1e-6f || lb < 1e-6f) return 0.0f;
    float c = a.Dot(b) / (la * lb);
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return std::acos(c);
}

// Linear from (d0, a0) to (d1, a1); an interval of no length answers its far end.
float Between(float d, float d0, float a0, float d1, float a1) {
    // The test is written as a negated "greater than" so that a NaN span also takes the early exit
    // instead of reaching the division. Nothing limits d to the interval: a d outside it
    // extrapolates, so RangeAccuracy picks the right interval first.
    const float span = d1 - d0;
    if (!(std::fabs(span) > 1e-6f)) return a1;
    return a0 + (a1 - a0) * (d - d0) / span;
}

// The report's codes are not the enum's values: fmAimed is 0 but reports 2. The launcher and the
// fixed gun both fall to the default and share code 5, so the report alone can't tell them apart.
std::int32_t ModeCode(std::int32_t mode) {
    switch (mode) {
        case HumanAICombat::fmAimed: return 2;
        case HumanAICombat::fmSuppress: return 3;
        case HumanAICombat::fmMoving: return 4;
        case HumanAICombat::fmLocation: return 7;
        default: return 5;
    }
}

// The simulation's friendly-in-line test at the moving fire's radius.
bool FriendlyInLine(const VokSimController& shooter, const KQVector3& point) {
    // Without a simulation the answer is false, so the caller goes on as if no friendly stood in
    // the way.
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim && sim->FindFriendlyInLine(shooter, point, AIParam(AIParams::aipMovingFireLOSRadius));
}

}  // namespace

// Called by the constructor, so it must set the fields that have no initialiser of their own. The
// owner is kept. Clearing mLinkPending drops ids that Load left waiting, so a LinkSaved after a
// Reset does nothing. A time of 0 means no burst and no hold-fire window.
void HumanAICombat::Reset() {
    mAccuracyScale = 1.0f;
    mThreat = nullptr;
    mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mNextThreat = nullptr;
    mBurstStartTime = 0.0f;
    mLastBurstShotTime = 0.0f;
    mFiringMode = fmAimed;
    mHoldFireEndTime = 0.0f;
    mLinkPending = false;
}

KQRandom& HumanAICombat::Random() const { return mHumanAI ? mHumanAI->Random() : gRandom; }

float HumanAICombat::Now() const { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

void HumanAICombat::StartHoldFire() { mHoldFireEndTime = Now() + kHoldFireWindow; }

// Not const, because the first call after the window ends also clears it. Started at 10 s, the
// window ends at 12 s: a call at exactly 12 still answers true, one at 12.1 sets the end to 0 and
// answers false. This is the soldier's own window, separate from the team's hold-fire order that
// Update checks.
bool HumanAICombat::IsHoldingFire() {
    if (mHoldFireEndTime <= 0.0f) return false;
    if (Now() <= mHoldFireEndTime) return true;
    mHoldFireEndTime = 0.0f;
    return false;
}

// --- The fire decision

bool HumanAICombat::PreferSuppression() {
    // The roll matters only when the weapon can do both; otherwise the one possible kind of fire
    // decides. Burst fire counts for both, so a weapon with burst always gets a roll unless the
    // gun is manned, which always suppresses.
    if (!mHumanAI) return false;
    if (mHumanAI->GetMannedGun()) return true;
    const HumanAIInventory& inventory = mHumanAI->GetHumanAIInventory();
    const bool canSuppress = inventory.CanFireFullAuto() || inventory.CanFireBurst();
    const bool canAim = inventory.CanFireBurst() || inventory.CanFireSingle();
    KQASSERT_TEXT(canSuppress || canAim, "canSuppress || canAim");
    if (!canSuppress || !canAim) return canSuppress;
    const FireTeamAI* team = mHumanAI->GetFireTeam();
    float chance = AIParam(AIParams::aipPreferSuppressionMax);
    // The chance falls with distance: with a threshold of 10, a minimum of 0.2 and a maximum of
    // 0.8, a threat at 25 gives 10 / 25 = 0.4, one at 5 gives 2 and is cut to 0.8, and one at 100
    // gives 0.1 and is raised to 0.2. Under suppress orders, or with no next threat, the maximum
    // stands and distance plays no part.
    if (!(team && team->GetCombatROE() == kCombatROESuppress) && mNextThreat) {
        const float d = (mNextThreat->GetPosition() - mHumanAI->GetLocation()).Length();
        chance = d > 1e-4f ? AIParam(AIParams::aipPreferSuppressionThreshold) / d : chance;
        const float lo = AIParam(AIParams::aipPreferSuppressionMin), hi = AIParam(AIParams::aipPreferSuppressionMax);
        chance = chance < lo ? lo : (chance > hi ? hi : chance);
    }
    return Random().UnitFloat() < chance;
}

// The candidate is stored before any check, so GetNextThreat reflects it even when the soldier may
// not fire. The checks then run from orders to weapon, and each early return simply leaves the
// decision to a later call. Only after all of them pass are the teams alerted and a behaviour
// pushed.
void HumanAICombat::Update(VokSimController* nextThreat) {
    mNextThreat = nextThreat;
    if (!mHumanAI || !mNextThreat) return;
    KQASSERT_TEXT(!mNextThreat->IsOutOfAction(), "!mNextThreat->IsOutOfAction()");
    SimHuman* body = mHumanAI->GetSimHuman();
    FireTeamAI* team = mHumanAI->GetFireTeam();
    if (!body || !team) return;
    if (body->IsNeutral() || team->IsHoldFire() || team->GetCombatROE() == kCombatROEVale) return;
    const bool script = mHumanAI->IsScriptControlled();
    if (script && mHumanAI->GetSuppressionLevel() == 3 && body->GetStance() == 2) return;
    // An assault team of the player's side that is not yet alerted ignores threats beyond its
    // engage range. Once the alert state reaches 2 this limit no longer applies. The squared
    // comparison saves a square root.
    if (!script && team->GetAlertState() < 2 && team->GetCombatROE() == kCombatROEAssault) {
        const float range = AIParam(AIParams::aipGoodGuyEngageRange);
        if ((mNextThreat->GetPosition() - mHumanAI->GetLocation()).LengthSquared() > range * range) return;
    }
    if (mHumanAI->IsInCatchUpMode()) return;
    const Behavior* head = mHumanAI->TopBehavior();
    // Lets through an empty behaviour list, a stationary behaviour, or a moving one that allows
    // shooting. The assertion before MovingFire relies on this.
    if (head && !head->IsStationary() && !head->CanShootWhileMoving()) return;
    HumanAIInventory& inventory = mHumanAI->GetHumanAIInventory();
    if (!mHumanAI->GetMannedGun()) {
        if (!mHumanAI->HasUsableFirearm()) return;
        // Asking for the firearm only starts the change of item, so this call ends here; a later
        // one finds the type already set and goes on to wait for the weapon to be ready. A soldier
        // on a manned gun skips all of this.
        if (inventory.GetDesiredItemType() != kFirearmHumanAIItemType) {
            inventory.SetDesiredItemType(kFirearmHumanAIItemType);
            return;
        }
        if (!inventory.IsWeaponReady()) return;
    }
    // The threat's team is raised to alert state 3 as soon as the soldier commits to fire, before
    // any shot or line-of-fire test. Script-controlled teams are left out, and a state already at
    // 3 or above is never lowered.
    if (const VokAIMgr* mgr = VokAIMgr::Get()) {
        IHumanAI* threatAI = mgr->GetHumanAIByID(mNextThreat->GetGameObjectID());
        FireTeamAI* threatTeam = threatAI ? threatAI->GetFireTeam() : nullptr;
        if (threatTeam && !threatTeam->IsScriptControlled() && threatTeam->GetAlertState() < 3)
            threatTeam->SetAlertState(3, false);
    }
    if (team->GetAlertState() < 3) team->SetAlertState(3, false);
    if (head && !head->IsStationary()) {
        KQASSERT_TEXT(head->CanShootWhileMoving(), "mHumanAI->TopBehavior()->CanShootWhileMoving()");
        MovingFire();
        return;
    }
    if (mHumanAI->IsChangingStance()) return;
    IFiringBehaviors* makers = IFiringBehaviors::Get();
    if (!makers) return;
    // Aimed fire is pushed without a line-of-fire test here, while suppression needs a clear line
    // first. When that line is blocked nothing is pushed, and the choice is rolled again on a
    // later call.
    if (!PreferSuppression()) {
        if (Behavior* engage = makers->MakeEngageThreat(mNextThreat)) mHumanAI->PushFront(engage);
        return;
    }
    if (mHumanAI->IsLineOfFireClear(mNextThreat->GetPosition())) {
        // The last argument is a point on the game clock, not a length of time: at 100 s the
        // suppression is given an end between 102 and 104 s.
        if (Behavior* suppress = makers->MakeSuppress(mNextThreat, Now() + Random().FloatRange(2.0f, 4.0f)))
            mHumanAI->PushFront(suppress);
    }
}

// Expects Update's checks to have passed: owner, body and mNextThreat are used without a null
// test. One call handles one step of a burst, and the two burst times carry the state between
// calls.
void HumanAICombat::MovingFire() {
    mHumanAI->GetHumanAIInventory().SetPreferFastestFire(true);
    mHumanAI->SetFocusPaused(false);
    const float now = Now();
    bool inBurst = false;
    // A burst runs for its duration from the first shot, but the cooldown counts from the last
    // one. With a duration of 1 s and a cooldown of 2 s, a burst begun at 10 with its last shot at
    // 10.9 blocks fire until 12.9; at 13 both times are cleared and the same call may open a new
    // burst.
    if (mBurstStartTime > 0.001f) {
        if (now - mBurstStartTime > AIParam(AIParams::aipMovingFireDuration)) {
            if (now - mLastBurstShotTime <= AIParam(AIParams::aipMovingFireCooldown)) return;
            mBurstStartTime = mLastBurstShotTime = 0.0f;
        } else {
            inBurst = true;
        }
    }
    const SimHuman* body = mHumanAI->GetSimHuman();
    const KQVector3 target = mNextThreat->GetPosition();
    const KQVector3 dir = (target - body->GetViewPosition()).Normalized();
    // A soldier whose moving behaviour holds him in place (at his formation slot) turns to
    // his threat; on the move the behaviour's own look comes after this and holds.
    if (!body->GetCurrentState().IsMoving()) mHumanAI->LookAtPoint(target, true);
    const float arc = AIParam(AIParams::aipMovingFireArc);
    // Both where the soldier faces and where he wants to look must lie within the arc, so he
    // doesn't fire while turning away. The friendly test reaches past the target by the extent,
    // which also catches a friend standing just behind it.
    const bool mayFire = AngleBetween(mHumanAI->GetFacingDirection(), dir) < arc &&
                         AngleBetween(mHumanAI->GetDesiredLook(), dir) < arc &&
                         !FriendlyInLine(*body, target + dir * AIParam(AIParams::aipLOSFriendlyCheckExtent));
    if (mayFire) {
        if (!inBurst) {
            // Tested only when a burst opens; later shots of the same burst rely on the arc and
            // friendly tests alone.
            if (!mHumanAI->IsLineOfFireClear(target)) return;
            mBurstStartTime = now;
            humanai_text::Line("", mHumanAI->GetControllerID(), "Beginning moving fire burst");
        }
        mLastBurstShotTime = now;
        // Mode and threat must be in place before the item is used, since GetShotTarget aims the
        // round by them.
        SetMovingFireThreat(mNextThreat);
        mHumanAI->RequestUseItem();
        return;
    }
    if (inBurst) {
        // Backdating the start makes the burst count as run out once the clock moves on, so the
        // normal cooldown from the last shot applies instead of the burst resuming when the target
        // comes back into the arc.
        mBurstStartTime = now - AIParam(AIParams::aipMovingFireDuration);
        humanai_text::Line("", mHumanAI->GetControllerID(), "Moving fire burst aborted");
    }
}

VokSimController* HumanAICombat::FindVehicleTarget(bool pushBehavior) {
    if (!mHumanAI || mHumanAI->IsScriptControlled()) return nullptr;
    ISimGun* gun = mHumanAI->GetMannedGun();
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (!gun || !mgr) return nullptr;
    VokSimController* vehicle = nullptr;
    if (gun->IsAttached()) vehicle = mgr->FindNearestEnemyVehicle(mHumanAI, true);
    if (!vehicle) vehicle = mgr->FindNearestEnemyVehicle(mHumanAI, false);
    // The vehicle is returned whether or not a behaviour could be made, so a non-null answer does
    // not prove that an attack was pushed.
    if (vehicle && pushBehavior) {
        IFiringBehaviors* makers = IFiringBehaviors::Get();
        const SimHuman* body = mHumanAI->GetSimHuman();
        if (Behavior* attack = makers && body ? makers->MakeAttackVehicle(vehicle->GetGameObjectID(), body->GetWorldPosition(),
                                                                         body->GetStance(), false)
                                              : nullptr)
            mHumanAI->PushFront(attack);
    }
    return vehicle;
}

// --- The shot

float HumanAICombat::RangeAccuracy(const GunFile& gun, float d) {
    const float ranges[3] = {gun.GetRangeMaxDistance(GunFile::kShortRange), gun.GetRangeMaxDistance(GunFile::kMediumRange),
                             gun.GetRangeMaxDistance(GunFile::kLongRange)};
    const float accuracies[3] = {gun.GetAccuracyAtRange(GunFile::kShortRange), gun.GetAccuracyAtRange(GunFile::kMediumRange),
                                 gun.GetAccuracyAtRange(GunFile::kLongRange)};
    return RangeAccuracy(ranges, accuracies, d);
}

// The limits must rise strictly from point blank to long range, as each pair bounds one straight
// segment of the curve. With ranges 50, 100 and 200 and accuracies 0.8, 0.6 and 0.3, a distance of
// 75 lies halfway along the second segment and gives 0.7. The comparisons are strict, so exactly
// 200 already counts as out of range.
float HumanAICombat::RangeAccuracy(const float (&ranges)[3], const float (&accuracies)[3], float d) {
    const float pointBlank = AIParam(AIParams::aipPointBlankRange);
    const float pointBlankAccuracy = AIParam(AIParams::aipPointBlankAccuracy);
    KQASSERT_TEXT(pointBlank < ranges[0], "pointBlank < shortRange");
    KQASSERT_TEXT(ranges[0] < ranges[1], "shortRange < mediumRange");
    KQASSERT_TEXT(ranges[1] < ranges[2], "mediumRange < longRange");
    if (d < pointBlank) return pointBlankAccuracy;
    if (d < ranges[0]) return Between(d, pointBlank, pointBlankAccuracy, ranges[0], accuracies[0]);
    if (d < ranges[1]) return Between(d, ranges[0], accuracies[0], ranges[1], accuracies[1]);
    if (d < ranges[2]) return Between(d, ranges[1], accuracies[1], ranges[2], accuracies[2]);
    return AIParam(AIParams::aipOutOfRangeAccuracy);
}

// A plain product with no clamp: range accuracy 0.8, burst 0.5 and stance 0.9 give 0.36 if the
// rest are 1. A result above 1 acts like 1, because RollHit only compares it with a random number.
// Suppression lowers the chance of script-controlled soldiers only.
float HumanAICombat::HitChance(const HumanAIShotFactors& f) {
    float p = f.mRangeAccuracy;
    if (f.mRateOfFire == HumanAIShotFactors::kFullAuto) p *= AIParam(AIParams::aipAccuracyFullAuto);
    else if (f.mRateOfFire == HumanAIShotFactors::kBurst) p *= AIParam(AIParams::aipAccuracyBurst);
    if (f.mScriptControlled) {
        if (f.mSuppressionLevel == 1) p *= AIParam(AIParams::aipAccuracySuppressedSomewhat);
        else if (f.mSuppressionLevel == 2) p *= AIParam(AIParams::aipAccuracySuppressedPretty);
        else if (f.mSuppressionLevel == 3) p *= AIParam(AIParams::aipAccuracySuppressedDefinitely);
    }
    // Still, shuffling, walking, running by upright, crouched and prone, in the table's order.
    if (f.mStance >= 0 && f.mStance <= 3 && f.mMotion >= 0 && f.mMotion <= 3) {
        // The parameters form rows of three, one row for each motion, so their order in AIParams
        // must not change. Stances 1 and 3 share the crouched column. Walking (2) while prone (2)
        // gives 3 * 2 + 2, the eighth entry after still upright.
        const std::uint32_t column = f.mStance == 2 ? 2u : (f.mStance == 0 ? 0u : 1u);
        p *= AIParam(AIParams::aipAccuracyStillUpright + 3u * static_cast<std::uint32_t>(f.mMotion) + column);
    } else {
        KQASSERT_TEXT(false, "false");
    }
    if (f.mTargetStance == 1 || f.mTargetStance == 3) p *= AIParam(AIParams::aipAccuracyTargetCrouch);
    else if (f.mTargetStance == 2) p *= AIParam(AIParams::aipAccuracyTargetProne);
    if (f.mDifficultyApplies) {
        if (f.mHard) p *= AIParam(f.mScriptControlled ? AIParams::aipAccuracyHardEnemy : AIParams::aipAccuracyHardKorrins);
        else p *= AIParam(f.mScriptControlled ? AIParams::aipAccuracyNormalEnemy : AIParams::aipAccuracyNormalKorrins);
    }
    p *= f.mAccuracyScale;
    if (f.mTargetProtected) p *= AIParam(AIParams::aipAccuracyTargetProtected);
    return p;
}

// Needs a non-null mThreat, which GetShotTarget makes sure of. Missing data falls back to the
// defaults of HumanAIShotFactors or, without gun data, to the out-of-range accuracy, so a roll is
// still made.
bool HumanAICombat::RollHit(const GunFile* gun) {
    const SimHuman* body = mHumanAI ? mHumanAI->GetSimHuman() : nullptr;
    HumanAIShotFactors f;
    const float d = (mThreat->GetPosition() - (mHumanAI ? mHumanAI->GetLocation() : KQVector3())).Length();
    f.mRangeAccuracy = gun ? RangeAccuracy(*gun, d) : AIParam(AIParams::aipOutOfRangeAccuracy);
    KQASSERT_TEXT(f.mRangeAccuracy > 0.00001f, "accuracy > 0.00001f");
    const IInventoryItem* item = body ? dynamic_cast<const IInventoryItem*>(body->GetSelectedItem()) : nullptr;
    const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr;
    const SelectiveOption* option = firearm ? firearm->GetSelectiveOption() : nullptr;
    // A manned gun counts as full auto whatever item the soldier has selected. Otherwise the
    // selected firearm's option decides, and without one the rate stays single.
    if (const ISimGun* manned = mHumanAI ? mHumanAI->GetMannedGun() : nullptr) {
        (void)manned;
        f.mRateOfFire = HumanAIShotFactors::kFullAuto;
    } else if (option) {
        f.mRateOfFire = option->mIsFullAuto ? HumanAIShotFactors::kFullAuto
                                            : (option->mRoundsPerPull > 1 ? HumanAIShotFactors::kBurst : HumanAIShotFactors::kSingle);
    }
    f.mScriptControlled = mHumanAI && mHumanAI->IsScriptControlled();
    f.mSuppressionLevel = mHumanAI ? mHumanAI->GetSuppressionLevel() : 0;
    if (body) {
        const SimHumanState& state = body->GetCurrentState();
        if (state.IsMoving()) {
            f.mMotion = state.IsMovingFast() ? HumanAIShotFactors::kRunning
                                             : (state.IsMovingSlow() ? HumanAIShotFactors::kShuffling : HumanAIShotFactors::kWalking);
            // These messages only report a mode that doesn't fit the movement; the roll goes on
            // with the motion factor already set.
            if (mFiringMode == fmAimed) mHumanAI->Say(": Moving during an aimed shot!");
            else if (mFiringMode == fmSuppress) mHumanAI->Say(": Moving during suppression!");
            else if (mFiringMode == fmFixed) mHumanAI->Say(": Moving during fixed gun firing!");
        }
        f.mStance = body->GetStance();
    }
    // A threat that is not a soldier keeps target stance 0, which brings no multiplier.
    if (const auto* target = dynamic_cast<const SimHuman*>(mThreat)) f.mTargetStance = target->GetStance();
    const IVokStateMgr* states = IVokStateMgr::Get();
    const std::uint8_t mode = states ? IVokStateMgr::GetGameStateMode(states->GetGameState()) : 0;
    const VokRulesMgr* rules = IVokRulesMgr::InstalledAs<VokRulesMgr>();
    f.mDifficultyApplies = mode == kGameStateMode_SinglePlayer;
    f.mHard = rules && rules->GetDifficultyLevel() == kDifficultyHard;
    f.mAccuracyScale = mAccuracyScale;
    if (const VokAIMgr* mgr = VokAIMgr::Get()) {
        HumanAI* threatAI = HumanAI::Of(mgr->GetHumanAIByID(mThreat->GetGameObjectID()));
        f.mTargetProtected = threatAI && threatAI->HasEscortOrMedic();
    }
    const float p = HitChance(f);
    gLastShot.mHitChance = p;
    return Random().UnitFloat() < p;
}

// Arm and leg chances are each split over two limbs, and dividing by the total means the
// parameters need not add up to 1. With head 0.1, arms 0.2, legs 0.2 and chest 0.5, the running
// sums are 0.1, 0.2, 0.3, 0.4 and 0.5: r = 0.25 picks the second arm, and any r from 0.5 up falls
// through to the chest.
std::int32_t HumanAICombat::ChooseHitPart(bool scriptControlled, float r) {
    const float head = AIParam(scriptControlled ? AIParams::aipAiShootsHeadChance : AIParams::aipKorrinShootsHeadChance);
    const float arm = AIParam(scriptControlled ? AIParams::aipAiShootsArmsChance : AIParams::aipKorrinShootsArmsChance) / 2.0f;
    const float leg = AIParam(scriptControlled ? AIParams::aipAiShootsLegsChance : AIParams::aipKorrinShootsLegsChance) / 2.0f;
    const float chest = AIParam(scriptControlled ? AIParams::aipAiShootsChestChance : AIParams::aipKorrinShootsChestChance);
    const float total = head + 2.0f * arm + 2.0f * leg + chest;
    if (!(total > 0.0f)) return kChest;
    const float weights[5] = {head, arm, arm, leg, leg};
    const std::int32_t parts[5] = {kHead, kFirstArm, kSecondArm, kFirstLeg, kSecondLeg};
    float cumulative = 0.0f;
    for (std::uint32_t i = 0; i < 5; ++i) {
        cumulative += weights[i];
        if (r < cumulative / total) return parts[i];
    }
    return kChest;
}

KQVector3 HumanAICombat::ChooseHitPoint() {
    // Rolled before the threat's kind is known, so a target that is not a soldier uses up a random
    // number and gets a body part in the report too, though its position is what is aimed at.
    const std::int32_t part = ChooseHitPart(mHumanAI && mHumanAI->IsScriptControlled(), Random().UnitFloat());
    gLastShot.mBodyPart = part;
    if (!mThreat->IsSimHuman()) return mThreat->GetPosition();
    switch (part) {
        case kHead: return BonePoint(*mThreat, kHeadBone);
        case kFirstArm: return BonePoint(*mThreat, kFirstArmBone);
        case kSecondArm: return BonePoint(*mThreat, kSecondArmBone);
        case kFirstLeg: return BonePoint(*mThreat, kFirstLegBone);
        case kSecondLeg: return BonePoint(*mThreat, kSecondLegBone);
        // The chest: the body point others aim at.
        default: return BonePoint(*mThreat, kChestBone);
    }
}

KQVector3 HumanAICombat::ChooseMissPoint() const {
    const bool human = mThreat->IsSimHuman();
    KQVector3 point;
    // A miss first goes 0.3 to 0.5 above the head or below the foot, then up to 0.7 to either
    // side, so that it passes near the threat rather than through the body.
    if (Random().UnitFloat() < AIParam(AIParams::aipMissHighChance)) {
        point = human ? BonePoint(*mThreat, kHeadBone) : mThreat->GetPosition();
        point.z += Random().FloatRange(0.3f, 0.5f);
    } else {
        point = human ? BonePoint(*mThreat, kFootBone) : mThreat->GetPosition();
        point.z -= Random().FloatRange(0.3f, 0.5f);
    }
    const KQVector3 from = mHumanAI ? mHumanAI->GetLocation() : KQVector3(0.0f, 0.0f, 0.0f);
    KQVector3 toThreat = mThreat->GetPosition() - from;
    if (toThreat.LengthSquared() > 1e-8f) toThreat.Normalize();
    // For a threat straight along x the cross product points along y, giving the full sideways
    // spread. On a steep line the cross product is shorter and the spread shrinks with it.
    return point + kUp.Cross(toThreat) * Random().FloatRange(-0.7f, 0.7f);
}

// Used when there is no threat or the aim lies too far off the facing. The point is 50 ahead,
// moved by up to 2 in height and 3 sideways, which for a level facing keeps the shot within about
// 4 degrees of it. The shared record is overwritten as a miss with chance 0, so a hit rolled
// earlier is no longer reported as one.
KQVector3 HumanAICombat::WildShot(const KQVector3& muzzle, const KQVector3& facing) const {
    gLastShot.mHitChance = 0.0f;
    gLastShot.mHit = false;
    KQVector3 point = muzzle + facing * 50.0f;
    point.z += Random().FloatRange(-2.0f, 2.0f);
    point = point + kUp.Cross(facing) * Random().FloatRange(-3.0f, 3.0f);
    KQVector3 out = point - muzzle;
    if (out.LengthSquared() < 1e-8f) return facing;
    return out.Normalized();
}

float HumanAICombat::AllowedShotAngle(float d) {
    // The limit is 45 degrees from 10 m outwards and widens closer in, without a jump at 10. At 4
    // m it is (6 * 0.35 + 1) * 45 = 139.5 degrees; below about 1.4 m it exceeds 180, so no angle
    // is refused.
    return d < 10.0f ? ((10.0f - d) * 0.35f + 1.0f) * kQuarterPi : kQuarterPi;
}

bool HumanAICombat::GetShotTarget(const KQVector3& muzzle, const KQVector3& facing, KQVector3& out) {
    gLastShot.mThreatID = static_cast<std::int32_t>(IDOf(mThreat));
    // Launcher and location fire aim at a stored point, so they return before any threat, weapon
    // or roll is looked at and always count as meant to hit.
    if (mFiringMode == fmLauncher) {
        gLastShot.mModeCode = ModeCode(fmLauncher);
        out = mHumanAI ? mHumanAI->AimLauncher(mTargetLocation) : facing;
        gLastShot.mHit = true;
        return true;
    }
    if (mFiringMode == fmLocation) {
        gLastShot.mModeCode = ModeCode(fmLocation);
        KQVector3 d = mTargetLocation - muzzle;
        out = d.LengthSquared() > 1e-8f ? d.Normalized() : facing;
        gLastShot.mHit = true;
        return true;
    }
    const GunFile* gun = nullptr;
    IVokDataMgr* data = IVokDataMgr::Get();
    if (mHumanAI && mHumanAI->GetMannedGun()) {
        // Replaces the mode the firing behaviour set, and stays in place until a setter or Reset
        // changes it.
        mFiringMode = fmFixed;
        gun = mHumanAI->GetSimHuman() ? mHumanAI->GetSimHuman()->GetMannedGunValue() : nullptr;
    } else if (const SimHuman* body = mHumanAI ? mHumanAI->GetSimHuman() : nullptr) {
        const auto* item = dynamic_cast<const IInventoryItem*>(body->GetSelectedItem());
        KQASSERT_TEXT(!item || item->IsFirearm(), "item->IsFirearm()");
        if (item && item->IsFirearm() && data) gun = data->GetGun(item->GetDataIndex());
    }
    gLastShot.mModeCode = ModeCode(mFiringMode);
    if (!mThreat) {
        out = WildShot(muzzle, facing);
        return false;
    }
    bool hit = RollHit(gun);
    gLastShot.mHit = hit;
    const KQVector3 aim = hit ? ChooseHitPoint() : ChooseMissPoint();
    // An aim point at the muzzle itself has no direction, so the facing stands in before the
    // vector is normalised.
    out = aim - muzzle;
    if (out.LengthSquared() < 1e-8f) {
        KQASSERT_TEXT(false, "false");
        out = facing;
    }
    out.Normalize();
    const float d = (aim - muzzle).Length();
    // Three outcomes follow. Past the allowed angle the shot goes wild, even if a hit was rolled.
    // Up to 45 degrees the chosen direction is kept. In between, which is possible only under 10
    // m, a miss goes wild and a hit is aimed at the threat's position instead of the body part: at
    // 4 m, 60 degrees off is redirected and 150 goes wild.
    const float allowed = AllowedShotAngle(d);
    const float angle = AngleBetween(facing, out);
    if (angle > allowed) {
        if (hit && mHumanAI) mHumanAI->Say(": Hit converted to auto-miss due to facing angle");
        out = WildShot(muzzle, facing);
        return false;
    }
    if (angle > kQuarterPi) {
        if (!hit) {
            out = WildShot(muzzle, facing);
            return false;
        }
        if (mHumanAI) mHumanAI->Say(": Hit redirected to AimAtLocation due to facing angle");
        const KQVector3 to = mThreat->GetPosition() - muzzle;
        out = to.LengthSquared() > 1e-8f ? to.Normalized() : facing;
    }
    return hit;
}

void HumanAICombat::FillShotReport(HumanAIShotReport& report) const {
    report.mModeCode = gLastShot.mModeCode;
    report.mThreatID = gLastShot.mThreatID;
    report.mBodyPart = gLastShot.mBodyPart;
    report.mHitChance = gLastShot.mHitChance;
    report.mHit = gLastShot.mHit;
}

// --- Stream form

void HumanAICombat::Save(std::ostream& out) const {
    // Load reads the fields in this same order and with these types, so the two must change
    // together.
    VokPut<float>(out, mAccuracyScale);
    // Between Load and LinkSaved the pointers are null, so the ids as read are written back;
    // otherwise a save made in that gap would lose both threats.
    VokPut<std::uint32_t>(out, mLinkPending ? mSavedThreatID : IDOf(mThreat));
    VokPutVector(out, mTargetLocation);
    VokPut<std::uint32_t>(out, mLinkPending ? mSavedNextThreatID : IDOf(mNextThreat));
    VokPut<float>(out, mBurstStartTime);
    VokPut<float>(out, mLastBurstShotTime);
    VokPut<std::int32_t>(out, mFiringMode);
    VokPut<float>(out, mHoldFireEndTime);
}

bool HumanAICombat::Load(VokStreamReader& in) {
    const float scale = in.Get<float>();
    const auto threat = in.Get<std::uint32_t>();
    const KQVector3 target = in.Vector();
    const auto next = in.Get<std::uint32_t>();
    const float burst = in.Get<float>();
    const float lastShot = in.Get<float>();
    const auto mode = in.Get<std::int32_t>();
    const float hold = in.Get<float>();
    // Everything is read into locals first, so a stream that fails part way leaves the object as
    // it was.
    if (!in.Ok()) return false;
    mAccuracyScale = scale;
    mThreat = nullptr;
    mNextThreat = nullptr;
    mSavedThreatID = threat;
    mSavedNextThreatID = next;
    mLinkPending = true;
    mTargetLocation = target;
    mBurstStartTime = burst;
    mLastBurstShotTime = lastShot;
    // A mode from elsewhere is taken as aimed fire.
    mFiringMode = mode >= fmAimed && mode <= fmFixed ? mode : fmAimed;
    mHoldFireEndTime = hold;
    return true;
}

void HumanAICombat::LinkSaved() {
    if (!mLinkPending) return;
    // Cleared first, so the ids are resolved once and a second call leaves threats set since then
    // alone. It has to run when the loaded soldiers can already be looked up, as an id not found
    // then is not tried again.
    mLinkPending = false;
    mThreat = mSavedThreatID != kNoID ? sim_lookup::GetSimHuman(mSavedThreatID) : nullptr;
    mNextThreat = mSavedNextThreatID != kNoID ? sim_lookup::GetSimHuman(mSavedNextThreatID) : nullptr;
}
