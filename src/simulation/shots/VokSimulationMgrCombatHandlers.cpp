// The message table of the simulation manager's shot, explosion, mission-load and small handlers.
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/VokSimulationMgr.h"

namespace {

using Handler = KQGameMessageHandler<VokSimulationMgr>;

// One row ties a message id to the member function that answers it, so registering and
// unregistering read the same list. A handler added as a row is hooked up and taken down with no
// other change in this file.
struct CombatMessage {
    std::uint16_t mID;
    Handler::Method mMethod;
    // The empty default means that a row may leave this value out, as the rows for Gunshot,
    // DetonateProjectile and FirstFrameRendered do.
    KQSenderRights mRights = {};  // who besides this console may send it
};
// Rows about what a controller does, such as firing, throwing or changing magazines, mostly take
// the owner's word as well as the host's. Rows that carry the host's decisions, such as
// WorldDamaged or LoadMission, take the host alone. The handlers of several HostOrOwner rows check
// the sender again once they have found the object, because only then is its owner known.
const CombatMessage kCombatMessages[] = {
    {kMsgID_Gunshot, &VokSimulationMgr::HandleGunshot},
    {kMsgID_GunshotHitWorld, &VokSimulationMgr::HandleWorldShot, KQSenderRights::HostOrOwner()},
    {kMsgID_GunshotHitController, &VokSimulationMgr::HandleGunshotHitController, KQSenderRights::HostOrOwner()},
    {kMsgID_GunshotMissed, &VokSimulationMgr::HandleGunshotMissed, KQSenderRights::HostOrOwner()},
    {kMsgID_ControllerFiredWeapon, &VokSimulationMgr::HandleControllerFiredWeapon, KQSenderRights::HostOrOwner()},
    {kMsgID_ControllerStartedShooting, &VokSimulationMgr::HandleControllerStartedShooting,
        KQSenderRights::HostOrOwner()},
    {kMsgID_ControllerStoppedShooting, &VokSimulationMgr::HandleControllerStoppedShooting,
        KQSenderRights::HostOrOwner()},
    {kMsgID_HumanChangedMagazines, &VokSimulationMgr::HandleHumanChangedMagazine, KQSenderRights::HostOrOwner()},
    {kMsgID_HumanChangedSelector, &VokSimulationMgr::HandleHumanChangedSelector, KQSenderRights::HostOrOwner()},
    {kMsgID_WorldDamaged, &VokSimulationMgr::HandleWorldDamaged, KQSenderRights::Host()},
    {kMsgID_HumanDamaged, &VokSimulationMgr::HandleHumanDamaged, KQSenderRights::Host()},
    {kMsgID_ControllerDamaged, &VokSimulationMgr::HandleControllerDamaged, KQSenderRights::HostOrOwner()},
    {kMsgID_VehicleDamaged, &VokSimulationMgr::HandleVehicleDamaged, KQSenderRights::Host()},
    {kMsgID_RigidBodyDamaged, &VokSimulationMgr::HandleRigidBodyDamaged, KQSenderRights::Host()},
    {kMsgID_DetonateProjectile, &VokSimulationMgr::HandleDetonateProjectile},
    {kMsgID_DetonateExplosive, &VokSimulationMgr::HandleDetonateExplosive, KQSenderRights::Host()},
    {kMsgID_ControllerThrewItem, &VokSimulationMgr::HandleControllerThrewItem, KQSenderRights::HostOrOwner()},
    {kMsgID_ControllerPlacedItem, &VokSimulationMgr::HandleControllerPlacedItem, KQSenderRights::HostOrOwner()},
    {kMsgID_ManipulateController, &VokSimulationMgr::HandleManipulateController, KQSenderRights::HostOrOwner()},
    {kMsgID_SetHumanKit, &VokSimulationMgr::HandleSetHumanKit, KQSenderRights::Host()},
    {kMsgID_LoadMission, &VokSimulationMgr::HandleLoadMission, KQSenderRights::Host()},
    {kMsgID_LoadCharacterGlob, &VokSimulationMgr::HandleLoadCharacterGlob, KQSenderRights::Host()},
    {kMsgID_DecrementCharacterGlobCounts, &VokSimulationMgr::HandleDecrementCharacterGlobCounts,
        KQSenderRights::Host()},
    {kMsgID_LoadTOE, &VokSimulationMgr::HandleLoadTOE, KQSenderRights::Host()},
    {kMsgID_LoadMissionComplete, &VokSimulationMgr::HandleLoadMissionComplete, KQSenderRights::Host()},
    {kMsgID_FirstFrameRendered, &VokSimulationMgr::HandleFirstFrameRendered},
    {kMsgID_ActivatePhysics, &VokSimulationMgr::HandleActivatePhysics, KQSenderRights::Host()},
    {kMsgID_ActivateNavMeshSection, &VokSimulationMgr::HandleActivateNavMeshSection, KQSenderRights::Host()},
    {kMsgID_DeactivateNavMeshSection, &VokSimulationMgr::HandleDeactivateNavMeshSection, KQSenderRights::Host()},
    {kMsgID_UpdateAlertness, &VokSimulationMgr::HandleUpdateAlertness, KQSenderRights::Host()},
    {kMsgID_RequestSupplyPointUsage, &VokSimulationMgr::HandleRequestSupplyPointUsage, KQSenderRights::HostOrOwner()},
    {kMsgID_SupplyPointUsed, &VokSimulationMgr::HandleSupplyPointUsed, KQSenderRights::Host()},
    {kMsgID_CreateSupplyPoint, &VokSimulationMgr::HandleCreateSupplyPoint, KQSenderRights::Host()},
    {kMsgID_SetSupplyPointHideShow, &VokSimulationMgr::HandleSetSupplyPointHideShow, KQSenderRights::Host()},
};

}  // namespace

// Every row is registered for the same manager, with its own rights and a last argument of 0. The
// pointer given here must be the one later given to UnregisterCombatHandlers.
void VokSimulationMgr::RegisterCombatHandlers(VokSimulationMgr* self) {
    for (const CombatMessage& each : kCombatMessages) Handler::Register(self, each.mID, each.mMethod, each.mRights, 0);
}

// Takes out each row's id for this manager, so call it while the manager still exists, or the bus
// would keep handlers for an object that is gone.
void VokSimulationMgr::UnregisterCombatHandlers(VokSimulationMgr* self) {
    // The bus is looked up again here instead of being kept, and when there is none the function
    // ends with nothing to undo.
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!bus) return;
    for (const CombatMessage& each : kCombatMessages) bus->UnregisterProcessor(each.mID, self);
}
