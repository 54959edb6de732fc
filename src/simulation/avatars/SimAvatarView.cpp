/*
 * Looks the soldier or its local player up afresh on each call and falls back to a default when
 * the lookup finds nothing, so callers need no failure path of their own.
 */
#include "simulation/avatars/SimAvatarView.h"

#include <cmath>

#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "state/statemgr/VokStateMgr.h"

float SimAvatarView::GetFieldOfView(std::uint32_t target) const {
    const VokSimController* controller = sim_lookup::GetVokSimController(target);
    const ISimHuman* soldier = controller ? controller->GetSimHumanInterfaceConst() : nullptr;
    if (!soldier) return kDefaultFieldOfView;
    const float view = soldier->GetCurrentFieldOfView();
    // NaN, infinity, zero and negative views all yield the default; the sign test alone would let
    // infinity through.
    return std::isfinite(view) && view > 0.0f ? view : kDefaultFieldOfView;
}

std::uint8_t SimAvatarView::GetLookNotInverted(std::uint32_t target) const {
    VokStateMgr* state = VokStateMgr::Get();
    if (!state) return 1;
    const std::uint8_t player = state->FindPlayerByAvatar(target);
    if (player >= kMaxSplitScreenViews) return 1;
    return state->GetPlayerOptions(player).mLookNotInverted;
}
