// PlatoonOrderSupport: what the player's platoon's order code shares: a line to the debugging
// tool, the usable soldier, the scene's navigation mesh, the AI manager's path finder and the
// ground-plane geometry of the orders.
#pragma once

#include <cmath>
#include <cstdint>

#include "ai/FireTeamMembers.h"
#include "ai/IHumanAI.h"
#include "ai/IPathFinder.h"
#include "ai/VokAIMgr.h"
#include "core/math/KQVector.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace platoon_orders {

// One line to the debugging tool's text stream, sent as one record about ownerID.
template <typename... Parts>
void Line(std::int32_t ownerID, const Parts&... parts) {
    DruvoAccess& link = DruvoAccess::Get();
    (link.GetTextStream() << ... << parts);
    link.FlushText(ownerID);
}

inline const ISimHuman* HumanOf(const IHumanAI* member) {
    const VokSimController* body = fireteam::Body(member);
    return body ? body->GetSimHumanInterfaceConst() : nullptr;
}

// Neither dead nor incapacitated.
inline bool IsUsable(const IHumanAI* member) {
    const VokSimController* body = fireteam::Body(member);
    if (!body || body->IsDead()) return false;
    const ISimHuman* human = body->GetSimHumanInterfaceConst();
    return !human || !human->IsIncapacitated();
}

inline std::uint32_t IDOf(const IHumanAI* member) { return member ? member->GetControllerID() : 0xFFFFFFFFu; }

inline NavigationMesh* NavMesh() {
    const SimScene* scene = SimScene::Get();
    return scene ? scene->GetNavigationMesh() : nullptr;
}

inline IPathFinder* Finder() {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? mgr->GetPathFinder() : nullptr;
}

inline KQVector3 Flat(const KQVector3& v) { return KQVector3(v.x, v.y, 0.0f); }

// The vector scaled to length 1; a vector of no length is left as it is.
inline KQVector3 Normalized(const KQVector3& v) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

}  // namespace platoon_orders
