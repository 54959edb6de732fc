// FireTeamMembers: how the fire team's code reads a member's soldier (its body of this
// frame): dead, AI-driven, available, where it stands, wounded; and a behaviour made by type.
#pragma once

#include <cstdint>

#include "ai/BehaviorClasses.h"
#include "ai/IHumanAI.h"
#include "core/math/KQVector.h"
#include "frame/clock/KQClockMgr.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/controller/VokSimController.h"

namespace fireteam {

inline float Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    return clock ? clock->GetCurrentTime() : 0.0f;
}

inline const VokSimController* Body(const IHumanAI* member) { return member ? member->GetBody() : nullptr; }

inline bool IsDead(const IHumanAI* member) {
    const VokSimController* body = Body(member);
    return !body || body->IsOutOfAction();
}

inline bool IsAIDriven(const IHumanAI* member) {
    const VokSimController* body = Body(member);
    return body && body->IsAIControlled();
}

inline bool IsAvailable(const IHumanAI* member) { return member && member->AcceptingOrders(); }

inline KQVector3 LocationOf(const IHumanAI* member) {
    const VokSimController* body = Body(member);
    return body ? body->GetWorldPosition() : KQVector3(0.0f, 0.0f, 0.0f);
}

inline bool IsWounded(const IHumanAI* member) {
    const VokSimController* body = Body(member);
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    if (!human) return false;
    return human->IsWoundedInHead() || human->IsWoundedInTorso() || human->IsWoundedInLeftArm() ||
           human->IsWoundedInRightArm() || human->IsWoundedInLeftLeg() || human->IsWoundedInRightLeg();
}

inline float DistanceSquared(const KQVector3& a, const KQVector3& b) { return (a - b).LengthSquared(); }

inline float DistanceSquaredXY(const KQVector3& a, const KQVector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The point an enemy is known at: a soldier's eyes, any other object's view position.
inline KQVector3 SeenAt(const VokSimController& object) { return object.GetViewPosition(); }

// A behaviour of that type from its class's pool; null when the behaviours' layer has no
// such class.
inline Behavior* NewBehavior(std::int32_t type) { return BehaviorClassTable::AllocateByType(type); }

}  // namespace fireteam
