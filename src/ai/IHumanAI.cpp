/*
 * Answers questions about a soldier from its current body or team, each with a fixed fallback when
 * that pointer is null.
 */
#include "ai/IHumanAI.h"

#include "ai/FireTeamAI.h"
#include "simulation/controller/VokSimController.h"

KQVector3 IHumanAI::GetLeaderFacing() const {
    const VokSimController* body = GetBody();
    return body ? body->GetFacingDirection() : KQVector3(1.0f, 0.0f, 0.0f);
}

KQVector3 IHumanAI::GetWatchPoint() const {
    const VokSimController* body = GetBody();
    // A body at (5, 0, 0) with facing (1, 0, 0) gives (15, 0, 0).
    return body ? body->GetWorldPosition() + body->GetFacingDirection() * 10.0f : KQVector3(0.0f, 0.0f, 0.0f);
}

bool IHumanAI::IsInActiveTeam() const {
    const FireTeamAI* team = GetFireTeam();
    // A team with no active members counts as no team.
    return team && team->GetNumActiveMembers() > 0;
}
