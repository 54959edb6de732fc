/*
 * Turns one soldier's awareness entries into alert changes, reports to his fire team and a ranked
 * threat list. Update empties the list, settles the reaction delay for the current alert level,
 * then passes over the entries for contacts, for unheeded sounds and, if the soldier is not script
 * controlled, for voices. The passes share the acknowledged flag on the entries, which marks what
 * has been handled, and mReactionDelay, which holds back fresh ones. AddThreat ranks threats by
 * GetThreatImportance, and GetThreat reads them until the list is next cleared. Save and Load
 * carry the delay and the priorities but not the list.
 */
#include "unitai/HumanAIAwareness.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/BehaviorClasses.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimHuman.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/shots/SimCombatChecks.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIScatter.h"
#include "unitai/HumanAIText.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

// The reaction state an entry gets once the soldier has confirmed the contact.
constexpr std::uint32_t kContactConfirmed = 2;
// Base scores for GetThreatImportance, which adds its other terms on top. They decide the ranking
// only while those terms stay far below a million. Near that size a float steps by 0.0625, so
// finer differences between two preferred threats are lost.
constexpr float kIgnored = -1000000.0f;
constexpr float kPreferred = 1000000.0f;

bool IsLevel(std::int32_t alert) { return alert >= 0 && alert <= 4; }

// An enemy the soldier may take as a contact: of another team, in action, not marked as no
// target.
bool IsHostileContact(const VokSimController& target, const VokSimController& body) {
    return target.GetTeam() != body.GetTeam() && !target.IsOutOfAction() && !target.IsInvalidTarget();
}

// Squared, so callers compare with range * range and need no root: for a range of 30 the limit is
// 900.
float Distance2(const KQVector3& a, const KQVector3& b) { return (a - b).LengthSquared(); }

// Null when there is no AI manager, so callers must check the result.
HumanAI* AIOf(const VokSimController& soldier) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? HumanAI::Of(mgr->GetHumanAIByID(soldier.GetGameObjectID())) : nullptr;
}

}  // namespace

// The avoided pair is tested first, so a threat that matches both an avoided and a preferred
// setting is ignored. An object ID of -1 means none is set and matches nothing.
float HumanAIAwareness::GetThreatPriorityScore(std::int32_t gameObjectID, std::int32_t unitID) const {
    if ((mAvoidedObject != -1 && gameObjectID == mAvoidedObject) || UnitIDMatches(mAvoidedUnit, unitID)) return kIgnored;
    if ((mPreferredObject != -1 && gameObjectID == mPreferredObject) || UnitIDMatches(mPreferredUnit, unitID))
        return kPreferred;
    return 0.0f;
}

// The negative delay makes the next UpdateReactionDelay choose a new one whatever the alert level
// is.
void HumanAIAwareness::Reset() {
    ClearThreatList();
    mReactionDelay = -1.0f;
    mAlertUsed = -1;
    ClearThreatPriorities();
}

// The list holds plain pointers to controllers and awareness entries, so it is emptied and
// refilled on each Update rather than kept.
void HumanAIAwareness::ClearThreatList() {
    mThreatCount = 0;
    for (HumanAIThreat& entry : mThreatList) entry = HumanAIThreat();
    mSeen = false;
}

// Null covers several cases alike: no active or initialized awareness manager, no body, or no
// entry for the object.
AwarenessEntry* HumanAIAwareness::FindEntry(const VokSimController& object) const {
    const AwarenessMgr* awareness = AwarenessMgr::GetActive();
    const VokSimController* body = mOwner.GetBody();
    if (!awareness || !body || !awareness->IsInitialized()) return nullptr;
    return awareness->FindEntry(body, static_cast<std::int32_t>(object.GetGameObjectID()));
}

// Index 0 is the most important threat. An index at or past the current count gives null, so a
// caller can walk upwards until null. A threat without an entry has it looked up here and kept for
// later calls.
const HumanAIThreat* HumanAIAwareness::GetThreat(std::uint32_t index) {
    KQASSERT_TEXT(index < kThreatListSize, "index < kThreatListSize");
    if (index >= mThreatCount || index >= kThreatListSize) return nullptr;
    HumanAIThreat& entry = mThreatList[index];
    if (!entry.mAwareness && entry.mThreat) entry.mAwareness = FindEntry(*entry.mThreat);
    return entry.mAwareness ? &entry : nullptr;
}

