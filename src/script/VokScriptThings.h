// VokScriptThings: how the queries and the unit responses reach what a script's ids stand for: the
// simulated object of a game object id, its soldier, the level of a unit id and the mission's zones.
#pragma once

#include <cstdint>

#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "human/soldier/SimHuman.h"
#include "script/VokScriptMembers.h"
#include "script/VokScriptMgr.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/IVokSimController.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"

namespace vok_script {

// The simulated object of the game object id; null when there is none.
inline VokSimController* ControllerOf(std::uint32_t objectID) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    IVokSimController* controller = objects ? objects->GetVokSimController(objectID) : nullptr;
    return controller ? controller->GetVokSimController() : nullptr;
}

// The soldier's queries of the game object id; null for anything but a soldier.
inline ISimHuman* HumanOf(std::uint32_t objectID) {
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    return objects ? objects->GetSimHuman(objectID) : nullptr;
}

// The soldier object itself, for what only it does (kill, wound, teleport).
inline SimHuman* SoldierOf(std::uint32_t objectID) { return dynamic_cast<SimHuman*>(ControllerOf(objectID)); }

// The map object of the name; null for none or an empty name.
inline VokSimController* FindNamedController(const KQString& name) {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    return sim && name.Length() > 0 ? sim->FindControllerByName(name.CStr()) : nullptr;
}

// A unit id's level: 255 in the platoon field is a company, else 255 in the team field a platoon.
inline Level LevelOf(std::uint32_t unit) {
    if (PlatoonOf(unit) == 0xFF) return Level::kCompany;
    return TeamOf(unit) == 0xFF ? Level::kPlatoon : Level::kTeam;
}

inline std::uint32_t MakeUnit(std::uint32_t company, std::uint32_t platoon = 0xFF, std::uint32_t team = 0xFF) {
    return company << 24 | (platoon & 0xFF) << 16 | (team & 0xFF) << 8;
}

// The first zone of the mission's setup with the script id (taken through its zone variable when
// bound); null when there is none or no mission.
inline const SetupFileZoneEntry* FindSetupZone(const VokScriptMgr& s, std::int32_t zoneID) {
    s.LookupZone(zoneID, zoneID);
    const SetupFileData* setup = VokScriptMgr::GetMissionSetup();
    for (std::uint32_t i = 0; setup && i < setup->GetNumZones(); ++i)
        if (setup->GetZone(i).mScriptId == zoneID) return &setup->GetZone(i);
    return nullptr;
}

}  // namespace vok_script
