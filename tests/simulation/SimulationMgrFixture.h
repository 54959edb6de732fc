// The simulation manager over the real message bus and game-object registry, this console
// hosting the simulation: objects of the tests' own classes made through the registry,
// messages delivered from this console or from another system, and frames stepped.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "sim/VokObjectMgr.h"
#include "simulation/SimulationFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"

namespace simulation_test {

constexpr std::uint16_t kClass_Soldier = 26;
constexpr std::uint16_t kClass_Projectile = 30;

template <std::uint16_t ID>
KQStreamable* MakeOf() {
    auto* made = new TestController();
    made->mClassID = ID;
    made->mHuman = ID == kClass_Soldier;
    return made;
}
const std::pair<std::uint16_t, KQClassCreator> kMakers[] = {
    {26, &MakeOf<26>}, {30, &MakeOf<30>}, {39, &MakeOf<39>}, {40, &MakeOf<40>},   {41, &MakeOf<41>},
    {46, &MakeOf<46>}, {47, &MakeOf<47>}, {50, &MakeOf<50>}, {52, &MakeOf<52>},   {54, &MakeOf<54>},
    {55, &MakeOf<55>}, {182, &MakeOf<182>}, {195, &MakeOf<195>}, {212, &MakeOf<212>},
};

// kMsgID_LocalControlAvatar as this console received it.
class AvatarListener {
public:
    void OnAvatar(KQGameMessage* msg) { mAvatars.push_back(msg->GetPayloadULong(0)); }
    std::vector<std::uint32_t> mAvatars;
};

class SimulationMgrTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        IKQClassUtils* classes = IKQClassUtils::Get();
        // Soldiers, and one class of each kind the table names, all of the tests' own.
        for (const auto& [id, maker] : kMakers) classes->RegisterClass(id, maker);
        clock_->Initialize();
        clock_->Unsuspend();
        clock_->Update();
        PlayThreeSystems(0, true);
        rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
        KQPlayerIDSet master;
        master.SetSystemPlayers(0, 0x1);
        rules_.SetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Master, master);
        previousState_ = IVokStateMgr::Set(&state_);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        state_.PlayerAt(0).mActive = true;

        sim_ = VokSimulationMgr::Create();
        ASSERT_EQ(sim_->Initialize(), 0);
        objects_ = VokObjectMgr::Get();
        ASSERT_NE(objects_, nullptr);
        ASSERT_EQ(sim_->Startup(), 0);
        clock_->Unsuspend();
        sim_->SetMapLoaded(true);
        Activate(true);
        KQGameMessageHandler<AvatarListener>::Register(&avatars_, kMsgID_LocalControlAvatar, &AvatarListener::OnAvatar);
    }
    void TearDown() override {
        mgr_->UnregisterProcessor(kMsgID_LocalControlAvatar, &avatars_);
        sim_->Shutdown();
        delete sim_;
        IVokStateMgr::Set(previousState_);
        bus_test::BusTest::TearDown();
    }

    void Activate(bool on) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ActivateUpdates);
        msg->AddPayload(on);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    }
    // The master creates the object on every system, this one included.
    // With a player byte, the object is that player's.
    // The owner is the system that controls the object.
    TestController* Make(std::uint32_t id, std::uint16_t classID, const char* name = "", int player = -1,
                         char owner = 0) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_CreateGameObject);
        msg->AddPayload(static_cast<unsigned short>(classID));
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(owner);
        KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimHuman);
        init->AddPayload(name);
        if (player >= 0) init->AddPayload(static_cast<unsigned char>(player));
        msg->AddPayload(static_cast<KQObject*>(init));
        init->Release();
        IKQGameMessageMgr::MasterSendAll(kSystemChannel_Sim, msg);
        msg->Release();
        return dynamic_cast<TestController*>(objects_->GetGameObject(id));
    }
    static KQGameMessage* IDMessage(std::uint16_t msgID, std::uint32_t id) {
        KQGameMessage* msg = KQGameMessage::Create(msgID);
        msg->AddPayload(static_cast<unsigned int>(id));
        return msg;
    }
    // The message from this console, or arriving from another system.
    void Deliver(KQGameMessage* msg, int from = -1) {
        if (from >= 0) {
            msg->SetSender(static_cast<KQSystemIDValue>(from));
            msg->SetIncoming();
            mgr_->SendNow(msg, false);
        } else {
            IKQGameMessageMgr::SendLocal(msg);
        }
        msg->Release();
    }
    // One frame of that many milliseconds of game time, then the frame step.
    void Frame(std::uint32_t ms = 33) {
        bus_test::FakeNow() += ms;
        clock_->Update();
        sim_->Update();
    }

    VokStateStandIn state_;
    VokSimulationMgr* sim_ = nullptr;
    VokObjectMgr* objects_ = nullptr;
    AvatarListener avatars_;

private:
    IVokStateMgr* previousState_ = nullptr;
};

}  // namespace simulation_test
