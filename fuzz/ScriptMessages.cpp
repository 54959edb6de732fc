// The script manager's event handlers fed with messages decoded from arbitrary bytes on a
// two-system game (system 0 hosts, system 1 is a client), with a script armed on every event
// trigger and a force whose members the messages may name. The first byte says which system
// this console is and who sent the messages; then each message is an index into the table of
// the eight event ids and its typed payloads. Nothing may crash, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "DeliverMessage.h"
#include "FuzzSupport.h"
#include "MessageDecoder.h"
#include "support/ScriptConsoleWorld.h"
#include "TwoSystems.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/IVokObjectMgr.h"
#include "simulation/controller/VokSimController.h"
#include "state/records/VokForce.h"
#include "state/rules/VokRulesMgr.h"

namespace {

constexpr std::uint16_t kEvents[] = {kMsgID_HumanKilled,  kMsgID_HumanHeadShot, kMsgID_HumanWounded,
                                     kMsgID_HumanIncapacitated, kMsgID_RespawnHuman, kMsgID_VehicleDamaged,
                                     kMsgID_Gunshot,      kMsgID_TriggerScriptEffect};

class FuzzObject : public VokSimController {
public:
    explicit FuzzObject(bool vehicle) : VokSimController(KQString()), mVehicle(vehicle) {}
    std::uint16_t GetClassID() const override { return mVehicle ? 40 : 250; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    bool IsSimVehicle() const override { return mVehicle; }
    bool mVehicle;
};

void Put(std::string& out, std::int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// Blocks on the event triggers, each keeping itself armed (response 13) and binding nothing new.
std::string ArmedScript() {
    struct Entry {
        std::uint32_t type;
        std::int32_t params;
    };
    const Entry entries[] = {{8, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {42, 1}, {43, 1}, {44, 1},
                             {45, 2}, {55, 1}, {57, 1}, {58, 1}, {59, 1}, {68, 1}, {69, 1}, {70, 1}, {76, 1}, {77, 1}};
    std::string out;
    Put(out, 0);
    Put(out, static_cast<std::int32_t>(std::size(entries)));
    for (const Entry& e : entries) {
        Put(out, -1);
        Put(out, static_cast<std::int32_t>(e.type));
        for (std::int32_t p = 0; p < e.params; ++p) Put(out, 1 + p);
        Put(out, 1);
        Put(out, 6);  // response
        Put(out, 13);
    }
    return out;
}

struct World {
    tavrin::test::ScriptConsoleWorld base;
    VokObjectMgrStandIn objects;
    VokRulesMgr* rules = nullptr;
    FuzzObject vehicle{true};
    FuzzObject thing{false};

    World() {
        IVokObjectMgr::Set(&objects);
        rules = VokRulesMgr::Create();
        rules->Initialize("Tavrin", -1, 0x01000000, 0x01000000);
        vehicle.SetGameObjectID(1);
        thing.SetGameObjectID(2);
        thing.SetOwner(1);
        objects.File(1, &vehicle);
        objects.File(2, &thing);
        // Company 0: one platoon of two fire teams; the members' ids are 1 to 4.
        Company* company = rules->AddCompany(KQString("Valley"), 0);
        Platoon* platoon = company->AddPlatoon(0, KQString("P"));
        for (std::uint32_t t = 0; t < 2; ++t) {
            FireTeam* team = platoon->AddFireTeam(t, KQString("T"));
            for (std::uint32_t m = 0; m < 2; ++m) team->AddMember(m, static_cast<std::int32_t>(1 + 2 * t + m));
        }
        // The handlers of a host, as a single-player game switches them on.
        KQGameMessage* changed = KQGameMessage::Create(kMsgID_GameStateChanged);
        changed->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, 0, 0));
        changed->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, 0, 0, 0));
        base.scripts->OnGameStateChanged(changed);
        changed->Release();
    }
    void Rearm() {
        std::istringstream in(ArmedScript());
        base.scripts->Load(in);
        base.scripts->EnableBlocks(-1);
        base.scripts->BindObject(1, 1);
        base.scripts->BindObject(2, 2);
        base.scripts->BindUnit(1, 0x00000000u);
        base.scripts->BindUnit(2, 0x0000FF00u);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    static World world;
    if (size < 1) return 0;
    // Bit 0: this console is the client; bits 1-2: the sender (0 host, 1 client, else this console);
    // bit 3: before the pre-action step.
    tavrin::fuzz::PlayTwoSystems(world.base.systems, data[0] & 1);
    const int sender = (data[0] >> 1) & 3;
    world.Rearm();
    if ((data[0] & 8) == 0) world.base.scripts->FirePreAction();
    tavrin::fuzz::MessageDecoder decoder(data + 1, size - 1, kEvents, std::size(kEvents));
    for (int count = 0; count < 32 && decoder.More(); ++count) {
        KQGameMessage* msg = decoder.Message(0);
        tavrin::fuzz::DeliverNow(msg, world.base.systems.GetLocalSystemID(), sender < 2 ? sender : -1);
    }
    if (world.base.scripts->GetPendingBlocks().GetCount() > 32 * 64) std::abort();
    world.base.scripts->ExecutePendingBlocks();
    if (world.base.scripts->GetStackSize() != 0) std::abort();
    return 0;
}
