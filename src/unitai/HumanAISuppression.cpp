// The soldier AI's reactions to being shot at (suppression and its levels), its threat-status
// report to the debugging tool, and the weapon and line-of-fire questions of its fighting.
#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQLine3.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/druvo/DruvoAccess.h"
#include "state/VokConstants.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIText.h"
#include "unitai/IProbeReport.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/scene/SimScene.h"

namespace {

constexpr std::uint32_t kDruvoType_Suppression = 8;
constexpr std::uint32_t kDruvoType_ThreatStatus = 14;
// The collision set the line-of-fire rays test against.
constexpr std::uint32_t kLineOfFireMask = 1;
// Ray kinds the debugging tool counts: along a direction, then the line of fire's straight,
// left and right.
constexpr std::uint32_t kRayAlong = 0;
constexpr std::uint32_t kRayStraight = 1;
// The collision set a look along a direction tests against.
constexpr std::uint32_t kLOSAlongMask = 2;
// A stun counts this long.
constexpr float kStunSeconds = 10.0f;
// HasUsableFirearm passes over guns with this motion type, while AimLauncher aims them in an arc.
constexpr std::int32_t kGrenadeLauncherMotion = 3;

// Without a clock the frame counts as zero seconds, so suppression does not bleed off.
float FrameTime() { return KQClockMgr::Get() ? KQClockMgr::GameFrameTime() : 0.0f; }

// Turns v in the horizontal plane and keeps its height and length; a positive angle turns x
// towards y, so (1, 0, z) turned by a quarter circle becomes (0, 1, z).
KQVector3 RotateAboutUp(const KQVector3& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return KQVector3(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

}  // namespace

void HumanAI::Say(const char* text) const { humanai_text::Line(GetName().CStr(), mControllerID, text); }

// --- Suppression

namespace {

// Gunfire the soldier has got used to counts for less: ten times while fresh, down to
// plain from the fifth event of a busy spell on.
float InuringFactor(std::uint32_t events, float lastEvent, float now) {
    // After a pause longer than the cooldown the event counts as the first again, whatever number
    // was passed in.
    const std::uint32_t n = now - lastEvent > AIParam(AIParams::aipInuredToGunfireCooldown) ? 0u : events;
    // Zero earlier events give 10, two give 6.4, four give 2.8, and five or more give 1. The test
    // on n also keeps the unsigned 5 - n from wrapping.
    return n < 5 ? static_cast<float>(5 - n) * 9.0f / 5.0f + 1.0f : 1.0f;
}

}  // namespace

void HumanAI::OnUnderFire() {
    // A soldier counts as unprepared unless he has a body at alert level 3 that is not neutral;
    // the extra factor then scales the amount.
    const bool unprepared = !mBody || mBody->GetAlertLevel() != 3 || mBody->IsNeutral();
    float amount = AIParam(AIParams::aipSuppressionUnderFire);
    if (unprepared) amount *= AIParam(AIParams::aipSuppressionGunshotUnprepared);
    const float now = Now();
    // The factor must be taken before the count and time are updated below; afterwards the pause
    // since the last event would be zero and the cooldown could never show.
    amount *= InuringFactor(mSuppressionEvents, mLastSuppressionEvent, now);
    mSuppression = std::fmin(1.0f, mSuppression + amount);
    ++mSuppressionEvents;
    mLastSuppressionEvent = now;
}

// Works like OnUnderFire but without the inuring factor, and it leaves the event count and time
// alone, so indirect fire does not get him used to gunfire.
void HumanAI::OnIndirectFire() {
    const bool unprepared = !mBody || mBody->GetAlertLevel() != 3 || mBody->IsNeutral();
    float amount = AIParam(AIParams::aipSuppressionIndirectFire);
    if (unprepared) amount *= AIParam(AIParams::aipSuppressionGunshotUnprepared);
    mSuppression = std::fmin(1.0f, mSuppression + amount);
}

void HumanAI::OnHit(bool byTeammate) {
    mSuppression = std::fmin(1.0f, mSuppression + AIParam(AIParams::aipSuppressionHit));
    if (mFireTeamAI) mFireTeamAI->OnMemberDown(this, false, false);
    // Only a hit from outside his team makes a soldier in cover choose his peek again.
    if (!byTeammate && mUsingCover) mRechoosePeek = true;
}

void HumanAI::OnKilled(bool byTeammate, std::int32_t killerID) {
    // The team hears of the loss before the teammate test, so a death by friendly fire still
    // reaches it; only the report of the killer through OnShotAt is held back.
    if (mFireTeamAI) mFireTeamAI->OnMemberDown(this, false, true);
    if (byTeammate) return;
    Say(": comrades!  i've been slain!");
    if (mFireTeamAI) mFireTeamAI->OnShotAt(this, killerID, true);
}

void HumanAI::OnKilledHuman(const VokSimController* victim) {
    if (mFireTeamAI) mFireTeamAI->OnMemberKilledHuman(this, victim);
}

void HumanAI::OnDestroyedVehicle(const VokSimController* vehicle) {
    if (mFireTeamAI) mFireTeamAI->OnMemberDestroyedVehicle(this, vehicle);
}

// The amount grows with count, so two deaths in one call weigh twice as much as one. Gunfire he is
// used to softens this too, but the deaths themselves do not advance the event count.
void HumanAI::OnFriendDeath(std::int32_t count) {
    const bool unprepared = !mBody || mBody->GetAlertLevel() != 3 || mBody->IsNeutral();
    float amount = AIParam(AIParams::aipSuppressionFriendDeath) * static_cast<float>(count);
    if (unprepared) amount *= AIParam(AIParams::aipSuppressionFriendDeathUnprepared);
    amount *= InuringFactor(mSuppressionEvents, mLastSuppressionEvent, Now());
    mSuppression = std::fmin(1.0f, mSuppression + amount);
}

void HumanAI::OnAllClear() {
    const float value = mSuppression + AIParam(AIParams::aipSuppressionAllClear);
    // Clamped at both ends, because the parameter is added as it stands and a negative one could
    // take the value below zero.
    mSuppression = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void HumanAI::OnArmorNoRockets() {
    // A soldier with a loaded launcher can fight armour.
    bool canFightArmour = false;
    if (mSimHuman) {
        for (std::int32_t slot = 0; slot < 6 && !canFightArmour; ++slot) {
            const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetItem(slot));
            const IFirearm* gun = item ? item->GetFirearmConst() : nullptr;
            // The search ends at the first AT4 with rounds left; an empty one does not spare him
            // the added suppression.
            canFightArmour = gun && gun->IsAT4() && gun->TotalRounds() > 0;
        }
    }
    if (!canFightArmour) mSuppression = std::fmin(1.0f, mSuppression + AIParam(AIParams::aipSuppressionArmorNoRockets));
}

void HumanAI::UpdateSuppression() {
    const float bleed = AIParam(AIParams::aipSuppressionBleedOffTime);
    // The bleed time is roughly the seconds a full value of 1 takes to drain: at 20 seconds, a
    // frame of 0.05 takes off 0.0025, varied by up to a quarter either way. Zero or less turns the
    // drain off and avoids the division.
    if (bleed > 0.0f) mSuppression -= FrameTime() * Random().FloatRange(0.75f, 1.25f) / bleed;
    mSuppression = mSuppression < 0.0f ? 0.0f : (mSuppression > 1.0f ? 1.0f : mSuppression);
    // The limits are tested from lowest to highest, so they must rise in that order. Level 3 is
    // what remains above the last limit, and a team ordered to advance at all costs holds its
    // soldiers at 2.
    std::int32_t level = 3;
    if (mSuppression < AIParam(AIParams::aipSuppressedSomewhat)) level = 0;
    else if (mSuppression < AIParam(AIParams::aipSuppressedPretty)) level = 1;
    else if (mSuppression < AIParam(AIParams::aipSuppressedDefinitely) ||
             (mFireTeamAI && mFireTeamAI->GetMovementROE() == kMovementROEAdvanceAtAllCosts))
        level = 2;
    if (level == mSuppressionLevel) return;
    // The level is stored whether or not the tool listens, so a tool that connects later hears
    // nothing until the next change.
    mSuppressionLevel = level;
    if (!DruvoAccess::IsListening()) return;
    DruvoRecord record(kDruvoType_Suppression, static_cast<std::int32_t>(mControllerID));
    record.PutS32(12, 0);
    record.PutS32(16, level);
    DruvoAccess::Get().SendNotification(record);
}

void HumanAI::SetFormationSlot(std::uint32_t slot) {
    constexpr std::uint32_t kLastAISlot = 5;
    // Slots above 5 are kept only for a team of players. For other teams, or with no team, slot 7
    // raises the assert and becomes 5.
    if (slot > kLastAISlot && !(mFireTeamAI && mFireTeamAI->PlayersOnly())) {
        KQASSERT_TEXT(false, "mFireTeamAI->PlayersOnly()");
        slot = kLastAISlot;
    }
    mFormationSlot = slot;
}

bool HumanAI::GetRecentEngagedThreat(std::uint32_t& id) const {
    // On false the caller's id is left unwritten, so the return value must be checked first.
    if (mEngagedThreatID == kNoID || Now() - mEngagedThreatTime > AIParam(AIParams::aipEngagedThreatDetectionDecay)) return false;
    id = mEngagedThreatID;
    return true;
}

// --- Threat status

void HumanAI::UpdateThreatStatus() {
    // Without a team, or while he takes no orders, both the stored status and his combat state
    // stay as they were.
    if (!mFireTeamAI || !AcceptingOrders()) return;
    std::int32_t ids[6];
    std::int32_t levels[6];
    for (std::uint32_t i = 0; i < 6; ++i) {
        const HumanAIThreat* threat = mAwareness.GetThreat(i);
        ids[i] = threat ? static_cast<std::int32_t>(threat->mThreat->GetGameObjectID()) : -1;
        // Only the low three bits of the state are reported; an empty slot is stored as id -1 with
        // level 0, so losing a threat also counts as a change.
        levels[i] = threat ? static_cast<std::int32_t>(threat->mAwareness->GetState() & 7u) : 0;
    }
    const std::int32_t current = ids[0];
    bool changed = current != mThreatStatusThreat;
    for (std::uint32_t i = 0; i < 6; ++i) changed = changed || ids[i] != mThreatStatusIDs[i] || levels[i] != mThreatStatusLevels[i];
    if (changed) {
        for (std::uint32_t i = 0; i < 6; ++i) {
            mThreatStatusIDs[i] = ids[i];
            mThreatStatusLevels[i] = levels[i];
        }
        mThreatStatusThreat = current;
        if (DruvoAccess::IsListening()) {
            DruvoRecord record(kDruvoType_ThreatStatus, static_cast<std::int32_t>(mControllerID));
            for (std::uint32_t i = 0; i < 6; ++i) {
                // Six ids fill offsets 12 to 32 and six levels 36 to 56, which leaves 60 for the
                // current threat; a change in the number of slots would shift all of these.
                record.PutS32(12 + 4 * i, ids[i]);
                record.PutS32(36 + 4 * i, levels[i]);
            }
            record.PutS32(60, current);
            DruvoAccess::Get().SendNotification(record);
        }
    }
    const HumanAIThreat* threat = mAwareness.GetThreat(0);
    if (!threat || !threat->mThreat || threat->mThreat->IsOutOfAction() || threat->mThreat->IsDisabled()) {
        // Combat follows slot 0 alone, so when that threat is gone or can no longer act, the next
        // threat is cleared even if lower slots are filled.
        mCombat.ClearNextThreat();
        return;
    }
    // A squad soldier whose probe is done drops it to fight.
    const Behavior* head = TopBehavior();
    const auto* probe = head && head->Type() == kProbeBehaviorType ? dynamic_cast<const IProbeReport*>(head) : nullptr;
    // A script-controlled soldier keeps his finished probe. The probe is not read again after the
    // pop, which removes the behaviour it points to from the front.
    if (probe && probe->IsProbeDone() && !IsScriptControlled()) {
        Say(": probe completed, i am about to lay some smack down on someone");
        PopFront();
    }
    mCombat.Update(threat->mThreat);
}

// --- Weapon queries

ISimGun* HumanAI::GetMannedGun() const { return mSimHuman ? mSimHuman->GetMannedGun() : nullptr; }

bool HumanAI::HasUsableFirearm() const {
    if (!mSimHuman) return false;
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(HumanAIWeaponView::kSlots); ++slot) {
        const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetItem(slot));
        const IFirearm* gun = item ? item->GetFirearmConst() : nullptr;
        // Guns with the launcher motion and AT4s do not count, nor does a gun without rounds, so a
        // soldier carrying only those gets false.
        if (gun && gun->GetWeaponMotionType() != kGrenadeLauncherMotion && !gun->IsAT4() && gun->TotalRounds() > 0) return true;
    }
    return false;
}

