// The AI manager's squad-order handlers fed with messages decoded from arbitrary bytes on a
// two-system game (system 0 hosts the simulation, system 1 is a client): the order messages
// and the combat rule of a fire team. The first byte says which system this console is, who
// sent the messages and the game mode; then each message is an index into the table of
// handled ids and its typed payloads. The player's platoon of four soldiers (1-4, soldier 1
// the player, owned by system 0) has Alpha, Bravo and Charlie. Nothing may crash or hang, and
// the platoon keeps its four soldiers in its three teams.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "AIFuzzSupport.h"
#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "MessageDecoder.h"
#include "TwoSystems.h"
#include "ai/AI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/system/IKQSystemDirectory.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/IVokStateMgr.h"

namespace {

constexpr std::uint16_t kOrderMessages[] = {
    kMsgID_OrderFlank,         kMsgID_OrderRegroup,     kMsgID_OrderAdvance,      kMsgID_OrderPlantDemoCharge,
    kMsgID_SetHoldFireOrder,   kMsgID_OrderSquadSuppress, kMsgID_OrderSendMedic,  kMsgID_OrderAttackVehicle,
    kMsgID_OrderUseObject,     kMsgID_OrderEscortHuman, kMsgID_OrderLaze,         kMsgID_OrderProtectFriendly,
    kMsgID_OrderHoldPos,       kMsgID_SetCombatROE,     kMsgID_HumanChangeTeams,
};
constexpr std::uint32_t kSoldiers = 4;

class FuzzSoldier : public VokSimController {
public:
    FuzzSoldier() : VokSimController(KQString()) {}
    std::uint16_t GetClassID() const override { return 26; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    bool IsSimHuman() const override { return true; }
    bool IsAIControlled() const override { return GetGameObjectID() != 1; }
};

// A soldier AI that only keeps its body and team.
class FuzzAI : public IHumanAI, public AI {
public:
    explicit FuzzAI(std::uint32_t id) : mID(id) {}
    std::uint32_t GetControllerID() const override { return mID; }
    void BindBody(VokSimController* body) override { mBody = body; }
    VokSimController* GetBody() const override { return mBody; }
    void SetFireTeam(FireTeamAI* team) override { mTeam = team; }
    FireTeamAI* GetFireTeam() const override { return mTeam; }
    void Update() override {}
    bool AcceptingOrders() const override { return mBody && !mBody->IsOutOfAction(); }
    void SetAlertLevel(std::int32_t) override {}
    AI& GetAI() override { return *this; }
    void ResetForNewLife() override {}
    std::uint32_t GetNumRoutePoints() const override { return 0; }
    const KQVector3& GetRoutePoint(std::uint32_t) const override { return mZero; }
    bool Read(VokStreamReader&) override { return false; }
    void Write(std::ostream&) const override {}

private:
    std::uint32_t mID;
    VokSimController* mBody = nullptr;
    FireTeamAI* mTeam = nullptr;
    KQVector3 mZero{0.0f, 0.0f, 0.0f};
};

class FuzzFactory : public IHumanAIFactory {
public:
    IHumanAI* CreateHumanAI(std::uint32_t id) override { return new FuzzAI(id); }
};

struct World {
    KQGameMessageMgr* messages = nullptr;
    VokSimulationMgr* sim = nullptr;
    VokAIMgr* ai = nullptr;
    KQSystemDirectoryStandIn systems;
    VokStateStandIn state;
    FuzzFactory factory;

    World() {
        ai = tavrin::fuzz::MakeAIManager([this] {
            KQClassUtils::Get()->RegisterClass(26, []() -> KQStreamable* { return new FuzzSoldier(); });
            KQClockMgr::Create()->Initialize();
            IKQSystemDirectory::Set(&systems);
            IVokStateMgr::Set(&state);
            IHumanAIFactory::Set(&factory);
            messages = KQGameMessageMgr::Create();
            messages->Initialize();
            sim = VokSimulationMgr::Create();
            sim->Initialize();
            sim->RegisterClasses();
            sim->RegisterMessageHandlers();
            sim->Startup();
        });
        ai->RegisterMessageHandlers();
        Be(0);
        for (std::uint32_t id = 1; id <= kSoldiers; ++id) {
            KQGameMessage* msg = KQGameMessage::Create(kMsgID_CreateGameObject);
            msg->AddPayload(static_cast<unsigned short>(26));
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(static_cast<char>(0));
            IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg);
            msg->Release();
        }
        messages->Update();
        ai->CreateCompanyAI(0, "company");
        ai->CreatePlatoonAI(0, 0, "platoon");
        for (std::uint32_t team = 0; team < 3; ++team) ai->CreateFireTeamAI(0, 0, team, "team", false);
        for (std::uint32_t id = 1; id <= kSoldiers; ++id) ai->CreateHumanAI(0, 0, 0, id - 1, "soldier", id);
    }
    void Be(KQSystemIDValue local) { tavrin::fuzz::PlayTwoSystems(systems, local); }
    std::uint32_t Soldiers() const {
        const PlatoonAI* platoon = ai->GetPlatoonAI(0, 0);
        std::uint32_t count = 0;
        for (std::uint32_t t = 0; platoon && t < platoon->GetNumberOfFireTeams(); ++t)
            count += platoon->GetFireTeamAI(t)->GetNumMembers();
        return count;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    if (size < 1) return 0;
    // Bit 0: this console is the client; bits 1-2: the sender (0 host, 1 client, else this
    // console); bit 3: a multiplayer game.
    world.Be(data[0] & 1);
    const int sender = (data[0] >> 1) & 3;
    world.state.SetGameState(kGameStatePhase_Action, (data[0] & 8) ? kGameStateMode_MultiplayerServer
                                                                 : kGameStateMode_SinglePlayer);
    tavrin::fuzz::MessageDecoder decoder(data + 1, size - 1, kOrderMessages, std::size(kOrderMessages));
    for (int count = 0; count < 16 && decoder.More(); ++count) {
        KQGameMessage* msg = decoder.Message(0);
        tavrin::fuzz::DeliverNow(msg, world.systems.GetLocalSystemID(), sender < 2 ? sender : -1);
        world.messages->Update();
    }
    if (world.Soldiers() != kSoldiers) std::abort();
    return 0;
}