// Hearing is enough: kAwareState_Noticed counts as aware, while a contact that was only reported
// does not.
bool HumanAIAwareness::IsAwareOf(const VokSimController& object) const {
    const AwarenessEntry* entry = FindEntry(object);
    if (!entry) return false;
    const std::uint32_t level = entry->GetState();
    return level != kAwareState_None && level != kAwareState_Reported;
}

bool HumanAIAwareness::CanSee(const VokSimController& object) const {
    const AwarenessEntry* entry = FindEntry(object);
    return entry && entry->GetState() == kAwareState_Seen;
}

// The delay is kept while the alert level stays the same, so a script-controlled soldier draws one
// random value per level change and not one per update. The minimum and maximum parameters each
// advance by 2 per level: alert 2 reads aipAsleepReactionMin + 4 and aipAsleepReactionMax + 4. The
// order of the AIParams values must keep to that.
void HumanAIAwareness::UpdateReactionDelay(std::int32_t alert) {
    if (alert == mAlertUsed && mReactionDelay >= 0.0f) return;
    if (!mOwner.IsScriptControlled()) mReactionDelay = AIParam(AIParams::aipFriendlyReactionTime);
    else if (IsLevel(alert))
        mReactionDelay = mOwner.Random().FloatRange(AIParam(AIParams::aipAsleepReactionMin + 2 * static_cast<std::uint32_t>(alert)),
                                           AIParam(AIParams::aipAsleepReactionMax + 2 * static_cast<std::uint32_t>(alert)));
    else
        KQASSERT_TEXT(false, "false");
    mAlertUsed = alert;
}

// Counts from the first time of the entry, whereas expiry in React goes by its time stamp. With a
// delay of 0.5 and a first time of 10.0, the entry passes only after 10.5.
bool HumanAIAwareness::IsOldEnough(const AwarenessEntry& entry, float now) const {
    return now - entry.GetFirstTime() > mReactionDelay;
}

void HumanAIAwareness::Update(AwarenessMgr& awareness, float now) {
    ClearThreatList();
    const VokSimController* body = mOwner.GetBody();
    // The passes below dereference GetBody without a check and rely on this test.
    if (!body || !awareness.GetImage(body)) return;
    const std::int32_t alert = mOwner.GetAlertLevel();
    // Must come before the passes, which all compare against mReactionDelay.
    UpdateReactionDelay(alert);
    React(awareness, now, alert);
    CheckUnheededEvent(awareness, now, alert);
    if (!mOwner.IsScriptControlled()) CheckUnheededVoice(awareness, now);
}

