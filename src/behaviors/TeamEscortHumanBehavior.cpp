/*
 * Walks a fire team to a soldier, follows him while his joining is pending, then sends the members
 * home. Each run looks the soldier up again and advances a small state machine by at most one
 * step. Catching up replaces the script with a single team walk, and the walking state executes it
 * until the script is empty. The watching state then either starts another walk, if he has moved
 * off, or moves on towards the release.
 */
#include "behaviors/TeamEscortHumanBehavior.h"

#include <cmath>

#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/VokAIMgr.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/TeamMoves.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/constants/SimConstants.h"
#include "world/cover/KQPathFunctions.h"

using cover_behaviors::Line;

namespace {

constexpr std::uint32_t kNoSoldier = 0xFFFFFFFFu;

// Falls back to 2 when the simulation constants are not loaded.
float FollowDistance() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetFollowDistance() : 2.0f;
}

float ProbeRadius() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetNavMeshProbeRadius() : KQPathFunctions::kProbeRadius;
}

}  // namespace

void TeamEscortHumanBehavior::Reset() {
    // This id marks that no soldier is set; a run in that condition skips the lookup and ends the
    // order at once.
    mTargetID = kNoSoldier;
    mDistance = 1.0f;
    mEscortState = kCatchUp;
    mCatchUpPoint = KQVector3(0.0f, 0.0f, 0.0f);
    Behavior::Reset();
}

void TeamEscortHumanBehavior::CatchUp(FireTeamAI& team, const IHumanAI& target) {
    const KQVector3 at = fireteam::LocationOf(&target);
    const float near = FollowDistance();
    // Compares squared lengths to spare a root. While the soldier stays within the follow distance
    // of the last point, neither script nor state changes, so the team is not sent off again for
    // each small step he takes.
    if (fireteam::DistanceSquared(at, mCatchUpPoint) <= near * near) return;
    KQVector3 dir = at - team.GetLocation();
    const float length = std::sqrt(dir.LengthSquared());
    // A team standing exactly on the soldier has no direction to him; the zero vector avoids a
    // division by zero and makes his own place the goal.
    dir = length > 0.0f ? dir * (1.0f / length) : KQVector3(0.0f, 0.0f, 0.0f);
    // With a probe radius of 0.4 the goal lies 0.9 short: team at x = 0, soldier at x = 10, goal
    // at x = 9.1. With a follow distance of 2, the team gets a new walk only once he is beyond x =
    // 11.1 on that line.
    mCatchUpPoint = at - dir * (kCatchUpProbeRadii * ProbeRadius());
    Line(GetOwnerID(), team.GetName().CStr(), ": catching up with target hostage");
    // The old walk goes first, so the script never holds an outdated goal beneath the new one.
    Clear();
    if (TeamLocationBehavior* walk = TeamLocationBehavior::Allocate()) {
        walk->SetLocation(mCatchUpPoint);
        PushFront(walk);
    }
    mEscortState = kWalk;
}

void TeamEscortHumanBehavior::ReleaseMembers(FireTeamAI& team) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    // The count is taken before the loop and index 0 is used each time, because the loop relies on
    // a returned member leaving the list and the next one moving up.
    const std::uint32_t count = team.GetNumMembers();
    for (std::uint32_t i = 0; i < count; ++i) {
        IHumanAI* first = team.GetHumanAI(0);
        if (first && mgr) mgr->ReturnToHomeFireTeam(first);
    }
}

void TeamEscortHumanBehavior::ExecuteFireTeam(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    FireTeamAI* team = cover_behaviors::FireTeamOf(ai);
    if (!team) return;
    const char* prefix = team->GetName().CStr();
    const VokAIMgr* mgr = VokAIMgr::Get();
    IHumanAI* target = mgr && mTargetID != kNoSoldier ? mgr->GetHumanAIByID(mTargetID) : nullptr;
    if (!target || !target->GetBody()) {
        KQASSERT_TEXT(false, "mTargetAI");
        Line(GetOwnerID(), prefix, " Escort target not found. GameObjectID:  ", mTargetID);
        completed = true;
        ReleaseMembers(*team);
        return;
    }
    // Reads the body, so it must stay behind the check above that the body exists.
    if (target->GetBody()->IsDead()) {
        Line(GetOwnerID(), prefix, " Escorted AI died.");
        completed = true;
        ReleaseMembers(*team);
        return;
    }
    switch (mEscortState) {
    case kCatchUp: CatchUp(*team, *target); break;
    case kWalk:
        if (IsScriptEmpty()) {
            Line(GetOwnerID(), prefix, ": We must be there, eh?");
            mEscortState = kWatch;
        } else if (target->HasJoinedKorrinTeam()) {
            // Once he has joined, the rest of the walk is pointless. Emptying the script lets the
            // next run take the branch above and go on to watching.
            Clear();
        } else {
            KQScript::Execute(ai);
        }
        break;
    case kWatch:
        // While the join is pending this state lasts until he strays from the last point; CatchUp
        // then sets the walking state itself.
        if (!target->IsKorrinJoinPending())
            mEscortState = kWalkBack;
        else
            CatchUp(*team, *target);
        break;
    case kWalkBack:
        if (IsScriptEmpty()) {
            Line(GetOwnerID(), prefix, ": We must be back with alpha, eh?");
            mEscortState = kRelease;
        } else {
            KQScript::Execute(ai);
        }
        break;
    case kRelease:
        completed = true;
        ReleaseMembers(*team);
        break;
    // ReadFields accepts the state number unchecked, so a value outside the enum ends up here and
    // ends the order.
    default:
        KQASSERT_TEXT(false, "0");
        completed = true;
        break;
    }
}

void TeamEscortHumanBehavior::WriteFields(std::ostream& out) const {
    // ReadFields takes these four values in the same order and widths; a change here must be made
    // there too.
    VokPut<std::uint32_t>(out, mTargetID);
    VokPut<float>(out, mDistance);
    VokPut<std::int32_t>(out, mEscortState);
    VokPutVector(out, mCatchUpPoint);
}

bool TeamEscortHumanBehavior::ReadFields(VokStreamReader& in) {
    const std::uint32_t target = in.Get<std::uint32_t>();
    const float distance = in.Get<float>();
    const std::int32_t state = in.Get<std::int32_t>();
    const KQVector3 point = in.Vector();
    // Nothing is assigned until all the reads have succeeded, so a cut-off stream cannot leave a
    // half-restored order.
    if (!in.Ok()) return false;
    mTargetID = target;
    mDistance = distance;
    mEscortState = state;
    mCatchUpPoint = point;
    return true;
}
