#include "unitai/HumanAIAwareness.h"

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/respawn/EnemyRespawn.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/shots/SimCombatChecks.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIScatter.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

// The reaction state an entry gets once the soldier has confirmed the contact.
constexpr std::uint32_t kContactConfirmed = 2;

bool IsLevel(std::int32_t alert) { return alert >= 0 && alert <= 4; }

// An enemy the soldier may take as a contact: of another team, in action, not marked as no
// target (and, for a soldier, not neutral).
bool IsHostileContact(const VokSimController& target, const VokSimController& body) {
    return target.GetTeam() != body.GetTeam() && !target.IsOutOfAction() && !target.IsInvalidTarget();
}

}  // namespace

float HumanAIAwareness::GetThreatPriorityScore(std::int32_t gameObjectID, std::int32_t unitID) const {
    if ((mAvoidedObject != -1 && gameObjectID == mAvoidedObject) || UnitIDMatches(mAvoidedUnit, unitID)) return -1000000.0f;
    if ((mPreferredObject != -1 && gameObjectID == mPreferredObject) || UnitIDMatches(mPreferredUnit, unitID))
        return 1000000.0f;
    return 0.0f;
}

void HumanAIAwareness::Reset() {
    mSeen = false;
    mReactionDelay = -1.0f;
    mAlertUsed = -1;
}

void HumanAIAwareness::UpdateReactionDelay(std::int32_t alert) {
    if (alert == mAlertUsed && mReactionDelay >= 0.0f) return;
    if (!mOwner.IsScriptControlled()) mReactionDelay = AIParam(AIParams::aipFriendlyReactionTime);
    else if (IsLevel(alert))
        mReactionDelay = gRandom.FloatRange(AIParam(AIParams::aipAsleepReactionMin + 2 * static_cast<std::uint32_t>(alert)),
                                           AIParam(AIParams::aipAsleepReactionMax + 2 * static_cast<std::uint32_t>(alert)));
    mAlertUsed = alert;
}

bool HumanAIAwareness::IsOldEnough(const AwarenessEntry& entry, float now) const {
    return now - entry.GetFirstTime() > mReactionDelay;
}

void HumanAIAwareness::Update(AwarenessMgr& awareness, float now) {
    mSeen = false;
    const VokSimController* body = mOwner.GetBody();
    if (!body || !awareness.GetImage(body)) return;
    const std::int32_t alert = mOwner.GetAlertLevel();
    UpdateReactionDelay(alert);
    React(awareness, now, alert);
    CheckUnheededEvent(awareness, now, alert);
}

bool HumanAIAwareness::React(AwarenessMgr& awareness, float now, std::int32_t alert) {
    // Asleep soldiers and terrified ones take no contact.
    if (alert == 0 || alert == 4) return false;
    const VokSimController& body = *mOwner.GetBody();
    bool reacted = false;
    for (AwarenessEntry* e = awareness.GetFirstAll(&body); e; e = e->GetNext(kALTAll)) {
        if (now - e->GetTimeStamp() > AIParam(AIParams::aipContactExpirationTime)) continue;
        switch (e->GetKind()) {
        case kAwareKind_Vehicle: {
            const VokSimController* vehicle = sim_combat::FindController(static_cast<std::uint32_t>(e->GetTargetID()));
            if (!vehicle || !IsHostileContact(*vehicle, body) || !vehicle->HasTurrets()) break;
            if (!e->IsAcknowledged() && !IsOldEnough(*e, now)) break;
            if (alert != 3) mOwner.SetAlertLevel(3);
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
            const VokSimController* target = sim_combat::FindController(static_cast<std::uint32_t>(e->GetTargetID()));
            if (!target || !IsHostileContact(*target, body) || target->IsNeutral()) break;
            if (!e->IsAcknowledged() && !IsOldEnough(*e, now)) break;
            e->SetAcknowledged(true);
            ReactToSoldier(*e, *target, alert, reacted);
            break;
        }
        default:
            break;
        }
    }
    if (CheckDeadFriends(awareness) > 0) mOwner.SetAlertLevel(3);
    return reacted;
}