// Handles every unexpired entry, then ends with at most one glance or one near-miss report for
// sounds. Acknowledged soldiers are not skipped: the threat list was just cleared, and they must
// be added again on each update.
void HumanAIAwareness::React(AwarenessMgr& awareness, float now, std::int32_t alert) {
    // Asleep soldiers and terrified ones take no contact.
    if (alert == 0 || alert == 4) return;
    VokSimController& body = *mOwner.GetBody();
    FireTeamAI* team = mOwner.GetFireTeam();
    bool reacted = false;
    bool heardAsSeen = false;
    AwarenessEntry* nearestHeard = nullptr;
    float nearestHeard2 = 0.0f;
    for (AwarenessEntry* e = awareness.GetFirstAll(&body); e; e = e->GetNext(kALTAll)) {
        if (now - e->GetTimeStamp() > AIParam(AIParams::aipContactExpirationTime)) continue;
        switch (e->GetKind()) {
        case kAwareKind_Vehicle: {
            VokSimController* vehicle = sim_combat::FindController(static_cast<std::uint32_t>(e->GetTargetID()));
            if (!vehicle || !IsHostileContact(*vehicle, body) || !vehicle->HasTurrets()) break;
            // The delay applies only to the first reaction. Once acknowledged, the entry is
            // handled on each update without waiting.
            if (!e->IsAcknowledged() && !IsOldEnough(*e, now)) break;
            // Below alert 3 the vehicle is reported and the alert raised. AddEnemy and the rocket
            // check follow on a later update that starts at alert 3.
            if (alert == 3) {
                if (team) team->AddEnemy(e->GetTargetID(), true);
                mOwner.OnArmorNoRockets();
            } else {
                if (team) team->OnThreatSeen(&mOwner, *e);
                mOwner.SetAlertLevel(3);
            }
            e->SetAcknowledged(true);
            break;
        }
        case kAwareKind_Projectile:
            ReactToProjectile(mOwner, *e, alert);
            break;
        case kAwareKind_Sensor:
            if (alert == 1) mOwner.SetAlertLevel(2);
            e->SetAcknowledged(true);
            break;
        case kAwareKind_Soldier: {
            VokSimController* target = sim_combat::FindController(static_cast<std::uint32_t>(e->GetTargetID()));
            // Neutral soldiers are passed over here, a test the vehicle case does not make.
            if (!target || !IsHostileContact(*target, body) || target->IsNeutral()) break;
            if (!e->IsAcknowledged() && !IsOldEnough(*e, now)) break;
            // Also keeps CheckUnheededVoice, which runs later in the same update, from taking this
            // entry up again.
            e->SetAcknowledged(true);
            ReactToSoldier(*e, *target, alert, reacted, heardAsSeen, nearestHeard, nearestHeard2);
            break;
        }
        default:
            break;
        }
    }
    // The count holds only bodies found in this update, as CheckDeadFriends acknowledges each one
    // it counts.
    if (const std::int32_t dead = CheckDeadFriends(awareness); dead > 0) {
        mOwner.SetAlertLevel(3);
        if (mOwner.IsScriptControlled()) mOwner.OnFriendDeath(dead);
    }
    // If some heard contact was within range, the nearest one is too, so the glance goes to a
    // contact that counted as seen.
    if (heardAsSeen && nearestHeard) {
        mOwner.GlanceAt(nearestHeard->GetLocation(), false, true);
        return;
    }
    // Reached with a sound only when no heard soldier was close enough and no other soldier
    // contact was handled.
    if (reacted || !nearestHeard) return;
    if (team) team->OnNearMiss(&mOwner, nearestHeard->GetLocation());
}

// Works in two branches. A heard soldier only updates the nearest sound unless he is within range;
// one in any other state sets reacted. The reference parameters gather results over the whole loop
// in React, so this must add to them and never reset them.
void HumanAIAwareness::ReactToSoldier(AwarenessEntry& entry, VokSimController& target, std::int32_t alert,
                                      bool& reacted, bool& heardAsSeen, AwarenessEntry*& nearestHeard,
                                      float& nearestHeard2) {
    const VokSimController& body = *mOwner.GetBody();
    FireTeamAI* team = mOwner.GetFireTeam();
    if (entry.GetState() == kAwareState_Noticed) {
        // Heard: near enough, as good as seen.
        const float range = AIParam(AIParams::aipSoundAsVisualRangeAsleep + static_cast<std::uint32_t>(alert));
        // React lets only alert 1 to 3 through, so the range is one of the three parameters after
        // aipSoundAsVisualRangeAsleep. With a range of 20, a sound 15 away gives 225 < 400 and
        // counts as seen.
        const float d2 = Distance2(target.GetWorldPosition(), body.GetWorldPosition());
        if (d2 < range * range) {
            entry.SetLevel(kContactConfirmed);
            if (team) team->OnThreatSeen(&mOwner, entry);
            mOwner.SetAlertLevel(3);
            mSeen = true;
            heardAsSeen = true;
            AddThreat(target, entry);
        }
        // Kept for sounds in and out of range alike, because React uses it for both the glance and
        // the near-miss report.
        if (!nearestHeard || d2 < nearestHeard2) {
            nearestHeard = &entry;
            nearestHeard2 = d2;
        }
        return;
    }
    if (entry.GetState() == kAwareState_Seen) mSeen = true;
    reacted = true;
    if (team) team->OnThreatSeen(&mOwner, entry);
    // Uses the alert level from the start of the update. A contact that raises the alert to 3 now
    // enters the threat list only on a later update.
    if (alert == 3) {
        if (!mOwner.IsScriptControlled()) entry.SetLevel(kContactConfirmed);
        AddThreat(target, entry);
        return;
    }
    // An unconfirmed contact leads to alert 3 unless the team investigates sounds. In that case
    // alert 1 becomes 2, and 2 stays as it is.
    if (entry.GetLevel() == kContactConfirmed || !team || !team->GetInvestigateSounds()) mOwner.SetAlertLevel(3);
    else if (alert == 1) mOwner.SetAlertLevel(2);
}

