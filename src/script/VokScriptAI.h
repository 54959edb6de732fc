// VokScriptAI: how the plan, AI-control and vehicle-AI responses reach the AI behind a script's
// unit id or game object id.
#pragma once

#include <cstdint>

#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "script/VokScriptMembers.h"
#include "unitai/HumanAI.h"
#include "unitai/VehicleAI.h"

namespace vok_script {

inline std::int32_t Part(std::uint32_t index) { return static_cast<std::int32_t>(index); }

inline FireTeamAI* FireTeamAIOf(std::uint32_t unit) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? mgr->GetFireTeamAI(Part(CompanyOf(unit)), Part(PlatoonOf(unit)), Part(TeamOf(unit))) : nullptr;
}

inline PlatoonAI* PlatoonAIOf(std::uint32_t unit) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? mgr->GetPlatoonAI(Part(CompanyOf(unit)), Part(PlatoonOf(unit))) : nullptr;
}

inline HumanAI* HumanAIOf(std::uint32_t objectID) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? HumanAI::Of(mgr->GetHumanAIByID(objectID)) : nullptr;
}

inline VehicleAI* VehicleAIOf(std::uint32_t objectID) {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr ? VehicleAI::Of(mgr->GetVehicleAIByID(objectID)) : nullptr;
}

}  // namespace vok_script