bool HumanAI::IsLineOfFireClear(const KQVector3& point) const {
    if (!mSimHuman) return false;
    const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetSelectedItem());
    if (!item || !item->IsFirearm()) return false;
    const KQVector3 muzzle = mSimHuman->GetMuzzlePosition(mSimHuman->GetCurrentState().GetSelectedItem());
    const KQVector3 d = point - muzzle;
    const float distance = d.Length();
    // Closer than one unit the shot counts as clear without a ray, which also keeps the division
    // below away from zero.
    if (distance < 1.0f) return true;
    const SimScene* scene = SimScene::Get();
    if (!scene) return true;
    // Only the first part of the way is tested: with a fraction of 0.5, a point 40 away is checked
    // for 20, and anything beyond that does not block.
    const float length = distance * AIParam(AIParams::aipSuppressLOSRangeFraction);
    const KQVector3 straight = d * (1.0f / distance);
    DruvoAccess& link = DruvoAccess::Get();
    const auto blocked = [&](const KQVector3& direction, std::uint32_t kind) {
        ++link.mCastRayStats[kind];
        SimCastRayResult hit;
        return scene->CastRay(KQLine3(muzzle, direction), hit, length, mSimHuman, kLineOfFireMask, false);
    };
    // A clear straight ray settles it. If it is blocked, the line still passes when the rays
    // turned by the half angle to both sides are clear; the right one is cast only if the left one
    // was.
    if (!blocked(straight, kRayStraight)) return true;
    const float half = AIParam(AIParams::aipSuppressCheckHalfAngle);
    return !blocked(RotateAboutUp(straight, half), kRayStraight + 1) && !blocked(RotateAboutUp(straight, -half), kRayStraight + 2);
}