// Acknowledging a body is what stops it from being counted again on the next update.
std::int32_t HumanAIAwareness::CheckDeadFriends(AwarenessMgr& awareness) const {
    const VokSimController& body = *mOwner.GetBody();
    const float range = AIParam(AIParams::aipDeadFriendCheckRange);
    std::int32_t count = 0;
    for (AwarenessEntry* e = awareness.GetFirstFriendly(&body); e; e = e->GetNext(kALTFriendly)) {
        if (e->GetState() != kAwareState_Seen || e->IsAcknowledged()) continue;
        const VokSimController* friendly = sim_combat::FindController(static_cast<std::uint32_t>(e->GetTargetID()));
        if (!friendly || !friendly->IsOutOfAction()) continue;
        // A body out of range stays unacknowledged, so it can still be counted once the soldier
        // comes closer.
        if (Distance2(friendly->GetWorldPosition(), body.GetWorldPosition()) > range * range) continue;
        e->SetAcknowledged(true);
        ++count;
    }
    return count;
}

// Handles one event per update: the first in list order that is old enough and of a listed kind.
// It is then acknowledged, so the next update moves on to another. Other kinds stay
// unacknowledged.
void HumanAIAwareness::CheckUnheededEvent(AwarenessMgr& awareness, float now, std::int32_t alert) {
    for (AwarenessEntry* e = awareness.GetFirstHeard(mOwner.GetBody()); e; e = e->GetNext(kALTHeard)) {
        if (e->IsAcknowledged() || now - e->GetTimeStamp() <= mReactionDelay) continue;
        const std::uint32_t kind = e->GetKind();
        if (kind != kAwareKind_WeaponFire && kind != kAwareKind_BulletPass && kind != kAwareKind_Explosive &&
            kind != kAwareKind_ProjectileExplosion)
            continue;
        // React does nothing at alert 0, so this is where a noise wakes a sleeping soldier.
        if (alert == 0 || alert == 1) mOwner.SetAlertLevel(2);
        FireTeamAI* team = mOwner.GetFireTeam();
        if (kind == kAwareKind_Explosive) {
            if (team) team->OnClaymoreHeard(&mOwner, *e);
        } else {
            const VokSimController& body = *mOwner.GetBody();
            const float range = AIParam(AIParams::aipGunshotTargetCheckRange);
            const bool near = Distance2(e->GetLocation(), body.GetWorldPosition()) < range * range;
            const VokSimController* source = sim_combat::FindController(static_cast<std::uint32_t>(e->GetTargetID()));
            // Looks to where the source stands now, not to where the event was heard.
            if (near && source) mOwner.GlanceAt(source->GetWorldPosition(), false, true);
            // A passing bullet counts as being under fire at any distance, a shot or projectile
            // explosion only within the check range. Farther off, an explosion is only reported to
            // the team, while gunfire also sets off OnIndirectFire.
            if (kind == kAwareKind_BulletPass || near) {
                if (team) team->OnShotAt(&mOwner, e->GetTargetID(), false);
                mOwner.OnUnderFire();
            } else if (kind == kAwareKind_ProjectileExplosion) {
                if (team) team->OnExplosionHeard(&mOwner, *e);
            } else {
                if (team) team->OnGunshotHeard(&mOwner, *e);
                mOwner.OnIndirectFire();
            }
        }
        e->SetAcknowledged(true);
        return;
    }
}

