// The simulation manager's handlers fed with messages decoded from arbitrary bytes on a
// two-system game (system 0 hosts the simulation, system 1 is a client). The first byte
// says which system this console is and who sent the messages; then each message is an
// index into the table of handled ids and its typed payloads. Soldiers and vehicles of the
// fuzz's own classes can be created first; supply points are the game's own. Nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "MessageDecoder.h"
#include "SimulationMessageIDs.h"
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
#include "objects/supply/SupplyPoints.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"

namespace {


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
        // Supply-point messages reach the crates through their slot.
        SupplyPoints::Create();
    }
    void Be(KQSystemIDValue local) { tavrin::fuzz::PlayTwoSystems(systems, local); }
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
    tavrin::fuzz::MessageDecoder decoder(data + 1, size - 1, tavrin::fuzz::kSimulationMessages,
                                         tavrin::fuzz::kNumSimulationMessages);
    for (int count = 0; count < 32 && decoder.More(); ++count) {
        KQGameMessage* msg = decoder.Message(0);
        tavrin::fuzz::DeliverNow(msg, world.systems.GetLocalSystemID(), sender < 2 ? sender : -1);
        world.messages->Update();
    }
    world.sim->Update();
    if (world.sim->GetDemoPoints().Size() > 0xFFFF || world.sim->CountControllers() > 70000) std::abort();
    return 0;
}