// True means something was struck, the opposite sense of IsLineOfFireClear. A missing body, a
// direction of almost no length or a length that is not positive gives false, as does a missing
// scene or simulation.
bool HumanAI::CheckLOSAlong(const KQVector3& direction, float length, float radius) const {
    if (!mSimHuman || direction.LengthSquared() < 1e-8f || !(length > 0.0f)) return false;
    const KQVector3 from = mSimHuman->GetMuzzlePosition(mSimHuman->GetCurrentState().GetSelectedItem());
    const KQVector3 along = direction.Normalized();
    Text(" checking LOS from ", from, " along ", along);
    // Without a radius a thin ray is enough, and a hit at any point within the length counts.
    if (radius <= 0.0f) {
        const SimScene* scene = SimScene::Get();
        if (!scene) return false;
        ++DruvoAccess::Get().mCastRayStats[kRayAlong];
        SimCastRayResult hit;
        return scene->CastRay(KQLine3(from, along), hit, length, mSimHuman, kLOSAlongMask, false);
    }
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    KQVector3 at;
    if (!sim || !sim->SphereCast(from, from + along * length, at, radius, mSimHuman, nullptr, 0)) return false;
    // The swept sphere counts only when the returned point is nearer than about 0.71 of the
    // length: for a length of 10, one at 7 gives true and one at 8 gives false.
    return (at - from).LengthSquared() < 0.5f * length * length;
}