// Like the event pass, takes one entry per update. A speaker who is not a hostile contact is
// acknowledged too, so he does not hold up the voices behind him.
void HumanAIAwareness::CheckUnheededVoice(AwarenessMgr& awareness, float now) {
    const VokSimController& body = *mOwner.GetBody();
    for (AwarenessEntry* e = awareness.GetFirstHeard(&body); e; e = e->GetNext(kALTHeard)) {
        if (e->IsAcknowledged() || now - e->GetTimeStamp() <= mReactionDelay || e->GetKind() != kAwareKind_Soldier)
            continue;
        const VokSimController* speaker = sim_combat::FindController(static_cast<std::uint32_t>(e->GetTargetID()));
        KQASSERT_TEXT(speaker, "vocalGuy");
        if (speaker && IsHostileContact(*speaker, body)) {
            // ReactToSoldier tests this level and goes straight to alert 3 for a confirmed
            // contact.
            e->SetLevel(kContactConfirmed);
            mOwner.GlanceAt(speaker->GetWorldPosition(), false, true);
            if (FireTeamAI* team = mOwner.GetFireTeam()) team->OnThreatSeen(&mOwner, *e);
            const float d = std::sqrt(Distance2(speaker->GetWorldPosition(), body.GetWorldPosition()));
            humanai_text::Line(mOwner.GetName().CStr(), mOwner.GetControllerID(), ": i hear ", speaker->GetActorName().CStr(),
                               " talking from ", d, " meters away");
        }
        e->SetAcknowledged(true);
        return;
    }
}

// Inserts in descending order of importance, with equal scores behind those already there. Adding
// 60 to 90, 60, 40 passes the first two and lands in slot 2, giving 90, 60, 60, 40. There is no
// check for duplicates, so a threat must be added once per update.
void HumanAIAwareness::AddThreat(VokSimController& threat, AwarenessEntry& entry) {
    const float importance = GetThreatImportance(entry, threat);
    std::uint32_t slot = 0;
    while (slot < mThreatCount && mThreatList[slot].mImportance >= importance) ++slot;
    // The list is full and each threat in it scores at least as high, so the new one is dropped.
    if (slot >= kThreatListSize) return;
    // Shifts from the end backwards so that no entry is overwritten before it is copied. In a full
    // list the least important one falls off.
    for (std::uint32_t i = kThreatListSize - 1; i > slot; --i) mThreatList[i] = mThreatList[i - 1];
    mThreatList[slot] = HumanAIThreat{&threat, &entry, importance};
    if (mThreatCount < kThreatListSize) ++mThreatCount;
}

