// The simulation manager's processors of shots, damage, explosions, thrown and placed items,
// the mission load's steps and the small handlers, fed with messages read from arbitrary
// bytes as peers deliver them to the host: the first byte names the sender (255: this
// console), the rest is a stream of messages, each given one of the ids below (creations of
// simulated objects and the activation of updates among them, so that the handlers find
// objects). Nothing may crash, hang or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "ObjectMgrWorld.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"

namespace {

// A simulated object of any listed class; soldiers for class 26.
class FuzzController : public VokSimController {
public:
    explicit FuzzController(std::uint16_t classID) : mClassID(classID) {}
    std::uint16_t GetClassID() const override { return mClassID; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    bool IsSimHuman() const override { return mClassID == 26; }
    bool IsSimProjectile() const override { return mClassID == 30; }
    bool IsSimExplosive() const override { return mClassID == 54; }
    bool IsSimGun() const override { return mClassID == 52; }
    bool CanBeDamaged() const override { return true; }
    void HandleFiredWeapon(std::int32_t, const KQVector3&) override {}
    void StartedShooting() override {}
    void StoppedShooting() override {}

private:
    std::uint16_t mClassID;
};

template <std::uint16_t ID>
KQStreamable* Make() {
    return new FuzzController(ID);
}

const std::uint16_t kIDs[] = {
    kMsgID_CreateGameObject, kMsgID_CreateGameObject, kMsgID_ActivateUpdates, kMsgID_DeleteGameObject,
    kMsgID_Gunshot, kMsgID_DetonateProjectile, kMsgID_GunshotHitWorld, kMsgID_GunshotHitController,
    kMsgID_GunshotMissed, kMsgID_WorldDamaged, kMsgID_HumanDamaged, kMsgID_HumanChangedMagazines,
    kMsgID_HumanChangedSelector, kMsgID_ControllerStartedShooting, kMsgID_ControllerStoppedShooting,
    kMsgID_ControllerThrewItem, kMsgID_ControllerDamaged, kMsgID_ManipulateController, kMsgID_DetonateExplosive,
    kMsgID_ControllerPlacedItem, kMsgID_VehicleDamaged, kMsgID_RigidBodyDamaged, kMsgID_SetHumanKit,
    kMsgID_ControllerFiredWeapon, kMsgID_UpdateAlertness, kMsgID_ActivatePhysics, kMsgID_ActivateNavMeshSection,
    kMsgID_DeactivateNavMeshSection, kMsgID_RequestSupplyPointUsage, kMsgID_SupplyPointUsed,
    kMsgID_CreateSupplyPoint, kMsgID_SetSupplyPointHideShow, kMsgID_LoadCharacterGlob,
    kMsgID_DecrementCharacterGlobCounts, kMsgID_LoadMissionComplete, kMsgID_FirstFrameRendered,
};

struct SimulationWorld {
    tavrin::fuzz::ObjectMgrWorld objects;
    VokStateStandIn state;
    VokSimulationMgr* sim = nullptr;

    SimulationWorld() {
        // This console hosts: system 0, master of every channel.
        objects.rules.SetLocalSystemID(0);
        IKQClassUtils* classes = IKQClassUtils::Get();
        classes->RegisterClass(26, &Make<26>);
        classes->RegisterClass(30, &Make<30>);
        classes->RegisterClass(52, &Make<52>);
        classes->RegisterClass(54, &Make<54>);
        classes->RegisterClass(182, &Make<182>);
        IVokStateMgr::Set(&state);
        state.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        sim = VokSimulationMgr::Create();
        sim->Initialize();
        sim->Startup();
        sim->SetMapLoaded(true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static SimulationWorld world;
    if (size < 1) return 0;
    tavrin::fuzz::FatalErrorCount() = 0;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    for (int count = 0; count < 16 && in.good(); ++count) {
        KQGameMessage* msg = KQGameMessage::Create();
        if (msg->ReadMessage(in)) {
            msg->SetMessageID(kIDs[msg->GetMessageID() % (sizeof kIDs / sizeof kIDs[0])]);
            if (data[0] != 255) {
                msg->SetSender(static_cast<KQSystemIDValue>(data[0]));
                msg->SetIncoming();
            }
            IKQGameMessageMgr::Send(msg);
        }
        msg->Release();
        world.objects.messages->Update();
        world.sim->Update();
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    // The next input starts a mission afresh: the list lets go of the objects, the
    // registry deletes them.
    world.sim->Shutdown();
    world.objects.objects->Reset();
    world.sim->Startup();
    world.sim->SetMapLoaded(true);
    return 0;
}
