// The message table of the simulation manager's shot, explosion, mission-load and small handlers.
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/VokSimulationMgr.h"

namespace {

using Handler = KQGameMessageHandler<VokSimulationMgr>;

struct CombatMessage {
    std::uint16_t mID;
    Handler::Method mMethod;
};
const CombatMessage kCombatMessages[] = {
    {kMsgID_Gunshot, &VokSimulationMgr::HandleGunshot},
    {kMsgID_GunshotHitWorld, &VokSimulationMgr::HandleWorldShot},
    {kMsgID_GunshotHitController, &VokSimulationMgr::HandleGunshotHitController},
    {kMsgID_GunshotMissed, &VokSimulationMgr::HandleGunshotMissed},
    {kMsgID_ControllerFiredWeapon, &VokSimulationMgr::HandleControllerFiredWeapon},
    {kMsgID_ControllerStartedShooting, &VokSimulationMgr::HandleControllerStartedShooting},
    {kMsgID_ControllerStoppedShooting, &VokSimulationMgr::HandleControllerStoppedShooting},
    {kMsgID_HumanChangedMagazines, &VokSimulationMgr::HandleHumanChangedMagazine},
    {kMsgID_HumanChangedSelector, &VokSimulationMgr::HandleHumanChangedSelector},
    {kMsgID_WorldDamaged, &VokSimulationMgr::HandleWorldDamaged},
    {kMsgID_HumanDamaged, &VokSimulationMgr::HandleHumanDamaged},
    {kMsgID_ControllerDamaged, &VokSimulationMgr::HandleControllerDamaged},
    {kMsgID_VehicleDamaged, &VokSimulationMgr::HandleVehicleDamaged},
    {kMsgID_RigidBodyDamaged, &VokSimulationMgr::HandleRigidBodyDamaged},
    {kMsgID_DetonateProjectile, &VokSimulationMgr::HandleDetonateProjectile},
    {kMsgID_DetonateExplosive, &VokSimulationMgr::HandleDetonateExplosive},
    {kMsgID_ControllerThrewItem, &VokSimulationMgr::HandleControllerThrewItem},
    {kMsgID_ControllerPlacedItem, &VokSimulationMgr::HandleControllerPlacedItem},
    {kMsgID_ManipulateController, &VokSimulationMgr::HandleManipulateController},
    {kMsgID_SetHumanKit, &VokSimulationMgr::HandleSetHumanKit},
    {kMsgID_LoadMission, &VokSimulationMgr::HandleLoadMission},
    {kMsgID_LoadCharacterGlob, &VokSimulationMgr::HandleLoadCharacterGlob},
    {kMsgID_DecrementCharacterGlobCounts, &VokSimulationMgr::HandleDecrementCharacterGlobCounts},
    {kMsgID_LoadTOE, &VokSimulationMgr::HandleLoadTOE},
    {kMsgID_LoadMissionComplete, &VokSimulationMgr::HandleLoadMissionComplete},
    {kMsgID_FirstFrameRendered, &VokSimulationMgr::HandleFirstFrameRendered},
    {kMsgID_ActivatePhysics, &VokSimulationMgr::HandleActivatePhysics},
    {kMsgID_ActivateNavMeshSection, &VokSimulationMgr::HandleActivateNavMeshSection},
    {kMsgID_DeactivateNavMeshSection, &VokSimulationMgr::HandleDeactivateNavMeshSection},
    {kMsgID_UpdateAlertness, &VokSimulationMgr::HandleUpdateAlertness},
    {kMsgID_RequestSupplyPointUsage, &VokSimulationMgr::HandleRequestSupplyPointUsage},
    {kMsgID_SupplyPointUsed, &VokSimulationMgr::HandleSupplyPointUsed},
    {kMsgID_CreateSupplyPoint, &VokSimulationMgr::HandleCreateSupplyPoint},
    {kMsgID_SetSupplyPointHideShow, &VokSimulationMgr::HandleSetSupplyPointHideShow},
};

}  // namespace

void VokSimulationMgr::RegisterCombatHandlers(VokSimulationMgr* self) {
    for (const CombatMessage& each : kCombatMessages) Handler::Register(self, each.mID, each.mMethod, 0);
}

void VokSimulationMgr::UnregisterCombatHandlers(VokSimulationMgr* self) {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!bus) return;
    for (const CombatMessage& each : kCombatMessages) bus->UnregisterProcessor(each.mID, self);
}
