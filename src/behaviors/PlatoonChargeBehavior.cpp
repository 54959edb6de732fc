/*
 * Runs the platoon's charge. The first run with active soldiers orders all active fire teams to
 * the target; each later one slows teams that have come within the engage range and, when the
 * update time is due, may send one team again. The orders aim at TargetPoint, which follows an
 * object while it can be found and otherwise falls back on the stored location. The state, next
 * team index and update time carry the charge from run to run, so they are saved with the target.
 */
#include "ai/PlatoonAI.h"
#include "behaviors/PlatoonBehaviors.h"
#include "behaviors/PlatoonOrderSteps.h"
#include "behaviors/TeamStateChange.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/IVokObjectMgr.h"
#include "simulation/controller/VokSimController.h"

using namespace platoon_steps;

namespace {

constexpr const char* kCharge = PlatoonChargeBehavior::kName;

const IVokSimController* FindObject(std::uint32_t id) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? objects->GetVokSimController(id) : nullptr;
}

}  // namespace

// The next team index and update time are not cleared here, because the first ExecutePlatoon that
// starts the charge sets both. The engage range is read again, so a range set for an earlier use
// does not carry over.
void PlatoonChargeBehavior::Reset() {
    mTargetID = kNoTarget;
    mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mEngageRange = AIParam(AIParams::aipPlatoonChargeEngageRange);
    mOrderState = kUninitialized;
    Behavior::Reset();
}

void PlatoonChargeBehavior::SetTarget(const IVokSimController* target) {
    KQASSERT_TEXT(mOrderState == kUninitialized, "mState == kUninitialized");
    // A null target turns the order into a location charge, which IsOrderCompleted never reports
    // as done.
    mTargetID = target ? target->GetGameObjectID() : kNoTarget;
}

const IVokSimController* PlatoonChargeBehavior::GetTarget() const {
    return mTargetID == kNoTarget ? nullptr : FindObject(mTargetID);
}

KQVector3 PlatoonChargeBehavior::TargetPoint() const {
    if (mTargetID == kNoTarget) return mTargetLocation;
    // An object no longer in the game leaves the charge on its last aim.
    const IVokSimController* target = GetTarget();
    return target ? target->GetWorldPosition() : mTargetLocation;
}

bool PlatoonChargeBehavior::IsOrderCompleted() const {
    if (mTargetID == kNoTarget) return false;
    const IVokSimController* target = GetTarget();
    const VokSimController* object = target ? target->GetVokSimControllerConst() : nullptr;
    // A missing object ends the charge. IsDead is asked only when the target gives no
    // VokSimController, since IsOutOfAction needs one.
    return !target || (object ? object->IsOutOfAction() : target->IsDead());
}

// Replaces the team's scripts with a fresh charge. The changes are queued ahead of the location,
// so they come before the walk. The point is worked out once per order, so a moving target is
// followed only as teams are sent again.
void PlatoonChargeBehavior::ChargeWithFireTeam(FireTeamAI& team) {
    ClearScripts(team);
    AppendChange(team, TeamStateChange::kKind_MoveROE, kMovementROEAdvanceAtAllCosts, true);
    AppendChange(team, TeamStateChange::kKind_Alertness, 3, true);
    AppendChange(team, TeamStateChange::kKind_CombatROE, kCombatROEAssault, true);
    AppendChange(team, TeamStateChange::kKind_Pace, 2, true);
    AppendChange(team, TeamStateChange::kKind_Stance, 0, true);
    AppendChange(team, TeamStateChange::kKind_Formation, 1, true);
    AppendLocation(team, TargetPoint());
}

