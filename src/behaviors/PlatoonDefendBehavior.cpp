/*
 * Keeps a platoon on a target by moving between two states, positioning and engaging. The first
 * run with active soldiers evaluates the approaches and hands out positions; a fire team in combat
 * switches to engaging, where each run checks that some active team still stands near the target.
 * When the fighting stops, weak teams are merged and the positions handed out again. The approach
 * use counts and the first-team flag are shared by all positioning, including that of respawned
 * teams, and start afresh with each round.
 */
#include "ai/PlatoonAI.h"
#include "behaviors/OrderBehaviors.h"
#include "behaviors/PlatoonBehaviors.h"
#include "behaviors/PlatoonOrderSteps.h"
#include "behaviors/TeamStateChange.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "unitai/TerrainAnalysis.h"

using namespace platoon_steps;

namespace {

constexpr const char* kDefend = PlatoonDefendBehavior::kName;

// Squared so that it compares directly with DistanceSquaredXY.
float ZoneRadiusSquared() {
    const float radius = AIParam(AIParams::aipPlatoonDefendZoneRadius);
    return radius * radius;
}

}  // namespace

// The vacancy, approach and first-team flags are not cleared here; the order's own steps set each
// of them before reading it.
void PlatoonDefendBehavior::Reset() {
    mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mOrderState = kUninitialized;
    mReorderTime = 0.0f;
    Behavior::Reset();
}

void PlatoonDefendBehavior::SetState(std::int32_t state) {
    // Each call must be a real change. StartPositioning therefore may be called from the unstarted
    // or engaging state, but not while already positioning.
    KQASSERT_TEXT(mOrderState != state, "mState != state");
    Trace(*this, kDefend, ": Leaving state ", mOrderState);
    mOrderState = state;
}

bool PlatoonDefendBehavior::EvaluateApproaches() {
    // The namespace has to be spelled out, because the member of the same name would otherwise
    // hide the shared function.
    return platoon_steps::EvaluateApproaches(*this, kDefend, mTargetLocation, mTargetCell,
                                             mApproachUses, 1);
}