// Adds independent terms to the priority score, so a higher sum means a more important threat. The
// result is relative and may be negative.
float HumanAIAwareness::GetThreatImportance(const AwarenessEntry& entry, const VokSimController& threat) const {
    const VokSimController* body = mOwner.GetBody();
    if (!body) return 0.0f;
    const ISimHuman* human = threat.GetSimHumanInterfaceConst();
    const std::int32_t platoon = human ? human->GetPlatoonID() : 0;
    const std::int32_t fireTeam = human ? human->GetFireTeamID() : 0;
    float score = GetThreatPriorityScore(static_cast<std::int32_t>(threat.GetGameObjectID()),
                                         MakeUnitID(threat.GetTeam(), platoon, fireTeam));
    if (human && human->IsIncapacitated()) score += AIParam(AIParams::aipThreatImportanceIncapacitated);
    const KQVector3 threatAt = threat.GetWorldPosition();
    // Applies only while the soldier mans a gun that can be aimed at the threat's position.
    if (const ISimGun* gun = mOwner.GetMannedGun(); gun && gun->CanAimAt(threatAt))
        score += AIParam(AIParams::aipThreatImportanceFixedArc);
    const float maxRange = AIParam(AIParams::aipThreatImportanceMaxRange);
    const float d = std::sqrt(Distance2(threatAt, body->GetWorldPosition()));
    // Falls off in a straight line to nothing at maxRange. With a weight of 10, a range of 100 and
    // a distance of 25 it adds 10 * 75 / 100 = 7.5.
    if (d < maxRange && maxRange > 0.0f) score += AIParam(AIParams::aipThreatImportanceProximity) * (maxRange - d) / maxRange;
    std::uint32_t engaged = HumanAI::kNoID;
    if (mOwner.GetRecentEngagedThreat(engaged) && engaged == threat.GetGameObjectID())
        score += AIParam(AIParams::aipThreatImportanceCurrent);
    if (entry.GetState() == kAwareState_Seen) score += AIParam(AIParams::aipThreatImportanceSight);
    // The protect-friendly behaviour keeps no protectee yet, so no threat attacks one.
    HumanAI* threatAI = AIOf(threat);
    // The same size as the priority scores: a preferred threat drops back to about its other
    // terms, since 1000000 - 1000000 = 0, and any other falls below the ordinary ones.
    if (threatAI && threatAI->HasEscortOrMedic()) score -= 1000000.0f;
    const std::int32_t stance = human ? human->GetStance() : 0;
    // A threat in cover counts more when his cover does not shield him from here.
    if (threatAI && threatAI->IsUsingCover()) {
        // A threat in cover gets no exposed score, even when his stance is 0.
        if (!threatAI->IsCoveredFrom(body->GetWorldPosition())) score += AIParam(AIParams::aipThreatImportanceFlanked);
    } else if (stance == 0) {
        score += AIParam(AIParams::aipThreatImportanceExposed);
    }
    // The firing state is read from SimHuman, so a threat of another type skips this term.
    const auto* shooter = dynamic_cast<const SimHuman*>(&threat);
    if (shooter && shooter->GetCurrentState().IsFiringWeapon()) {
        KQVector3 toOwner = body->GetWorldPosition() - threatAt;
        const KQVector3 facing = threat.GetFacingDirection();
        const float length = toOwner.Length();
        const float facingLength = facing.Length();
        // Stays 0 when either vector is too short to have a direction, which avoids a division by
        // zero and treats the threat as facing the soldier.
        float angle = 0.0f;
        if (length > 1e-4f && facingLength > 1e-4f) {
            const float c = (toOwner.x * facing.x + toOwner.y * facing.y + toOwner.z * facing.z) / (length * facingLength);
            // Rounding can push the cosine just past 1, where acos returns NaN. Every comparison
            // with NaN is false, so a threat aiming straight at the soldier would be scored as
            // firing away.
            angle = std::acos(c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c));
        }
        // The angle comes from acos in radians, so the parameter must be in radians too.
        score += angle < AIParam(AIParams::aipThreatImportanceFiringAngle) ? AIParam(AIParams::aipThreatImportanceFiringAt)
                                                                           : AIParam(AIParams::aipThreatImportanceFiringAway);
    }
    return score;
}

// Load reads the same fields in the same order and types, so change both together. The threat list
// is left out because it holds pointers, and Update rebuilds it.
void HumanAIAwareness::Save(std::ostream& out) const {
    VokPut<float>(out, mReactionDelay);
    VokPut<std::int32_t>(out, mAlertUsed);
    VokPut<std::int32_t>(out, mPreferredUnit);
    VokPut<std::int32_t>(out, mAvoidedUnit);
    VokPut<std::int32_t>(out, mPreferredObject);
    VokPut<std::int32_t>(out, mAvoidedObject);
}

// Reads everything into locals first, so a failed read returns false and leaves the soldier's
// present state untouched.
bool HumanAIAwareness::Load(VokStreamReader& in) {
    const float delay = in.Get<float>();
    const auto used = in.Get<std::int32_t>();
    const auto preferredUnit = in.Get<std::int32_t>();
    const auto avoidedUnit = in.Get<std::int32_t>();
    const auto preferredObject = in.Get<std::int32_t>();
    const auto avoidedObject = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    ClearThreatList();
    // Restored together with mAlertUsed, so UpdateReactionDelay keeps the saved delay and draws no
    // new one while the alert level is unchanged.
    mReactionDelay = delay;
    mAlertUsed = used;
    mPreferredUnit = preferredUnit;
    mAvoidedUnit = avoidedUnit;
    mPreferredObject = preferredObject;
    mAvoidedObject = avoidedObject;
    return true;
}
