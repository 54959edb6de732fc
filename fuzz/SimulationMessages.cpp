// The simulation manager's handlers fed with messages decoded from arbitrary bytes on a
// two-system game (system 0 hosts the simulation, system 1 is a client). The first byte
// says which system this console is and who sent the messages; then each message is an
// index into the table of handled ids and its typed payloads. Soldiers and vehicles of the
// fuzz's own classes can be created first. Nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "TwoSystems.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/VokObjectMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/ISimHumanControl.h"
#include "sim/objects/ISimHumanRespawn.h"
#include "sim/objects/ISimVehicleRespawn.h"
#include "sim/payloads/TeamMemberInfo.h"
#include "objects/guns/GunClasses.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"

namespace {

// The ids the simulation handles; each issue of the simulation adds its own here.
const std::uint16_t kSimulationMessages[] = {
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
constexpr std::size_t kNumMessages = sizeof(kSimulationMessages) / sizeof(kSimulationMessages[0]);

// A soldier as the respawn code sees it (the soldier's full interface is the soldier class's).
class FuzzSoldier : public VokSimController, public ISimHumanRespawn, public ISimHumanControl {
public:
    FuzzSoldier() : VokSimController(KQString()) {}
    std::uint16_t GetClassID() const override { return 26; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    bool IsSimHuman() const override { return true; }
    Unit GetUnit() const override { return {}; }
    bool IsPlatoonLeader() const override { return false; }
    std::int32_t GetRespawnZoneID() const override { return mZone; }
    void SetRespawnZoneID(std::int32_t zone) override { mZone = zone; }
    bool IsRespawning() const override { return false; }
    void SetRespawning(bool) override {}
    void SetRespawnCountdown(std::uint8_t, std::uint8_t) override {}
    std::uint8_t GetProtectionTimer() const override { return 0; }
    void SetProtectionTimer(std::uint8_t) override {}
    std::uint32_t GetRespawnCount() const override { return 0; }
    float GetStateTimeStamp() const override { return -1000.0f; }
    void SelectInventorySlot(std::int32_t) override {}
    void Kill() override {}
    void SetPlayerControlled(std::uint8_t) override { mAI = false; }
    void SetAIControlled() override { mAI = true; }
    bool IsAIControlled() const override { return mAI; }
    void SetDisplayName(const KQUnicodeString&) override {}
    bool IsRespawnRequested() const override { return mRespawnRequested; }
    void SetRespawnRequested(bool requested) override { mRespawnRequested = requested; }
    bool IsHeadOnFire() const override { return mHeadOnFire; }
    void SetHeadOnFire(bool on) override { mHeadOnFire = on; }
    void Teleport(const KQVector3&) override {}
    void FindActorData() override {}
    void ResetControlState(bool) override {}
    void SetFieldsOfView(float) override {}
    std::int32_t mZone = kNoRespawnZone;
    bool mAI = true;
    bool mRespawnRequested = false;
    bool mHeadOnFire = false;
};

class FuzzVehicle : public VokSimController, public ISimVehicleRespawn {
public:
    FuzzVehicle() : VokSimController(KQString()) {}
    std::uint16_t GetClassID() const override { return 40; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    bool IsSimVehicle() const override { return true; }
    const KQString& GetVehicleFileName() const override { return mFile; }
    std::int32_t GetAwarenessNumber() const override { return 0; }
    std::uint32_t GetCompanyIndex() const override { return 0; }
    std::uint32_t GetIndexInCompany() const override { return 0; }
    KQString mFile;
};

struct World {
    KQGameMessageMgr* messages = nullptr;
    VokSimulationMgr* sim = nullptr;
    KQSystemDirectoryStandIn systems;
    VokStateStandIn state;

    World() {
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        classes->RegisterClass(26, []() -> KQStreamable* { return new FuzzSoldier(); });
        classes->RegisterClass(40, []() -> KQStreamable* { return new FuzzVehicle(); });
        RegisterGunClasses(*classes);
        KQClockMgr::Create()->Initialize();
        IKQSystemDirectory::Set(&systems);
        IVokStateMgr::Set(&state);
        messages = KQGameMessageMgr::Create();
        messages->Initialize();
        sim = VokSimulationMgr::Create();
        sim->Initialize();
        sim->RegisterClasses();
        sim->RegisterMessageHandlers();
        sim->Startup();
    }
    void Be(KQSystemIDValue local) { tavrin::fuzz::PlayTwoSystems(systems, local); }
};

// Bytes as typed payloads: a kind byte, then its value.
class Decoder : public tavrin::fuzz::ByteReader {
public:
    using ByteReader::ByteReader;
    // A message of a table id with up to 7 payloads; nested messages go one level deep.
    KQGameMessage* Message(int depth) {
        KQGameMessage* msg = KQGameMessage::Create(kSimulationMessages[Byte() % kNumMessages]);
        const int payloads = Byte() % 8;
        for (int i = 0; i < payloads && More(); ++i) Payload(msg, depth);
        return msg;
    }

private:
    void Payload(KQGameMessage* msg, int depth) {
        switch (Byte() % 14) {
            case 0: msg->AddPayload(Byte() != 0); break;
            case 1: msg->AddPayload(static_cast<char>(Byte())); break;
            case 2: msg->AddPayload(static_cast<unsigned char>(Byte())); break;
            case 3: msg->AddPayload(Value<unsigned short>()); break;
            case 4: msg->AddPayload(Value<int>()); break;
            case 5: msg->AddPayload(static_cast<unsigned int>(Value<std::uint32_t>() % 70000)); break;
            case 6: msg->AddPayloadULong(Value<std::uint32_t>()); break;
            case 7: msg->AddPayload(Value<float>()); break;
            case 8: msg->AddPayload(KQVector3(Value<float>(), Value<float>(), Value<float>())); break;
            case 9: {
                char text[64] = {};
                const std::size_t length = Byte() % sizeof(text);
                for (std::size_t k = 0; k < length && More(); ++k) text[k] = static_cast<char>(Byte());
                msg->AddPayload(static_cast<const char*>(text));
                break;
            }
            case 10:
                if (depth == 0) {
                    KQGameMessage* inner = Message(1);
                    msg->AddPayload(static_cast<KQObject*>(inner));
                    inner->Release();
                }
                break;
            case 11: msg->AddPayloadInt64(Value<std::int64_t>()); break;
            case 12: {
                // A fire-team member record, as a force creation or a respawn sends it.
                TeamMemberInfo* member = TeamMemberInfo::Create();
                member->SetGameObjectID(Value<std::uint32_t>());
                member->SetCompany(Value<std::uint32_t>());
                member->SetPlatoon(Value<std::uint32_t>());
                member->SetFireTeam(Value<std::uint32_t>());
                member->SetMemberIndex(Value<std::uint32_t>());
                member->SetPlayer(static_cast<std::uint8_t>(Byte()));
                const std::uint8_t flags = static_cast<std::uint8_t>(Byte());
                member->SetRespawned(flags & 1);
                member->SetPlatoonLeader(flags & 2);
                member->SetPlayerControlled(flags & 4);
                msg->AddPayload(static_cast<KQObject*>(member));
                member->Release();
                break;
            }
            default: msg->AddPayload(KQVector2(Value<float>(), Value<float>())); break;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    if (size < 1) return 0;
    // Bit 0: this console is the client; bits 1-2: the sender (0 host, 1 client, else this console).
    world.Be(data[0] & 1);
    const int sender = (data[0] >> 1) & 3;
    world.state.SetGameState(kGameStatePhase_Action, (data[0] & 8) ? kGameStateMode_MultiplayerServer
                                                                 : kGameStateMode_SinglePlayer);
    Decoder decoder(data + 1, size - 1);
    for (int count = 0; count < 32 && decoder.More(); ++count) {
        KQGameMessage* msg = decoder.Message(0);
        if (sender < 2) {
            msg->SetSender(static_cast<KQSystemIDValue>(sender));
            msg->SetIncoming();
        }
        msg->SetDestinationSystem(world.systems.GetLocalSystemID());
        IKQGameMessageMgr::Get()->SendNow(msg, false);
        msg->Release();
        world.messages->Update();
    }
    world.sim->Update();
    if (world.sim->GetDemoPoints().Size() > 0xFFFF || world.sim->CountControllers() > 70000) std::abort();
    return 0;
}
