/*
 * Drives a platoon's assault on one location in rounds: the teams gather on a ring round the
 * target, move to approach points, advance, and then either hold the objective or pull back and
 * gather again. ExecutePlatoon decides on each run whether to change state, from the number of
 * active soldiers, the time in the state and where the teams are. The Start methods enter a state
 * and give every team its orders, and OnFireTeamRespawned gives a returning team the orders that
 * fit the current state. The approaches are evaluated once, before the first gathering; their use
 * counts then carry over from round to round.
 */
#include "ai/PlatoonAI.h"
#include "behaviors/PlatoonBehaviors.h"
#include "behaviors/PlatoonOrderSteps.h"
#include "behaviors/TeamStateChange.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "frame/messages/VokStreamReader.h"
#include "unitai/TerrainAnalysis.h"

using namespace platoon_steps;

namespace {

constexpr const char* kAssault = PlatoonAssaultBehavior::kName;

// Teams are visited in index order and empty slots are skipped. The order matters when approaches
// are handed out, as each team sees the counts left by those before it.
template <typename Each>
void ForEachTeam(PlatoonAI& platoon, Each&& each) {
    for (std::uint32_t i = 0; i < platoon.GetNumberOfFireTeams(); ++i)
        if (FireTeamAI* team = platoon.GetFireTeamAI(i)) each(*team);
}

}  // namespace

// Going back to kUninitialized is what makes the next run with active soldiers evaluate the
// approaches for the new target.
void PlatoonAssaultBehavior::Reset() {
    mTargetLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mRetreatAllowed = true;
    mRangeScale = 1.0f;
    mOrderState = kUninitialized;
    Behavior::Reset();
}

// The scale stretches the ring and, in ExecutePlatoon, the approach and retreat times with it: a
// parameter of 60 and a scale of 1.5 give a range of 90.
float PlatoonAssaultBehavior::GatherRange() const {
    return AIParam(AIParams::aipPlatoonAssaultGatherRange) * mRangeScale;
}

float PlatoonAssaultBehavior::GetTimeInState() const { return Now() - mStateStartTime; }

// Every change of state while running must come through here, since the time limits count from
// mStateStartTime. The trace comes first because it needs the old state and its start time.
void PlatoonAssaultBehavior::SetState(std::int32_t state) {
    KQASSERT_TEXT(mOrderState != state, "mState != state");
    Trace(*this, kAssault, ": Leaving state ", mOrderState, ", lasted ", GetTimeInState(), " seconds");
    mOrderState = state;
    mStateStartTime = Now();
}

bool PlatoonAssaultBehavior::EvaluateApproaches() {
    // The qualified name is needed: inside the class the bare name would find this method instead
    // of the namespace's function.
    return platoon_steps::EvaluateApproaches(*this, kAssault, mTargetLocation, mTargetCell,
                                             mApproachUses, 2);
}

