// The console of the soldier tests that play real soldiers through the game's own path: a
// single-player master of the simulation with its manager started and the soldier classes
// registered, soldiers made by the master's create message, and the mission's updates on.
#pragma once

#include <gtest/gtest.h>

#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/soldier/HumanClasses.h"
#include "human/soldier/SimHuman.h"
#include "sim/VokObjectMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "simulation/CombatFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/forces/SimCreateMessage.h"
#include "state/IVokStateMgr.h"

namespace human_test {

class SoldierSimulationTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        clock_->Initialize();
        clock_->Unsuspend();
        clock_->Update();
        PlayThreeSystems(0, true);
        rules_.SetMasterSystemID(kSystemChannel_Sim, 0);
        previousState_ = IVokStateMgr::Set(&state_);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        state_.PlayerAt(0).mActive = true;
        BeforeSimulation();
        if (HasFatalFailure()) return;
        sim_ = VokSimulationMgr::Create();
        ASSERT_EQ(sim_->Initialize(), 0);
        RegisterHumanClasses(*IKQClassUtils::Get());
        objects_ = VokObjectMgr::Get();
        ASSERT_EQ(sim_->Startup(), 0);
        clock_->Unsuspend();
        sim_->SetMapLoaded(true);
    }
    void TearDown() override {
        if (sim_) {
            sim_->Shutdown();  // lets the soldiers go, then the scene
            delete sim_;
            sim_ = nullptr;
        }
        AfterSimulation();
        IVokStateMgr::Set(previousState_);
        bus_test::BusTest::TearDown();
    }
    // What a test puts in place before the simulation starts (its start keeps the scene it
    // finds), and takes down after the simulation has gone.
    virtual void BeforeSimulation() {}
    virtual void AfterSimulation() {}

    // The master creates soldier id on every system with its init record: the sample
    // rifleman, the player's avatar on controller 0 of this console when asked, owned by
    // the owner's system.
    SimHuman* CreateSoldier(std::uint32_t id, const KQVector3& at, float facing = 0.0f, bool avatar = false,
                            std::uint8_t owner = 0) {
        auto* record = SimHumanInitData::Create();
        ActorData actor;
        actor.SetName(KQString("rifleman_vane"));
        record->SetActorData(actor);
        record->SetStartPosition(at);
        record->SetStartFacing(facing);
        record->SetAvatar(avatar);
        if (avatar) record->SetControllerIdx(0);
        SendCreateGameObject(kClassID_SimHuman, id, owner, kMsgID_InitSimHuman, [&](KQGameMessage* init) {
            init->AddPayload(static_cast<KQObject*>(record));
        });
        record->Release();
        return dynamic_cast<SimHuman*>(objects_->GetGameObject(id));
    }
    // The mission's objects exist: their states are broadcast from now on.
    void Activate() {
        KQGameMessage* state = KQGameMessage::Create(kMsgID_GameStateChanged);
        state->AddPayloadULong(state_.GetGameState());
        state->AddPayloadULong(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, 0, 0, 0));
        IKQGameMessageMgr::SendLocal(state);
        state->Release();
        KQGameMessage* on = KQGameMessage::Create(kMsgID_ActivateUpdates);
        on->AddPayload(true);
        IKQGameMessageMgr::SendLocal(on);
        on->Release();
    }

    VokStateStandIn state_;
    VokSimulationMgr* sim_ = nullptr;
    VokObjectMgr* objects_ = nullptr;

private:
    IVokStateMgr* previousState_ = nullptr;
};

}  // namespace human_test
