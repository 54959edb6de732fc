/*
 * Answers the combat handlers' questions about objects, items and game state, giving null or false
 * when the service or controller asked is absent, and measures point-to-segment distance.
 */
#include "simulation/shots/SimCombatChecks.h"

#include <algorithm>

#include "frame/system/IKQSystemDirectory.h"
#include "simulation/SimObjectLookups.h"
#include "state/IVokStateMgr.h"

namespace sim_combat {

namespace {
constexpr std::uint8_t kPhase_PostAction = 7;
}  // namespace

VokSimController* FindController(std::uint32_t id) { return sim_lookup::GetVokSimController(id); }

bool IsServer() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsServer();
}

bool IsPostAction() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // The phase sits above the low 24 bits, so a state of 0x07000012 counts as phase 7.
    return state && (state->GetGameState() >> 24) == kPhase_PostAction;
}

IInventoryItem* ItemAt(const VokSimController* controller, std::int32_t slot) {
    return controller ? dynamic_cast<IInventoryItem*>(controller->GetItem(slot)) : nullptr;
}

float DistanceToSegment(const KQVector3& point, const KQVector3& start, const KQVector3& direction, float length) {
    // With length 10, a point 13 along and 4 aside is clamped to the end: sqrt(9 + 16) = 5.
    const float along = std::clamp((point - start).Dot(direction), 0.0f, length);
    return (point - (start + direction * along)).Length();
}

}  // namespace sim_combat
