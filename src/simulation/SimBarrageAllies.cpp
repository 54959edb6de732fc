/*
 * Walks the simulation manager's linked list of controllers and appends the id of each player ally
 * to the caller's array, which is not cleared first.
 */
#include "simulation/SimBarrageAllies.h"

#include "core/debug/KQAssertText.h"
#include "sim/IVokSimulationMgr.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/controller/VokSimController.h"

SimBarrageAllies& SimBarrageAllies::Instance() {
    static SimBarrageAllies sAllies;
    return sAllies;
}

void SimBarrageAllies::CollectPlayerAllies(KQArray<std::int32_t>& ids) {
    IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    KQASSERT_TEXT(sim != nullptr, "ism");
    if (!sim) return;
    IVokSimController* head = sim->GetControllerListHead();
    const IVokSimController* end = sim->GetControllerListEnd();
    if (!head) return;
    // The walk starts after the head, which is never tested itself, and stops at the end entry or
    // at a null link.
    for (IVokSimController* c = head->GetNextController(); c && c != end; c = c->GetNextController()) {
        const VokSimController* controller = c->GetVokSimController();
        if (controller && controller->IsPlayerAlly()) ids.Add(static_cast<std::int32_t>(controller->GetGameObjectID()));
    }
}