std::int32_t PlatoonDefendBehavior::ChooseApproach(KQRandom& random) {
    if (!mApproachesValid) return -1;
    std::int32_t best = -1;
    float bestScore = 255.0f;
    for (std::int32_t i = 0; i < 8; ++i) {
        // The random part stays within one use, so it only settles ties between equally used
        // directions. With counts 1, 0, 255, 0, the second and fourth score between 0 and 1 and
        // compete, while the first scores at least 1. A count of 255 can never score below the
        // starting 255, so that direction is closed, and if all are closed the result is -1.
        const float score = mApproachUses[i] + random.FloatRange(0.0f, 1.0f);
        if (score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

void PlatoonDefendBehavior::PositionFireTeam(FireTeamAI& team) {
    // Checked before anything else so that an inactive team cannot use up the first team's place
    // on the target.
    if (!IsActive(team)) return;
    team.ClearOrders();
    AppendChange(team, TeamStateChange::kKind_Alertness, 3, true);
    AppendChange(team, TeamStateChange::kKind_CombatROE, kCombatROESuppress, false);
    if (!mFirstTeamSent) {
        AppendLocation(team, mTargetLocation);
        // The hold is queued behind the location, so it applies at the target and not before the
        // team sets out.
        AppendChange(team, TeamStateChange::kKind_MoveROE, kMovementROEHold, false);
        mFirstTeamSent = true;
        return;
    }
    const std::int32_t d = ChooseApproach(team.Random());
    // Without a usable approach the team goes to the target itself. The walk is already queued if
    // no cover behaviour can be allocated.
    if (d < 0) {
        AppendLocation(team, mTargetLocation);
        if (TeamTakeCoverBehavior* cover = TeamTakeCoverBehavior::Allocate()) team.PushBack(cover);
        return;
    }
    Trace(*this, kDefend, ": Team ", team.GetOwnerID(), " covering approach ", d);
    // Counted at once so that the next team prefers another direction: with eight open approaches,
    // the first eight teams sent to them each get their own.
    ++mApproachUses[d];
    KQASSERT_TEXT(mTargetCell != TerrainAnalysis::kNoStagingArea, "mTargetCell != kInvalidGridCellIndex");
    KQVector3 point;
    if (!ApproachPoint(mTargetCell, d, point)) point = mTargetLocation;
    AppendLocation(team, point);
    // The offset points outward from the target to the approach.
    AppendCover(team, point - mTargetLocation);
}

bool PlatoonDefendBehavior::IsTargetOccupied(const PlatoonAI& platoon) const {
    const float limit = ZoneRadiusSquared();
    for (std::uint32_t i = 0; i < platoon.GetNumberOfFireTeams(); ++i) {
        const FireTeamAI* team = platoon.GetFireTeamAI(i);
        if (team && IsActive(*team) && DistanceSquaredXY(team->GetLocation(), mTargetLocation) < limit) return true;
    }
    return false;
}

// Expects that no active team is within the zone radius, as CheckTargetOccupied has just found;
// the assertion below relies on it. With a radius of 15 and teams at 20 and 40, the team at 40
// goes (1600 against 225) and the nearer one keeps its orders.
void PlatoonDefendBehavior::SendFireTeamToVacantTarget(PlatoonAI& platoon) {
    FireTeamAI* farthest = nullptr;
    float maxDistance2 = 0.0f;
    for (std::uint32_t i = 0; i < platoon.GetNumberOfFireTeams(); ++i) {
        FireTeamAI* team = platoon.GetFireTeamAI(i);
        if (!team || !IsActive(*team)) continue;
        const float d2 = DistanceSquaredXY(team->GetLocation(), mTargetLocation);
        if (d2 > maxDistance2) {
            farthest = team;
            maxDistance2 = d2;
        }
    }
    if (!farthest) return;
    KQASSERT_TEXT(maxDistance2 >= ZoneRadiusSquared(), "maxDistance2 >= AIPARAM2(aipPlatoonDefendZoneRadius)");
    Trace(*this, kDefend, ": Team ", farthest->GetOwnerID(), " heading immediately to vacant target");
    ClearScripts(*farthest);
    AppendChange(*farthest, TeamStateChange::kKind_MoveROE, kMovementROEAdvanceAtAllCosts, true);
    AppendLocation(*farthest, mTargetLocation);
    AppendChange(*farthest, TeamStateChange::kKind_MoveROE, kMovementROEHold, false);
}

void PlatoonDefendBehavior::CheckTargetOccupied(PlatoonAI& platoon) {
    if (IsTargetOccupied(platoon)) {
        mTargetVacant = false;
        return;
    }
    // A newly found vacancy gets an order at once; while it lasts, the next follows only after the
    // delay. With a delay of 10, a target found empty at 100 sends a team then and another only
    // after 110. Occupation clears the flag, so the next vacancy is again answered immediately.
    if (mTargetVacant && Now() - mReorderTime <= AIParam(AIParams::aipPlatoonDefendReorderDelay)) return;
    mTargetVacant = true;
    mReorderTime = Now();
    SendFireTeamToVacantTarget(platoon);
}

void PlatoonDefendBehavior::StartPositioning(PlatoonAI& platoon) {
    SetState(kPositioning);
    Trace(*this, kDefend, ": Positioning forces");
    mFirstTeamSent = false;
    // Open directions start again from zero, but 255 marks a closed one and must survive, or
    // ChooseApproach would begin to pick it.
    for (std::uint8_t& use : mApproachUses)
        if (use != 255) use = 0;
    for (std::uint32_t i = 0; i < platoon.GetNumberOfFireTeams(); ++i)
        if (FireTeamAI* team = platoon.GetFireTeamAI(i)) PositionFireTeam(*team);
}

namespace {

bool IsAnyFireTeamEngaged(const PlatoonAI& platoon) {
    for (std::uint32_t i = 0; i < platoon.GetNumberOfFireTeams(); ++i)
        if (const FireTeamAI* team = platoon.GetFireTeamAI(i); team && IsEngaged(*team)) return true;
    return false;
}

}  // namespace

void PlatoonDefendBehavior::ExecutePlatoon(PlatoonAI* platoon) {
    if (!platoon) return;
    const std::uint32_t active = platoon->GetNumActiveSoldiers();
    switch (mOrderState) {
    case kUninitialized:
        if (active > 0) {
            // Done once per order, which suffices because the setter does not allow the target to
            // change after the start.
            mApproachesValid = EvaluateApproaches();
            StartPositioning(*platoon);
        }
        return;
    case kPositioning:
        if (active > 0 && IsAnyFireTeamEngaged(*platoon)) {
            SetState(kEngaging);
            Trace(*this, kDefend, ": Engaging enemy");
            // Makes the first vacancy of this fight count as new, so it does not wait out a delay
            // left from an earlier one.
            mTargetVacant = false;
        }
        return;
    case kEngaging:
        if (active > 0 && IsAnyFireTeamEngaged(*platoon)) {
            CheckTargetOccupied(*platoon);
            return;
        }
        // Also reached when no soldier is active. Merging comes first so that positions go to the
        // teams as they stand afterwards.
        platoon->MergeWeakTeams();
        StartPositioning(*platoon);
        return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

void PlatoonDefendBehavior::OnFireTeamRespawned(FireTeamAI* team) {
    if (!team) return;
    switch (mOrderState) {
    case kUninitialized: return;
    case kPositioning:
    case kEngaging:
        // In either state the team takes the target if no team has been sent there in this round,
        // otherwise an approach. The count from its earlier approach is not given back until the
        // next round.
        PositionFireTeam(*team);
        return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

bool PlatoonDefendBehavior::IsOrderCompleted() const {
    // Each new re-take order restarts the wait: with a failure time of 60 and orders at 100 and
    // 130, this turns true after 190.
    return Now() - mReorderTime > AIParam(AIParams::aipPlatoonDefendFailureTime);
}

void PlatoonDefendBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mTargetLocation);
    VokPut<std::uint16_t>(out, mTargetCell);
    VokPut<std::int32_t>(out, mOrderState);
    VokPut<std::uint8_t>(out, mTargetVacant ? 1 : 0);
    VokPut<float>(out, mReorderTime);
    VokPut<std::uint8_t>(out, mApproachesValid ? 1 : 0);
    VokPut<std::uint8_t>(out, mFirstTeamSent ? 1 : 0);
    for (std::uint8_t use : mApproachUses) VokPut<std::uint8_t>(out, use);
}

bool PlatoonDefendBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 target = in.Vector();
    const std::uint16_t cell = in.Get<std::uint16_t>();
    const std::int32_t state = in.Get<std::int32_t>();
    const bool vacant = in.Get<std::uint8_t>() != 0;
    const float reorder = in.Get<float>();
    const bool valid = in.Get<std::uint8_t>() != 0;
    const bool firstSent = in.Get<std::uint8_t>() != 0;
    std::uint8_t uses[8];
    // Read as one block, matching the eight single bytes that WriteFields puts out last.
    in.Bytes(uses, sizeof uses);
    // Only 0 to 2 are states that ExecutePlatoon handles. Everything is held in locals until this
    // check has passed, so a failed read changes no member.
    if (in.Ok() && (state < kUninitialized || state > kEngaging)) in.Fail("defend state", static_cast<std::uint32_t>(state));
    if (!in.Ok()) return false;
    mTargetLocation = target;
    mTargetCell = cell;
    mOrderState = state;
    mTargetVacant = vacant;
    mReorderTime = reorder;
    mApproachesValid = valid;
    mFirstTeamSent = firstSent;
    for (std::uint32_t d = 0; d < 8; ++d) mApproachUses[d] = uses[d];
    return true;
}
