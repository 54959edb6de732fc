// TeamFightQueries: what the fire team's fights (the engagement, the open fight, the hold and
// the zone fights) ask of the fire team and of its members, each in one place; where the
// fire team keeps no such record yet (threat values), the least answer that serves is here.
// Also the orders these fights give a member, built the same way by each of them.
#pragma once

#include <cstdint>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IHumanAI.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/RunForCoverBehavior.h"
#include "core/math/KQVector.h"
#include "unitai/HumanAI.h"

namespace team_fight {

using cover_behaviors::FireTeamOf;
using cover_behaviors::Line;
using cover_behaviors::Now;

// Available: he takes orders (alive, not terrified).
inline bool IsAvailable(const IHumanAI* member) { return fireteam::IsAvailable(member); }
inline KQVector3 LocationOf(const IHumanAI* member) { return fireteam::LocationOf(member); }
inline bool HasContacts(const FireTeamAI& team) { return team.GetNumEnemies() != 0; }

// The contact status: the fire team's alert state (above 1: the enemy knows of the team).
inline std::int32_t ContactStatus(const FireTeamAI& team) { return cover_behaviors::ContactStatus(team); }

// The known enemy nearest the point (vehicles only when asked); null when none.
inline const FireTeamEnemy* NearestContact(const FireTeamAI& team, const KQVector3& point, bool includeVehicles) {
    return team.FindClosestEnemy(point, includeVehicles);
}

// The known enemy of the highest threat value above 0. The records hold no threat value of
// their own yet: a confirmed enemy still standing counts 1, any other 0, and the first of the
// equals wins.
inline const FireTeamEnemy* BiggestContact(const FireTeamAI& team) { return team.FindEnemy(true); }

// Where the enemy added last was known; false when none was.
inline bool LastContactLocation(const FireTeamAI& team, KQVector3& location) {
    const FireTeamEnemy* latest = team.FindLatestEnemy();
    if (latest) location = latest->mLocation;
    return latest != nullptr;
}

// The member's nearest contact without vehicles, else (fallback) the contact added last.
inline bool NearestContactOf(const FireTeamAI& team, const IHumanAI* member, KQVector3& location, bool fallback) {
    if (const FireTeamEnemy* nearest = NearestContact(team, LocationOf(member), false)) {
        location = nearest->mLocation;
        return true;
    }
    return fallback && LastContactLocation(team, location);
}

// The first member whose head is not an engagement of a threat, whose firearm can fire fully
// automatic and whose soldier is AI-driven; null when none.
inline IHumanAI* FullAutoMember(const FireTeamAI& team) {
    for (std::uint32_t i = 0; i < team.GetNumMembers(); ++i) {
        IHumanAI* member = team.GetHumanAI(i);
        HumanAI* human = HumanAI::Of(member);
        if (!human || !fireteam::IsAIDriven(member) || human->IsTopBehavior(kEngageThreatBehaviorType)) continue;
        if (human->GetHumanAIInventory().CanFireFullAuto()) return member;
    }
    return nullptr;
}

// The member's script is empty or its head covers an area.
inline bool IsIdleOrCovering(IHumanAI* member) {
    const Behavior* head = member->GetAI().TopBehavior();
    return !head || head->Type() == kCoverAreaBehaviorType;
}

// A name for the trace lines.
inline const char* NameOf(IHumanAI* member) { return member->GetAI().GetName().CStr(); }

// The orders, each pushed at the front of the member's script.
inline void PushCoverArea(IHumanAI* member, const KQVector3& point, float halfAngle, float endTime = -1.0f) {
    if (CoverAreaBehavior* cover = CoverAreaBehavior::Allocate()) {
        cover->SetArea(point, KQVector3(1.0f, 0.0f, 0.0f), halfAngle);
        if (endTime >= 0.0f) cover->SetEndTime(endTime);
        member->GetAI().PushFront(cover);
    }
}
inline void PushCoverArea(IHumanAI* member, const KQVector3& point) {
    PushCoverArea(member, point, AIParam(AIParams::aipStandardCoverHalfAngle));
}
inline void PushRunForCover(IHumanAI* member, const KQVector3& threat, float radius) {
    if (RunForCoverBehavior* run = RunForCoverBehavior::Allocate()) {
        run->SetThreatLocation(threat);
        run->SetSearchRadius(radius);
        member->GetAI().PushFront(run);
    }
}
inline void PushSuppress(IHumanAI* member, const KQVector3& point, float endTime) {
    if (SuppressBehavior* suppress = SuppressBehavior::Allocate()) {
        suppress->SetTargetLocation(point);
        suppress->SetEndTime(endTime);
        member->GetAI().PushFront(suppress);
    }
}
inline void PushProbe(IHumanAI* member, const KQVector3& point, float maxDistance = -1.0f) {
    if (ProbeBehavior* probe = ProbeBehavior::Allocate()) {
        probe->SetTarget(point);
        if (maxDistance > 0.0f) probe->SetMaxDistance(maxDistance);
        member->GetAI().PushFront(probe);
    }
}
inline void PushLocation(IHumanAI* member, const KQVector3& point, std::int32_t moveMode) {
    if (LocationBehavior* walk = LocationBehavior::Allocate()) {
        walk->SetLocation(point);
        walk->SetMoveMode(moveMode);
        member->GetAI().PushFront(walk);
    }
}

}  // namespace team_fight