void PlatoonChargeBehavior::UpdateRushing(PlatoonAI& platoon, bool allTeams) {
    const KQVector3 p = TargetPoint();
    // Keep aiming at the last place an object was seen, should it leave the game.
    if (mTargetID != kNoTarget) mTargetLocation = p;
    // Distances stay squared to match DistanceSquaredXY: an engage range of 20 gives 400 here.
    const float range2 = mEngageRange * mEngageRange;
    const std::uint32_t teams = platoon.GetNumberOfFireTeams();
    for (std::uint32_t i = 0; i < teams; ++i) {
        FireTeamAI* team = platoon.GetFireTeamAI(i);
        // This pass runs on every call, whatever the update time. A team no longer advancing at
        // all costs is passed over, so it is not slowed again each run.
        if (!team || !IsActive(*team) || team->GetMovementROE() != kMovementROEAdvanceAtAllCosts) continue;
        if (DistanceSquaredXY(team->GetLocation(), p) >= range2) continue;
        // An engaged team keeps its scripts, and the slower advance is put in front of them.
        if (!IsEngaged(*team)) ClearScripts(*team);
        if (TeamStateChange* change = TeamStateChange::Allocate()) {
            change->SetChange(TeamStateChange::kKind_MoveROE, kMovementROEAdvance, 0);
            team->PushFront(change);
        }
    }
    if (allTeams) {
        for (std::uint32_t i = 0; i < teams; ++i)
            if (FireTeamAI* team = platoon.GetFireTeamAI(i); team && IsActive(*team)) ChargeWithFireTeam(*team);
    } else {
        // Returning here leaves the update time as it was; only a pass that gets to the end sets
        // the next one. With four active teams and an interval of 5, each team's turn comes round
        // about every 20.
        if (Now() < mNextUpdateTime) return;
        FireTeamAI* team = nullptr;
        // The platoon has an active soldier whenever this runs; the bound only guards a
        // platoon that changed under the call.
        for (std::uint32_t tries = 0; tries <= teams && !(team && IsActive(*team)); ++tries) {
            // Wraps the index, which also brings it back into range when the platoon has fewer
            // teams than before or a read gave a larger value.
            if (mNextFireTeam >= teams) mNextFireTeam = 0;
            team = platoon.GetFireTeamAI(mNextFireTeam);
            ++mNextFireTeam;
        }
        // A team out of combat is sent again wherever it stands. An engaged one is sent only if it
        // was slowed and is now beyond three times the engage range, as the factor 9 applies to
        // the square: range 20 gives 3600, a distance of 60.
        if (team && IsActive(*team) &&
            (!IsEngaged(*team) || (team->GetMovementROE() != kMovementROEAdvanceAtAllCosts &&
                                   DistanceSquaredXY(team->GetLocation(), p) > range2 * kResendFactor)))
            ChargeWithFireTeam(*team);
    }
    mNextUpdateTime = Now() + AIParam(AIParams::aipPlatoonChargeUpdateInterval);
}

void PlatoonChargeBehavior::ExecutePlatoon(PlatoonAI* platoon) {
    if (!platoon) return;
    const std::uint32_t active = platoon->GetNumActiveSoldiers();
    switch (mOrderState) {
    case kUninitialized:
        // Without active soldiers the charge stays unstarted and tries again on the next run.
        if (active == 0) return;
        Trace(*this, kCharge, ": Leaving state ", mOrderState);
        mOrderState = kRushing;
        Trace(*this, kCharge, ": Rushing target");
        mNextFireTeam = 0;
        mNextUpdateTime = 0.0f;
        UpdateRushing(*platoon, true);
        return;
    case kRushing:
        if (active > 0) UpdateRushing(*platoon, false);
        return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

void PlatoonChargeBehavior::OnFireTeamRespawned(FireTeamAI* team) {
    if (!team) return;
    switch (mOrderState) {
    // Nothing to do yet: the first run sends every active team. Once rushing, a respawned team is
    // sent at once and the round of turns is left as it is.
    case kUninitialized: return;
    case kRushing: ChargeWithFireTeam(*team); return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

// ReadFields takes the fields in this same order and with the same widths, so the two must change
// together.
void PlatoonChargeBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, mTargetID);
    VokPutVector(out, mTargetLocation);
    VokPut<float>(out, mEngageRange);
    VokPut<std::int32_t>(out, mOrderState);
    VokPut<std::uint32_t>(out, mNextFireTeam);
    VokPut<float>(out, mNextUpdateTime);
}

bool PlatoonChargeBehavior::ReadFields(VokStreamReader& in) {
    const std::uint32_t id = in.Get<std::uint32_t>();
    const KQVector3 location = in.Vector();
    const float range = in.Get<float>();
    const std::int32_t state = in.Get<std::int32_t>();
    const std::uint32_t next = in.Get<std::uint32_t>();
    const float nextTime = in.Get<float>();
    // A state outside the enum would reach the asserting default cases, so it fails the read. The
    // members are assigned only after this check, and a failed read leaves the behaviour
    // unchanged.
    if (in.Ok() && (state < kUninitialized || state > kRushing)) in.Fail("charge state", static_cast<std::uint32_t>(state));
    if (!in.Ok()) return false;
    mTargetID = id;
    mTargetLocation = location;
    mEngageRange = range;
    mOrderState = state;
    mNextFireTeam = next;
    mNextUpdateTime = nextTime;
    return true;
}
