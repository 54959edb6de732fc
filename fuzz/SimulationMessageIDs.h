// The message ids the simulation handles, for the targets that play messages to it (on a
// two-system stand-in, and in the running sample mission).
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/messages/KQMessageIDs.h"

namespace tavrin::fuzz {

// The ids the simulation handles; each issue of the simulation adds its own here.
inline constexpr std::uint16_t kSimulationMessages[] = {
    // The frame, the list and the registry.
    kMsgID_CreateGameObject, kMsgID_GameObjectCreated, kMsgID_DeleteGameObject, kMsgID_GameObjectRemoveFromScene,
    kMsgID_DeactivateObserverMode, kMsgID_ActivateUpdates,
    // Placement and respawn.
    kMsgID_RespawnRequest, kMsgID_RespawnHuman, kMsgID_RespawnVehicle, kMsgID_RespawnTimersUpdate,
    kMsgID_InvulnerabilityImpotencyTimerUpdate, kMsgID_RequestViewOfSpawnZone, kMsgID_DeleteLazePoint,
    kMsgID_DeleteDemoPoint, kMsgID_ActivateObserverMode,
    // Multiplayer forces and the end of loading.
    kMsgID_CreateMPToe, kMsgID_MasterSynchEnd, kMsgID_GameStarting, kMsgID_RemoveLogicalSystem,
    kMsgID_AddHumanToFireTeam,
    // The environment and map.
    kMsgID_LoadEnvironment, kMsgID_VokXLoadEnvironment, kMsgID_LoadMap,
    // Shots, hits and damage.
    kMsgID_Gunshot, kMsgID_GunshotHitWorld, kMsgID_GunshotHitController, kMsgID_GunshotMissed,
    kMsgID_ControllerFiredWeapon, kMsgID_ControllerStartedShooting, kMsgID_ControllerStoppedShooting,
    kMsgID_HumanChangedMagazines, kMsgID_HumanChangedSelector, kMsgID_WorldDamaged, kMsgID_HumanDamaged,
    kMsgID_ControllerDamaged, kMsgID_VehicleDamaged, kMsgID_RigidBodyDamaged,
    // Explosions, thrown and placed items, manipulation and kits.
    kMsgID_DetonateProjectile, kMsgID_DetonateExplosive, kMsgID_ControllerThrewItem, kMsgID_ControllerPlacedItem,
    kMsgID_ManipulateController, kMsgID_SetHumanKit,
    // The mission load's steps.
    kMsgID_LoadMission, kMsgID_LoadCharacterGlob, kMsgID_DecrementCharacterGlobCounts, kMsgID_LoadTOE,
    kMsgID_LoadMissionComplete, kMsgID_FirstFrameRendered,
    // The small handlers.
    kMsgID_ActivatePhysics, kMsgID_ActivateNavMeshSection, kMsgID_DeactivateNavMeshSection, kMsgID_UpdateAlertness,
    kMsgID_RequestSupplyPointUsage, kMsgID_SupplyPointUsed, kMsgID_CreateSupplyPoint, kMsgID_SetSupplyPointHideShow,
    // Avatars, observers and view switches; the saved game's neighbours; cheats.
    kMsgID_RequestControlAvatar, kMsgID_AssignControlAvatar, kMsgID_LocalControlAvatar, kMsgID_RequestObserveHuman,
    kMsgID_FollowNextTeamLeader, kMsgID_FollowLastTeamLeader, kMsgID_FollowNextTeamMember,
    kMsgID_FollowLastTeamMember, kMsgID_ObserveNextSpawnZone, kMsgID_ObservePrevSpawnZone, kMsgID_AllActorsSent,
    kMsgID_GameStateChanged, kMsgID_SetSpottingDistance, kMsgID_ChickenMode, kMsgID_MegaNogginMode,
    kMsgID_PaperMode, kMsgID_HeliumMode, kMsgID_SlowMotionMode, kMsgID_UpdateClientCheats, kMsgID_TorchActorHead,
    kMsgID_AutoWin, kMsgID_AutoLose,
    // Init messages that travel inside the others.
    kMsgID_InitSimHuman, kMsgID_InitSimVehicle, kMsgID_InitSimGun,
    // Mounted guns and vehicles: their own messages reach them through the object manager.
    kMsgID_UpdateSimGun, kMsgID_ChangeGunOperatingState, kMsgID_ControllerManipulated, kMsgID_ManStationaryGun,
    kMsgID_UnManStationaryGun, kMsgID_UpdateSimVehicle, kMsgID_AddInventoryItem, kMsgID_RemoveInventoryItem,
    kMsgID_EnterVehicle, kMsgID_ExitVehicle, kMsgID_TriggerControllerDestruction,
};
inline constexpr std::size_t kNumSimulationMessages = sizeof(kSimulationMessages) / sizeof(kSimulationMessages[0]);

}  // namespace tavrin::fuzz