// The lowest score wins: earlier uses, plus a penalty for lying away from the team's side of the
// target, plus a random part up to 1. For side 0, direction 0 adds nothing, 1, 2, 6 and 7 add 1,
// and 3, 4 and 5 add 3. If direction 0 has two uses and its neighbours none, it scores at least 2
// and a neighbour wins.
std::int32_t PlatoonAssaultBehavior::ChooseApproach(KQRandom& random, const KQVector3& teamLocation) {
    if (!mApproachesValid) return -1;
    const KQVector3 away = teamLocation - mTargetLocation;
    const std::int32_t side = DirectionOf(away.x, away.y);
    std::int32_t best = -1;
    // A direction with a count of 255 can never score below this, so it is never chosen; if all
    // eight are like that, the result is -1.
    float bestScore = 255.0f;
    for (std::int32_t i = 0; i < 8; ++i) {
        float score = mApproachUses[i];
        if (side == (i + 3) % 8 || side == (i + 4) % 8 || side == (i + 5) % 8) score += 3.0f;
        else if (i != side) score += 1.0f;
        score += random.FloatRange(0.0f, 1.0f);
        if (score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// With a range of 60 and a half width of 10, a team beyond 70 walks in, one nearer than 50 looks
// for a place further out on its own side, and one in between stays. Squared distances spare the
// square root.
void PlatoonAssaultBehavior::GatherFireTeam(FireTeamAI& team) {
    const float range = GatherRange();
    team.ClearOrders();
    AppendChange(team, TeamStateChange::kKind_MoveROE, kMovementROEAdvance, false);
    AppendChange(team, TeamStateChange::kKind_CombatROE, kCombatROEAssault, false);
    const KQVector3 at = team.GetLocation();
    const float d2 = DistanceSquaredXY(at, mTargetLocation);
    const float outer = range + kRingHalfWidth;
    const float inner = range - kRingHalfWidth;
    KQVector3 destination;
    bool walk = false;
    if (d2 > outer * outer) {
        // The walk aims at the target itself, not at the ring: IsGathered clears the script of a
        // team not engaged once it finds it on the ring.
        destination = mTargetLocation;
        walk = true;
    } else if (d2 < inner * inner) {
        // If no place is found along that side, the team gets no walk and stays where it is.
        walk = SearchAlong(mTargetLocation, SideOf(mTargetLocation, at), range, destination);
    }
    if (walk) AppendLocation(team, destination);
}

void PlatoonAssaultBehavior::SendFireTeamToApproach(FireTeamAI& team) {
    team.ClearOrders();
    AppendChange(team, TeamStateChange::kKind_Alertness, 3, true);
    AppendChange(team, TeamStateChange::kKind_CombatROE, kCombatROEVale, false);
    const std::int32_t d = ChooseApproach(team.Random(), team.GetLocation());
    // Without a usable approach the team goes straight for the target, and no use is counted.
    if (d < 0) {
        AppendLocation(team, mTargetLocation);
        return;
    }
    Trace(*this, kAssault, ": Team ", team.GetOwnerID(), " using approach ", d);
    // Counted at once, so that the next team is drawn towards another direction.
    ++mApproachUses[d];
    KQVector3 point;
    KQASSERT_TEXT(mTargetCell != TerrainAnalysis::kNoStagingArea, "mTargetCell != kInvalidGridCellIndex");
    // A cell the grid no longer holds (a stored order on another grid) leaves the target itself.
    if (!ApproachPoint(mTargetCell, d, point)) point = mTargetLocation;
    AppendLocation(team, point);
    AppendCover(team, mTargetLocation - point);
}

void PlatoonAssaultBehavior::AdvanceFireTeam(FireTeamAI& team) {
    team.ClearOrders();
    AppendChange(team, TeamStateChange::kKind_Alertness, 3, true);
    AppendChange(team, TeamStateChange::kKind_CombatROE, kCombatROEAssault, false);
    AppendLocation(team, mTargetLocation);
    // The sum is the strength that ExecutePlatoon later compares the active soldiers with. A team
    // respawning during the advance adds to it too.
    mAttackerCount += team.GetNumActiveMembers();
}

// Looks for a place on the team's own side first, then for any staging area beyond the ring's
// outer edge.
void PlatoonAssaultBehavior::RetreatFireTeam(FireTeamAI& team) {
    const float range = GatherRange();
    KQVector3 found;
    bool ok = SearchAlong(mTargetLocation, SideOf(mTargetLocation, team.GetLocation()), range, found);
    if (!ok) ok = TerrainAnalysis::Get().FindStagingAreaBeyond(mTargetLocation, range + kRingHalfWidth, found);
    if (!ok) {
        KQChannelLine(0, "Warning: PlatoonAssaultBehavior cannot order retreat - no available staging areas");
        platoon_orders::Line(GetOwnerID(), "PlatoonAssaultBehavior: Team ", team.GetOwnerID(), " cannot retreat");
        return;
    }
    // Cleared only once a place is found, so a team that cannot retreat keeps the orders it had.
    ClearScripts(team);
    AppendChange(team, TeamStateChange::kKind_MoveROE, kMovementROEAdvanceAtAllCosts, true);
    AppendLocation(team, found);
}

void PlatoonAssaultBehavior::StartGathering(PlatoonAI& platoon) {
    SetState(kGathering);
    Trace(*this, kAssault, ": Gathering forces (target is ", mTargetLocation, ")");
    platoon.ClearPathAreas();
    ForEachTeam(platoon, [&](FireTeamAI& team) { GatherFireTeam(team); });
}

void PlatoonAssaultBehavior::StartMovingIntoPosition(PlatoonAI& platoon) {
    SetState(kMovingIntoPosition);
    Trace(*this, kAssault, ": Moving into position");
    // A range of 60 gives a flank area of radius 30 and an order area of radius 60. Both are set
    // before the teams get their routes.
    const float range = GatherRange();
    platoon.ClearPathAreas();
    PathArea target;
    target.Set(mTargetLocation, 0.5f * range, 0);
    platoon.SetFlankArea(target);
    PathArea destination;
    destination.Set(mTargetLocation, range, 0);
    platoon.SetOrderArea(destination);
    ForEachTeam(platoon, [&](FireTeamAI& team) { SendFireTeamToApproach(team); });
}

void PlatoonAssaultBehavior::StartAdvancing(PlatoonAI& platoon) {
    SetState(kAdvancing);
    Trace(*this, kAssault, ": Advancing on target");
    // Must be zeroed before the teams are sent, as AdvanceFireTeam adds to it; otherwise the last
    // round's attackers would count again.
    mAttackerCount = 0;
    platoon.ClearPathAreas();
    ForEachTeam(platoon, [&](FireTeamAI& team) { AdvanceFireTeam(team); });
    KQASSERT_TEXT(mAttackerCount != 0, "mAttackerCount != 0");
}

void PlatoonAssaultBehavior::StartPullingBack(PlatoonAI& platoon) {
    SetState(kPullingBack);
    Trace(*this, kAssault, ": Pulling back");
    // Merged before the retreat orders are given, so that these go to the teams as they are
    // afterwards.
    platoon.MergeWeakTeams();
    platoon.ClearPathAreas();
    PathArea target;
    target.Set(mTargetLocation, GatherRange(), 0);
    platoon.SetFlankArea(target);
    ForEachTeam(platoon, [&](FireTeamAI& team) { RetreatFireTeam(team); });
}

// More than a test: a team that has arrived is also turned to cover the target. A return inside
// the lambda ends only that team's turn, so the others are still handled after one is found
// missing.
bool PlatoonAssaultBehavior::IsGathered(PlatoonAI& platoon) {
    const float range = GatherRange();
    const float outer = range + kRingHalfWidth;
    const float inner = range - kRingHalfWidth;
    bool gathered = true;
    ForEachTeam(platoon, [&](FireTeamAI& team) {
        if (!IsActive(team)) return;
        const KQVector3 at = team.GetLocation();
        const float d2 = DistanceSquaredXY(at, mTargetLocation);
        // A team off the ring holds up the platoon only while it still has something in its
        // script; with an empty script it counts as gathered where it stands.
        if (!team.IsScriptEmpty() && (d2 > outer * outer || d2 < inner * inner)) {
            gathered = false;
            return;
        }
        // Gathered (on the ring, or with nothing left to do): it covers the target from there.
        if (IsEngaged(team) || team.IsTopBehavior(kTeamCoverBehaviorType)) return;
        ClearScripts(team);
        PushCover(team, mTargetLocation - at);
    });
    return gathered;
}

// Here only the distance counts, with no outer limit and no exception for an empty script. With a
// range of 60, a team at 59 holds up the platoon and one at 60 does not.
bool PlatoonAssaultBehavior::IsPulledBack(PlatoonAI& platoon) {
    const float range = GatherRange();
    bool pulledBack = true;
    ForEachTeam(platoon, [&](FireTeamAI& team) {
        if (!IsActive(team)) return;
        const KQVector3 at = team.GetLocation();
        if (DistanceSquaredXY(at, mTargetLocation) < range * range) {
            pulledBack = false;
            return;
        }
        if (IsEngaged(team) || team.IsTopBehavior(kTeamCoverBehaviorType)) return;
        ClearScripts(team);
        PushCover(team, mTargetLocation - at);
    });
    return pulledBack;
}

// One active team near the target and not engaged is enough; a team still fighting there does not
// count.
bool PlatoonAssaultBehavior::IsObjectiveReached(const PlatoonAI& platoon) const {
    for (std::uint32_t i = 0; i < platoon.GetNumberOfFireTeams(); ++i) {
        const FireTeamAI* team = platoon.GetFireTeamAI(i);
        if (team && IsActive(*team) && !IsEngaged(*team) &&
            DistanceSquaredXY(team->GetLocation(), mTargetLocation) < kObjectiveSquared)
            return true;
    }
    return false;
}

// At most one change of state a run. Whenever no soldier is active, the states after gathering
// fall back to it, and gathering waits for soldiers to return.
void PlatoonAssaultBehavior::ExecutePlatoon(PlatoonAI* platoon) {
    if (!platoon) return;
    const std::uint32_t active = platoon->GetNumActiveSoldiers();
    switch (mOrderState) {
    case kUninitialized:
        if (active > 0) {
            mApproachesValid = EvaluateApproaches();
            StartGathering(*platoon);
        }
        return;
    case kGathering:
        // IsGathered stands before the time limit so that it runs each time and turns arriving
        // teams to cover; with the two swapped, it would be skipped once the time is up.
        if (active > 0 && (IsGathered(*platoon) || GetTimeInState() > AIParam(AIParams::aipPlatoonAssaultMaxGatherTime)))
            StartMovingIntoPosition(*platoon);
        return;
    case kMovingIntoPosition:
        if (active == 0) StartGathering(*platoon);
        else if (GetTimeInState() > AIParam(AIParams::aipPlatoonAssaultMaxApproachTime) * mRangeScale)
            StartAdvancing(*platoon);
        return;
    case kAdvancing: {
        if (active == 0) {
            StartGathering(*platoon);
            return;
        }
        // The minimum time keeps a team that already stands near the target from ending the
        // advance as soon as it starts.
        if (GetTimeInState() > AIParam(AIParams::aipPlatoonAssaultMinAdvanceTime) && IsObjectiveReached(*platoon)) {
            SetState(kHoldingObjective);
            Trace(*this, kAssault, ": Holding objective");
            return;
        }
        // Without leave to retreat, the advance ends only at the objective or when nobody is
        // active.
        if (!mRetreatAllowed) return;
        // Without counted attackers the strength says nothing: only the time pulls back.
        const bool weakened = mAttackerCount != 0 && static_cast<float>(active) / static_cast<float>(mAttackerCount) <
                                                         AIParam(AIParams::aipPlatoonAssaultRetreatThreshold);
        // With 12 attackers counted and a threshold of 0.5, 5 active soldiers (about 0.42) pull
        // back and 6 (exactly 0.5) fight on.
        if (weakened || GetTimeInState() > AIParam(AIParams::aipPlatoonAssaultMaxAdvanceTime)) StartPullingBack(*platoon);
        return;
    }
    case kPullingBack:
        if (active == 0 || IsPulledBack(*platoon) ||
            GetTimeInState() > AIParam(AIParams::aipPlatoonAssaultMaxRetreatTime) * mRangeScale)
            StartGathering(*platoon);
        return;
    case kHoldingObjective:
        if (active == 0) StartGathering(*platoon);
        return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

// A team that comes back during a pull-back is sent to the ring, where the platoon gathers next.
// During the hold it goes to the objective, and what it adds to the attacker count is zeroed at
// the next advance.
void PlatoonAssaultBehavior::OnFireTeamRespawned(FireTeamAI* team) {
    if (!team) return;
    switch (mOrderState) {
    case kUninitialized: return;
    case kGathering:
    case kPullingBack: GatherFireTeam(*team); return;
    case kMovingIntoPosition:
        SendFireTeamToApproach(*team);
        return;
    case kAdvancing:
    case kHoldingObjective: AdvanceFireTeam(*team); return;
    default: KQASSERT_TEXT(false, "false"); return;
    }
}

// The eight use counts are written one byte each without a length, so ReadFields must take exactly
// eight.
void PlatoonAssaultBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mTargetLocation);
    VokPut<std::uint16_t>(out, mTargetCell);
    VokPut<std::uint8_t>(out, mRetreatAllowed ? 1 : 0);
    VokPut<float>(out, mRangeScale);
    VokPut<std::int32_t>(out, mOrderState);
    VokPut<float>(out, mStateStartTime);
    VokPut<std::uint8_t>(out, mApproachesValid ? 1 : 0);
    for (std::uint8_t use : mApproachUses) VokPut<std::uint8_t>(out, use);
    VokPut<std::uint32_t>(out, mAttackerCount);
}

bool PlatoonAssaultBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 target = in.Vector();
    const std::uint16_t cell = in.Get<std::uint16_t>();
    const bool retreat = in.Get<std::uint8_t>() != 0;
    const float scale = in.Get<float>();
    const std::int32_t state = in.Get<std::int32_t>();
    const float start = in.Get<float>();
    const bool valid = in.Get<std::uint8_t>() != 0;
    std::uint8_t uses[8];
    in.Bytes(uses, sizeof uses);
    const std::uint32_t attackers = in.Get<std::uint32_t>();
    // The check relies on kUninitialized and kHoldingObjective being the lowest and highest
    // states; a new state must lie between them or move these limits.
    if (in.Ok() && (state < kUninitialized || state > kHoldingObjective)) in.Fail("assault state", static_cast<std::uint32_t>(state));
    if (!in.Ok()) return false;
    // Nothing is assigned before this point, so a bad stream or state leaves the running order
    // unchanged.
    mTargetLocation = target;
    mTargetCell = cell;
    mRetreatAllowed = retreat;
    mRangeScale = scale;
    mOrderState = state;
    mStateStartTime = start;
    mApproachesValid = valid;
    for (std::uint32_t d = 0; d < 8; ++d) mApproachUses[d] = uses[d];
    mAttackerCount = attackers;
    return true;
}
