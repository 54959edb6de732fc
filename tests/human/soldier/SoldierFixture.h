// The world of the soldier's tests: the simulation tests' scene (an outdoor room and a room
// named "3rd floor"), with a physics world of no static geometry for the soldiers'
// phantoms, and soldiers made as the registry makes them: an id, an owner, handlers, then
// the init record.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "human/motion/SoldierMotionBank.h"
#include "human/soldier/SimHuman.h"
#include "sim/payloads/SimHumanInitData.h"
#include "simulation/SimulationFixture.h"
#include "world/physics/SimScenePhysics.h"

namespace human_test {

class SoldierTest : public simulation_test::SimulationTest {
protected:
    void SetUp() override {
        SimulationTest::SetUp();
        // The shared motion bank is read from the drive of the test that first asked for it:
        // each test reads its own.
        ForgetSoldierMotionBank();
        auto* physics = new SimScenePhysics();
        physics->InitializeHavokWorld(nullptr, 0, KQBoundbox(KQVector3(-50, -50, -10), KQVector3(50, 50, 10)), nullptr);
        scene_.SetPhysics(physics);
    }
    void TearDown() override {
        soldiers_.clear();
        ForgetSoldierMotionBank();
        SimulationTest::TearDown();
    }

    // A registered soldier of that id owned by the system; not yet initialised.
    SimHuman& Make(std::uint32_t id = 7, std::uint8_t owner = 0) {
        auto* soldier = new SimHuman();
        soldier->SetGameObjectID(id);
        soldier->SetOwner(owner);
        soldier->RegisterMessageHandlers();
        soldiers_.push_back(Held(soldier));
        return *soldier;
    }
    static SimHumanInitData Record(const KQVector3& at, float facing) {
        SimHumanInitData init;
        ActorData actor;
        actor.SetName(KQString("rifleman_holt"));
        actor.SetSecondName(KQString("Holt"));
        actor.AddAttachment(KQString("pack"), KQString("gear\\pack_field.mdl"));
        init.SetActorData(actor);
        init.SetStartPosition(at);
        init.SetStartFacing(facing);
        init.SetCompanyID(2);
        init.SetPlatoonID(3);
        init.SetFireTeamID(4);
        init.SetMemberIndex(1);
        return init;
    }
    plat::phys::World* World() const { return scene_.GetHavokWorld(); }

    struct Unregister {
        void operator()(SimHuman* soldier) const {
            soldier->UnregisterMessageHandlers();
            soldier->Release();
        }
    };
    using Held = std::unique_ptr<SimHuman, Unregister>;
    std::vector<Held> soldiers_;
};

}  // namespace human_test