void HumanAI::MarkStunned() { mStunTime = Now(); }

// A stun marked at 30 counts until just before 40, and a new mark restarts the time.
bool HumanAI::IsRecentlyStunned() const { return Now() < mStunTime + kStunSeconds; }

void HumanAI::UnmanGun() { UnmanStationaryGun(); }

KQVector3 HumanAI::AimLauncher(const KQVector3& target) const {
    const VokConstants* constants = VokConstants::Get();
    const KQVector3 start = mSimHuman ? mSimHuman->GetViewPosition() : mLocation;
    KQVector3 flat(target.x - start.x, target.y - start.y, 0.0f);
    const float D = flat.Length();
    // If start and target nearly coincide there is no direction to normalise, so his facing is
    // used.
    const KQVector3 straight = (target - start).LengthSquared() > 1e-8f ? (target - start).Normalized() : mFacing;
    const auto* item = mSimHuman ? dynamic_cast<const IInventoryItem*>(mSimHuman->GetSelectedItem()) : nullptr;
    // Without an item that flies in an arc, straight at the target.
    const IFirearm* launcher = item ? item->GetFirearmConst() : nullptr;
    // The distance test also covers a target straight above or below, where dividing by D further
    // down would fail.
    if (!item || !(item->IsThrownItem() || (launcher && launcher->GetWeaponMotionType() == kGrenadeLauncherMotion)) ||
        D < 1e-4f)
        return straight;
    const float v = constants ? constants->GetThrowingValue(0) : 25.0f;
    const float g = constants ? constants->GetGravityMagnitude() : 9.8f;
    const float h = target.z - start.z;
    // 45 degrees is kept when no tried angle reaches the target, so a target out of range still
    // gets a throw.
    float theta = 0.785398f;
    if (v > 0.0f) {
        // Tries angles from -30 to 45 degrees in half-degree steps and takes the first, and so the
        // flattest, whose arc is at or above the target's height after the distance D. With speed
        // 25, gravity 9.8, D 20 and equal height, 9 degrees falls short and 9.5 is chosen.
        for (float a = -0.523599f; a <= 0.785398f; a += 0.00872665f) {
            const float t = D / (v * std::cos(a));
            if (v * t * std::sin(a) - g * t * t / 2.0f >= h) {
                theta = a;
                break;
            }
        }
    }
    // Made a unit vector first, so that the cosine and sine parts below again form a direction of
    // length 1.
    flat = flat * (1.0f / D);
    return KQVector3(flat.x * std::cos(theta), flat.y * std::cos(theta), std::sin(theta));
}