void HumanAIAwareness::ReactToSoldier(AwarenessEntry& entry, const VokSimController& target, std::int32_t alert,
                                      bool& reacted) {
    const VokSimController& body = *mOwner.GetBody();
    if (entry.GetState() == kAwareState_Noticed) {
        // Heard: near enough, as good as seen.
        const float range = AIParam(AIParams::aipSoundAsVisualRangeAsleep + static_cast<std::uint32_t>(alert));
        if ((target.GetWorldPosition() - body.GetWorldPosition()).LengthSquared() < range * range) {
            entry.SetLevel(kContactConfirmed);
            mOwner.SetAlertLevel(3);
            mSeen = true;
        }
        return;
    }
    if (entry.GetState() == kAwareState_Seen) mSeen = true;
    reacted = true;
    if (alert == 3) {
        if (!mOwner.IsScriptControlled()) entry.SetLevel(kContactConfirmed);
        return;
    }
    const FireTeamAI* team = mOwner.GetFireTeam();
    if (entry.GetLevel() == kContactConfirmed || !team || team->GetMovementROE() != kMovementROEAdvance) mOwner.SetAlertLevel(3);
    else if (alert == 1) mOwner.SetAlertLevel(2);
}

std::int32_t HumanAIAwareness::CheckDeadFriends(AwarenessMgr& awareness) const {
    const VokSimController& body = *mOwner.GetBody();
    const float range = AIParam(AIParams::aipDeadFriendCheckRange);
    std::int32_t count = 0;
    for (AwarenessEntry* e = awareness.GetFirstFriendly(&body); e; e = e->GetNext(kALTFriendly)) {
        if (e->GetState() != kAwareState_Seen || e->IsAcknowledged()) continue;
        const VokSimController* friendly = sim_combat::FindController(static_cast<std::uint32_t>(e->GetTargetID()));
        if (!friendly || !friendly->IsOutOfAction()) continue;
        if ((friendly->GetWorldPosition() - body.GetWorldPosition()).LengthSquared() > range * range) continue;
        e->SetAcknowledged(true);
        ++count;
    }
    return count;
}

void HumanAIAwareness::CheckUnheededEvent(AwarenessMgr& awareness, float now, std::int32_t alert) {
    for (AwarenessEntry* e = awareness.GetFirstHeard(mOwner.GetBody()); e; e = e->GetNext(kALTHeard)) {
        if (e->IsAcknowledged() || now - e->GetTimeStamp() <= mReactionDelay) continue;
        const std::uint32_t kind = e->GetKind();
        if (kind != kAwareKind_WeaponFire && kind != kAwareKind_BulletPass && kind != kAwareKind_Explosive &&
            kind != kAwareKind_ProjectileExplosion)
            continue;
        if (alert == 0 || alert == 1) mOwner.SetAlertLevel(2);
        e->SetAcknowledged(true);
        return;
    }
}

void HumanAIAwareness::Save(std::ostream& out) const {
    VokPut<float>(out, mReactionDelay);
    VokPut<std::int32_t>(out, mAlertUsed);
    VokPut<std::int32_t>(out, mPreferredUnit);
    VokPut<std::int32_t>(out, mAvoidedUnit);
    VokPut<std::int32_t>(out, mPreferredObject);
    VokPut<std::int32_t>(out, mAvoidedObject);
}

bool HumanAIAwareness::Load(VokStreamReader& in) {
    const float delay = in.Get<float>();
    const auto used = in.Get<std::int32_t>();
    const auto preferredUnit = in.Get<std::int32_t>();
    const auto avoidedUnit = in.Get<std::int32_t>();
    const auto preferredObject = in.Get<std::int32_t>();
    const auto avoidedObject = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    mReactionDelay = delay;
    mAlertUsed = used;
    mPreferredUnit = preferredUnit;
    mAvoidedUnit = avoidedUnit;
    mPreferredObject = preferredObject;
    mAvoidedObject = avoidedObject;
    return true;
}
