// The AI manager over the simulation manager's soldiers: the forces' creation makes its AIs
// through ISimForceAI, a soldier's AI goes with its soldier, and the master sends the changed
// alert levels to the slaves in one message a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AI.h"
#include "ai/CompanyAI.h"
#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/IPathFinder.h"
#include "ai/PlatoonAI.h"
#include "ai/VehicleAIBase.h"
#include "ai/VokAIMgr.h"
#include "ai/AITestSupport.h"
#include "ai/TeamBehaviorFakes.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "support/AssertRecorder.h"
#include "core/console/ConsoleTestSupport.h"
#include "core/console/KQConsole.h"
#include "frame/messages/IKQRemoteSender.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "data/map/VehicleGridFileReader.h"
#include "simulation/SimDebugShapes.h"
#include "world/awareness/AwarenessMgr.h"
#include "simulation/mission/VehiclePathList.h"
#include "data/mission/SetupFileData.h"
#include "data/mission/SetupFileMapEntries.h"
#include "simulation/SimulationMgrFixture.h"

namespace {

using simulation_test::kClass_Soldier;
using simulation_test::TestController;

using ai_test::CountingAI;
using ai_test::CountingFactory;
using ai_test::PayloadNetwork;

// Runs the AI manager on top of the simulation fixture, with a network that records messages and a
// factory that makes counting soldier AIs. Tests make soldiers with Make(), then the units over
// them with MakeForce(), and drive both managers through Step(), which runs a simulation frame and
// then the AI's update. Results are read from three places: the messages recorded by network_, the
// counters in the AIs, and the log. The derived grid fixture adds a vehicle path list and counts
// the debug shapes drawn from it, and the last test listens for local chat lines as well.
class VokAIMgrTest : public simulation_test::SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        // Set() answers the sender that was there before, and TearDown puts it back. Both fakes go
        // in before the manager is created, because it gets its path finder from the factory.
        previousNetwork_ = IKQRemoteSender::Set(&network_);
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
    }
    void TearDown() override {
        // The manager goes first, while the fake factory and network it worked with are still
        // installed.
        delete ai_;
        IHumanAIFactory::Set(previousFactory_);
        IKQRemoteSender::Set(previousNetwork_);
        SimulationMgrTest::TearDown();
    }
    // The simulation's frame comes first, so the AI updates on the state of this frame. Awareness
    // is also brought up to date in that first half, which AwarenessIsBroughtUpToDateOnceAFrame
    // relies on.
    void Step() {
        Frame(33);
        ai_->Update();
    }
    // Covers everything recorded since network_.mSent was last cleared, not just the last frame.
    std::vector<PayloadNetwork::Sent> Alerts() const { return network_.Of(kMsgID_UpdateAlertness); }
    // Soldiers 1, 2 and 3 and the force of MakeForce.
    void MakeSoldiersAndForce();
    // The frames soldier 1's AI has run.
    int Updates() const { return static_cast<CountingAI*>(ai_->GetHumanAIByID(1))->mUpdates; }

    PayloadNetwork network_;
    CountingFactory factory_;
    VokAIMgr* ai_ = nullptr;

private:
    IKQRemoteSender* previousNetwork_ = nullptr;
    IHumanAIFactory* previousFactory_ = nullptr;
};

TEST_F(VokAIMgrTest, OnlyChangedLevelsAreSentInOneMessageOfPairs) {
    TestController* a = Make(1, kClass_Soldier, "a");
    TestController* b = Make(2, kClass_Soldier, "b");
    TestController* c = Make(3, kClass_Soldier, "c");
    TestController* d = Make(4, kClass_Soldier, "d");
    // Class 40 is not the soldier class: the gun's level changes below like the others', yet no
    // pair with id 5 may be sent.
    TestController* gun = Make(5, 40, "gun");
    ASSERT_TRUE(a && b && c && d && gun);
    Step();
    EXPECT_TRUE(Alerts().empty()) << "every soldier still at the level it started with";

    // The levels 3, 1 and 0 are all expected in the message, so none of them can be the level a
    // soldier starts with. Soldier 2 is left alone and has to be missing from the pairs.
    a->SetAlertLevel(3);
    c->SetAlertLevel(1);
    d->SetAlertLevel(0);
    gun->SetAlertLevel(3);
    Step();
    const auto sent = Alerts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mValues, (std::vector<std::int64_t>{1, 3, 3, 1, 4, 0})) << "id and level, in list order";

    // Without this the first message would still be found by Alerts() and hide whether a second
    // one was sent.
    network_.mSent.clear();
    Step();
    EXPECT_TRUE(Alerts().empty()) << "levels once sent are not sent again";
    b->SetAlertLevel(3);
    Step();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].mValues, (std::vector<std::int64_t>{2, 3}));
}

TEST_F(VokAIMgrTest, NoLevelIsSentWithoutSlavesOrFromAClient) {
    TestController* a = Make(1, kClass_Soldier, "a");
    ASSERT_NE(a, nullptr);
    a->SetAlertLevel(3);
    // A master with nobody in the channel's slave scope keeps the change for later.
    rules_.SetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves, KQPlayerIDSet());
    Step();
    EXPECT_TRUE(Alerts().empty());
    // The level isn't set again here: the change made before the first step has to go out once
    // somebody is in the scope.
    KQPlayerIDSet slaves;
    slaves.SetSystemPlayers(1, 0x1);
    rules_.SetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves, slaves);
    Step();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].mValues, (std::vector<std::int64_t>{1, 3}));

    network_.mSent.clear();
    // The slaves stay in their scope and the level really changes, from 3 to 1, so the missing
    // message can come from the lost master role alone.
    rules_.SetMaster(kSystemChannel_Sim, false);
    a->SetAlertLevel(1);
    Step();
    EXPECT_TRUE(Alerts().empty()) << "a client never sends alert levels";
}

// Company 0 with platoon 0 of fire teams 0 and 1, soldiers 1 and 2 in team 0, 3 in team 1.
void MakeForce(VokAIMgr& ai) {
    // Each unit needs the one above it, so the order is company, platoon, fire teams, soldiers. A
    // failed ASSERT leaves this helper but not the test that called it, which would go on with
    // part of the force.
    ASSERT_TRUE(ai.CreateCompanyAI(0, "Valley Guard"));
    ASSERT_TRUE(ai.CreatePlatoonAI(0, 0, "Squad"));
    ASSERT_TRUE(ai.CreateFireTeamAI(0, 0, 0, "_Alpha", false));
    ASSERT_TRUE(ai.CreateFireTeamAI(0, 0, 1, "_Bravo", false));
    // The numbers are company, platoon, fire team and place in the team; the last argument is the
    // id of the soldier the AI belongs to.
    ASSERT_TRUE(ai.CreateHumanAI(0, 0, 0, 0, "a", 1));
    ASSERT_TRUE(ai.CreateHumanAI(0, 0, 0, 1, "b", 2));
    ASSERT_TRUE(ai.CreateHumanAI(0, 0, 1, 0, "c", 3));
}

TEST_F(VokAIMgrTest, TheForcesCreationMakesEachAIOnceUnderItsUnit) {
    EXPECT_EQ(ISimForceAI::Get(), &ai_->GetForces()) << "the manager fills the forces' AI slot";
    TestController* a = Make(1, kClass_Soldier, "a");
    Make(2, kClass_Soldier, "b");
    Make(3, kClass_Soldier, "c");
    Make(9, 40, "truck");
    MakeForce(*ai_);
    ASSERT_TRUE(ai_->CreateVehicleAI(ISimForceAI::VehicleKind::kGround, 0, 0, "truck", 9));
    // Drops what the successful creations may have logged, so the lines searched for below come
    // from the refusals.
    log_.Clear();
    EXPECT_FALSE(ai_->CreateCompanyAI(0, "again")) << "made once";
    EXPECT_FALSE(ai_->CreatePlatoonAI(3, 0, "orphan")) << "no company 3";
    EXPECT_FALSE(ai_->CreateFireTeamAI(0, 1, 0, "orphan", false)) << "no platoon 1";
    EXPECT_FALSE(ai_->CreateHumanAI(0, 0, 2, 0, "orphan", 7)) << "no fire team 2";
    EXPECT_FALSE(ai_->CreateHumanAI(0, 0, 0, 2, "twice", 1)) << "soldier 1 has his AI";
    EXPECT_NE(log_.Text().find("VokAIMgr::CreateHumanAI() Could not create human orphan"), std::string::npos);
    EXPECT_NE(log_.Text().find("VokAIMgr::CreateCompanyAI() Cannot create company again\n"), std::string::npos);
    EXPECT_NE(log_.Text().find("VokAIMgr::CreatePlatoonAI() Could not create platoon orphan\n"), std::string::npos)
        << "the platoon's line, not the company's";
    EXPECT_NE(log_.Text().find("VokAIMgr::CreateFireTeamAI() Could not create fire team orphan\n"), std::string::npos);
    EXPECT_EQ(ai_->CreateCompanyAI(2, "gap"), nullptr) << "companies are appended: 1 comes first";
    // There is no company 5 to hold the jet; the refusal shows as a null result and as a log line.
    EXPECT_EQ(ai_->CreateJetAI(5, 0, "jet", 60), nullptr);
    EXPECT_NE(log_.Text().find("VokAIMgr::CreateJetAI() Could not create vehicle jet\n"), std::string::npos);
    EXPECT_EQ(ai_->GetNumCompanyAIs(), 1u);
    EXPECT_EQ(ai_->GetCompanyAI(0)->GetOwnerID(), -1);
    // The cast gives the largest unsigned value, so the range check must not let it wrap round to
    // a valid index.
    EXPECT_EQ(ai_->GetCompanyAI(static_cast<std::uint32_t>(-1)), nullptr);

    // Lookups by address and by soldier.
    EXPECT_EQ(ai_->GetHumanAIAt(0, 0, 0, 1), ai_->GetHumanAIByID(2));
    // Looking past the members raises an assertion as well as answering null; the recorder lets
    // the test check both.
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(ai_->GetHumanAIAt(0, 0, 0, 2), nullptr) << "past the members";
    EXPECT_TRUE(asserts.Fired("teamMemberIndex < GetNumMembers()"));
    EXPECT_EQ(ai_->GetHumanAIAt(0, 0, 3, 0), nullptr);
    EXPECT_EQ(ai_->FindPlatoonAIOfHuman(3), ai_->GetPlatoonAI(0, 0));
    EXPECT_EQ(ai_->FindPlatoonAIOfHuman(9), nullptr) << "the truck is in no platoon";
    EXPECT_EQ(ai_->GetPlayerPlatoonAI(), ai_->GetPlatoonAI(0, 0)) << "its Alpha follows no mission script";

    ASSERT_NE(ai_->GetCompanyAI(0), nullptr);
    EXPECT_EQ(ai_->GetCompanyAI(0)->GetName(), "Valley Guard");
    EXPECT_EQ(ai_->GetCompanyAI(1), nullptr);
    PlatoonAI* platoon = ai_->GetPlatoonAI(0, 0);
    ASSERT_NE(platoon, nullptr);
    ASSERT_EQ(platoon->GetNumberOfFireTeams(), 2u);
    EXPECT_EQ(platoon->GetFireTeamAI(1)->GetName(), "_Bravo");
    FireTeamAI* alpha = ai_->GetFireTeamAI(0, 0, 0);
    ASSERT_EQ(alpha->GetNumMembers(), 2u);
    EXPECT_EQ(alpha->GetHumanAI(1), ai_->GetHumanAIByID(2));
    EXPECT_EQ(ai_->GetHumanAIByID(1)->GetBody(), a) << "bound to its soldier when made";
    EXPECT_EQ(ai_->GetHumanAIByID(1)->GetAI().GetName(), "a");
    ASSERT_EQ(ai_->GetCompanyAI(0)->GetNumVehicleAIs(), 1u);
    EXPECT_EQ(ai_->GetCompanyAI(0)->GetVehicleAI(0)->GetControllerID(), 9u);
    // Controller 10 is made on the spot and was never given an AI, so the lookup has to answer
    // null for a vehicle that does exist.
    EXPECT_EQ(ai_->GetVehicleAI(Make(10, 40, "other")), nullptr);

    // Respawn: the soldier's AI is reset; a soldier without one answers false.
    EXPECT_TRUE(ai_->ResetHumanAI(2));
    // One reset in all: unlike the truck's AI below, a soldier's AI isn't reset when it is made.
    EXPECT_EQ(static_cast<CountingAI*>(ai_->GetHumanAIByID(2))->mResets, 1);
    EXPECT_FALSE(ai_->ResetHumanAI(44));
    // A vehicle's AI is reset when made, and restarted by its respawn: its script emptied
    // and reset again.
    auto* truck = static_cast<ai_test::CountingVehicle*>(ai_->GetVehicleAIByID(9));
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->mResets, 1);
    // Gives the script something to lose, since an empty script would pass the check below even if
    // the restart left it alone. The fake comes from new because Release() deletes it.
    truck->PushBack(new ai_test::FakeBehavior(kDelayBehaviorType));
    EXPECT_TRUE(ai_->RestartVehicleAI(9));
    EXPECT_TRUE(truck->IsScriptEmpty());
    EXPECT_EQ(truck->mResets, 2);
    // Id 1 has an AI, but it is a soldier's, and that must not count as a vehicle's.
    EXPECT_FALSE(ai_->RestartVehicleAI(1));
    EXPECT_TRUE(ai_->HasPlatoonAI(0, 0));
    EXPECT_FALSE(ai_->HasFireTeamAI(0, 0, 2));
}

TEST_F(VokAIMgrTest, UnitsStepTheirMembersUntilSwitchedOffAndAGoneSoldierLosesHisAI) {
    TestController* a = Make(1, kClass_Soldier, "a");
    Make(2, kClass_Soldier, "b");
    TestController* c = Make(3, kClass_Soldier, "c");
    MakeForce(*ai_);
    Step();
    Step();
    // Looks the AI up by id on each call. The cast holds because the installed factory makes
    // CountingAI objects.
    auto updates = [&](std::uint32_t id) { return static_cast<CountingAI*>(ai_->GetHumanAIByID(id))->mUpdates; };
    EXPECT_EQ(updates(1), 2);
    // Switching off the platoon stops both its teams, while SetAIOff further down stops one team.
    // The counts follow from that: soldier 1 ends at 2 + 0 + 1 = 3 and soldier 3 at 2 + 0 + 0 = 2.
    ai_->GetPlatoonAI(0, 0)->DisableAI();
    Step();
    EXPECT_EQ(updates(1), 2) << "a disabled platoon steps no fire team";
    ai_->GetPlatoonAI(0, 0)->EnableAI();
    ai_->GetFireTeamAI(0, 0, 1)->SetAIOff(true);
    Step();
    EXPECT_EQ(updates(1), 3);
    EXPECT_EQ(updates(3), 2) << "a fire team whose AI is off steps no member";

    // Active members and the formation leader follow the bodies.
    FireTeamAI* alpha = ai_->GetFireTeamAI(0, 0, 0);
    EXPECT_EQ(alpha->GetNumActiveMembers(), 2u);
    // The count of active members follows the body at once, but the formation leader is expected
    // to change only after a step.
    a->mDead = true;
    EXPECT_EQ(alpha->GetNumActiveMembers(), 1u);
    Step();
    EXPECT_EQ(alpha->GetFormationLeader(), ai_->GetHumanAIByID(2));

    // The fire team sets its members' levels; the soldier's removal drops his AI.
    ai_->GetFireTeamAI(0, 0, 1)->SetMemberAlertLevels(0);
    EXPECT_EQ(c->GetAlertLevel(), 0);
    Deliver(IDMessage(kMsgID_DeleteGameObject, 3));
    Step();
    Step();
    EXPECT_EQ(ai_->GetHumanAIByID(3), nullptr);
    EXPECT_EQ(ai_->GetNumHumanAIs(), 2u);
    // The fire team outlives its last member and stays in the platoon, empty.
    EXPECT_EQ(ai_->GetFireTeamAI(0, 0, 1)->GetNumMembers(), 0u);
}

TEST_F(VokAIMgrTest, AHitPutsTheTeamInCombatButCountsNoDeathInThePlatoonsDangerAreas) {
    // A script's fire team of two side by side, one of them dead already: a death counted
    // beside him would open a danger area.
    Make(1, kClass_Soldier, "a");
    TestController* b = Make(2, kClass_Soldier, "b");
    ASSERT_TRUE(ai_->CreateCompanyAI(0, "Valley Guard"));
    ASSERT_TRUE(ai_->CreatePlatoonAI(0, 0, "Guard"));
    // The last argument is true for a team led by a mission script; MakeForce passes false.
    ASSERT_TRUE(ai_->CreateFireTeamAI(0, 0, 0, "Gate", true));
    ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 0, 0, "a", 1));
    ASSERT_TRUE(ai_->CreateHumanAI(0, 0, 0, 1, "b", 2));
    // Set before the step, so the team has already seen him dead when the hits arrive. He is the
    // neighbour that would turn one more counted death into a danger area.
    b->mDead = true;
    Step();
    // The killing hit and two on the body: the soldier's own AI counts his death.
    for (int hit = 0; hit < 3; ++hit) {
        // Each pass needs a message of its own, and each carries the killed flag, so counting
        // deaths from these messages would give three for one soldier.
        KQGameMessage* msg = IDMessage(kMsgID_HumanDamaged, 1);
        msg->AddPayload(static_cast<unsigned char>(17));
        msg->AddPayload(static_cast<unsigned char>(SimHuman::kDamage_Killed | 0x02));
        Deliver(msg);
    }
    // No Step() follows the deliveries, so the state has to change while the message is handled
    // and not in the team's next update.
    EXPECT_EQ(ai_->GetFireTeamAI(0, 0, 0)->GetAlertState(), 3) << "the hit is a shot at the team";
    EXPECT_EQ(ai_->GetPlatoonAI(0, 0)->GetNumDangerAreas(), 0u);
}

void VokAIMgrTest::MakeSoldiersAndForce() {
    Make(1, kClass_Soldier, "a");
    Make(2, kClass_Soldier, "b");
    Make(3, kClass_Soldier, "c");
    // The soldiers are made first because an AI is bound to its soldier's body when it is created.
    MakeForce(*ai_);
}

TEST_F(VokAIMgrTest, NothingRunsPausedOrOutsideTheActionAndResetDropsTheAIs) {
    MakeSoldiersAndForce();
    // The two obstacles are tried one at a time: first the stopped clock during the action, then a
    // running clock in the wrong phase. The single update at the end shows that neither left the
    // AI stuck.
    clock_->Suspend();
    Step();
    EXPECT_EQ(Updates(), 0) << "paused";
    clock_->Unsuspend();
    state_.SetGameState(kGameStatePhase_PostAction, kGameStateMode_SinglePlayer);
    Step();
    EXPECT_EQ(Updates(), 0) << "after the action";
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    Step();
    EXPECT_EQ(Updates(), 1);

    // Reset for a new mission: AI back on, no AIs until the forces are made again.
    ai_->ToggleAI();
    ai_->ToggleAIInfoDisplay();
    ASSERT_NE(ai_->GetPathFinder(), nullptr) << "made by the soldier AI's factory";
    ai_->Reset();
    EXPECT_EQ(factory_.mFrees, 1) << "the path finder's buffers go";
    // The toggles above turned the AI off and the labels on, so these two checks fail if Reset()
    // leaves either as it was.
    EXPECT_TRUE(ai_->IsAIEnabled());
    EXPECT_FALSE(ai_->IsAIInfoDisplayed());
    EXPECT_EQ(ai_->GetNumHumanAIs(), 0u);
    EXPECT_EQ(ai_->GetNumCompanyAIs(), 0u);
    EXPECT_EQ(ai_->GetNumFireTeams(), 0u);
}

TEST_F(VokAIMgrTest, AwarenessIsBroughtUpToDateOnceAFrame) {
    MakeSoldiersAndForce();
    const AwarenessMgr* awareness = sim_->GetAwarenessMgr();
    ASSERT_NE(awareness, nullptr);
    // The test compares a difference, so updates made before this point don't matter. Two steps
    // have to add 2; a second refresh in the AI's own update would make it 4.
    const std::uint32_t before = awareness->GetUpdateCount();
    Step();
    Step();
    EXPECT_EQ(awareness->GetUpdateCount() - before, 2u) << "by the simulation's frame, not again by the AI's";
    EXPECT_EQ(Updates(), 2);
}

TEST_F(VokAIMgrTest, TheConsoleSwitchesTheAIAndItsLabels) {
    KQConsole& console = tavrin::test::ReadyConsole();
    // The whole log text is compared below, so a line left from the set-up would fail the test.
    log_.Clear();
    // The command goes in as the argument of a format string.
    ASSERT_TRUE(console.Execute(false, "%s", "toggleAI"));
    EXPECT_FALSE(ai_->IsAIEnabled());
    ASSERT_TRUE(console.Execute(false, "%s", "toggleAI"));
    EXPECT_TRUE(ai_->IsAIEnabled());
    EXPECT_EQ(log_.Text(), "AI is now OFF!  smoke'em if ya got'em.\nAI is now ON!  heads up!\n");

    ASSERT_TRUE(console.Execute(false, "%s", "aiinfo"));
    EXPECT_TRUE(ai_->IsAIInfoDisplayed());
    ASSERT_TRUE(console.Execute(false, "%s", "airoe"));
    // The labels from aiinfo are still on when airoe runs, and switching on the second mode has to
    // switch off the first.
    EXPECT_TRUE(ai_->IsROEDisplayed()) << "one label mode at a time";
    EXPECT_FALSE(ai_->IsAIInfoDisplayed());
    ASSERT_TRUE(console.Execute(false, "%s", "airoe"));
    EXPECT_FALSE(ai_->IsROEDisplayed());
}

// Four nodes of grid 0: 0 - 1 - 2 in a line, 3 on its own; every link both ways.
class VokAIMgrGridTest : public VokAIMgrTest {
protected:
    void SetUp() override {
        // The base creates the manager that the path list is handed to further down, so it has to
        // run first.
        VokAIMgrTest::SetUp();
        VehicleGridFileReader grid;
        // Each link is listed from both of its ends, which makes four entries for two links. Node
        // 3 has none and can't be reached.
        const std::vector<std::int32_t> links[4] = {{1}, {0, 2}, {1}, {}};
        for (int i = 0; i < 4; ++i) {
            SetupFileHeliGridPointEntry point;
            point.mPosition = KQVector3(static_cast<float>(i * 10), 0.0f, 0.0f);
            point.mNavSet = 0;
            for (const std::int32_t link : links[i]) point.mConnectedPoints.Add(link);
            grid.GetSetupData().AddHeliGridPoint(point);
        }
        paths_.Build(grid);
        ASSERT_EQ(paths_.GetNumPaths(), 1u);
        // The manager is given the address of paths_, a member of the fixture, so the list
        // outlives the manager that TearDown deletes.
        ai_->SetPathList(&paths_);
        // The shapes and the gNavSet variables are shared by the whole program, so each test
        // starts from none drawn, grid 0 shown, and -1 for no start and no end node.
        SimDebugShapes::Get().Clear();
        gNavSetDisplay = true;
        gNavSetIndex = 0;
        gNavSetStart = -1;
        gNavSetEnd = -1;
    }
    void TearDown() override {
        // Puts the globals back, since a display left on would draw in the tests that follow.
        gNavSetDisplay = false;
        gNavSetStart = gNavSetEnd = -1;
        SimDebugShapes::Get().Clear();
        VokAIMgrTest::TearDown();
    }
    // Counts the shapes and clears them, so each call tells what was drawn since the call before.
    std::uint32_t Drawn() {
        const std::uint32_t count = SimDebugShapes::Get().GetCount();
        SimDebugShapes::Get().Clear();
        return count;
    }
    VehiclePathList paths_;
};

TEST_F(VokAIMgrGridTest, TheGridIsDrawnInAnyPhaseButNotWhileTheClockStands) {
    MakeSoldiersAndForce();
    clock_->Suspend();
    Step();
    EXPECT_EQ(Drawn(), 0u) << "paused: nothing, not even the grid";
    clock_->Unsuspend();
    // Not Step(), which would pass 33 ms: here the clock runs again but the frame lasts no time,
    // and that has to stop the drawing as a pause does.
    Frame(0);
    ai_->Update();
    EXPECT_EQ(Drawn(), 0u) << "a frame of no time";
    EXPECT_EQ(Updates(), 0);
    state_.SetGameState(kGameStatePhase_PostAction, kGameStateMode_SinglePlayer);
    Step();
    // A link stored at both of its nodes is drawn once, or there would be eight shapes.
    EXPECT_EQ(Drawn(), 4u + 2u) << "four nodes and two links, outside the action too";
    EXPECT_EQ(Updates(), 0) << "but no company is stepped";
    gNavSetDisplay = false;
    Step();
    EXPECT_EQ(Drawn(), 0u);
}

TEST_F(VokAIMgrGridTest, TheRouteRunsFromTheStartNodeToTheEndNode) {
    struct Case {
        std::int32_t start, end;
        std::uint32_t shapes;
        const char* what;
    };
    // The 6 is the bare grid, four nodes and two links. From 0 to 2 the route goes through 1,
    // adding two spheres and two lines: 10. An end without a route still gets both spheres, 8, but
    // an end that doesn't exist leaves out the start's sphere too.
    const Case cases[] = {
        {-1, 2, 6, "no start: the grid alone"},
        {0, 2, 6 + 2 + 2, "two end spheres and two route lines"},
        {2, 0, 6 + 2 + 2, "the other way"},
        {1, 1, 6 + 2, "start at the end: no route"},
        {0, 3, 6 + 2, "an end that cannot be reached"},
        {0, 4, 6, "no node 4"},
    };
    for (const Case& c : cases) {
        gNavSetStart = c.start;
        gNavSetEnd = c.end;
        // Called directly, without a frame, so nothing but the grid's own drawing can add to the
        // count.
        ai_->DrawVehicleGrid();
        EXPECT_EQ(Drawn(), c.shapes) << c.what;
    }
    // The path list was built with one path, so index 1 names a grid that doesn't exist; the
    // answer is an empty drawing.
    gNavSetIndex = 1;
    ai_->DrawVehicleGrid();
    EXPECT_EQ(Drawn(), 0u) << "no grid 1";
}

// The hierarchy's stream form: written whole, read back appended after what is there, and a
// cut or damaged form refused with the live hierarchy left as it was.
TEST_F(VokAIMgrTest, TheHierarchyIsReadBackAfterTheCompaniesThereOrNotAtAll) {
    Make(1, kClass_Soldier, "a");
    Make(2, kClass_Soldier, "b");
    Make(3, kClass_Soldier, "c");
    Make(9, 40, "truck");
    MakeForce(*ai_);
    ASSERT_TRUE(ai_->CreateCompanyAI(1, "River Militia"));
    // The vehicle sits in the second company and is a helicopter, so the checks after reading can
    // tell whether its kind and its company came through.
    ASSERT_TRUE(ai_->CreateVehicleAI(ISimForceAI::VehicleKind::kHelicopter, 1, 0, "Hawk", 9));
    std::ostringstream out;
    ai_->Write(out);
    const std::string form = out.str();

    ai_->Reset();
    // A live company for the refused forms to leave alone, and for the good form to be appended
    // after.
    ASSERT_TRUE(ai_->CreateCompanyAI(0, "Held"));
    // The cuts leave nothing at all, a few bytes, half of the form, and all but its last byte. The
    // last one shows that a form is refused even when nearly everything in it could be read.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, form.size() / 2, form.size() - 1}) {
        std::istringstream in(form.substr(0, cut));
        EXPECT_FALSE(ai_->ReadSaved(in)) << "cut at " << cut;
        // Applying after a refusal has to do nothing, so a caller that ignores the false result
        // doesn't get half a hierarchy.
        ai_->ApplySaved();
        EXPECT_EQ(ai_->GetNumCompanyAIs(), 1u) << "nothing of a refused form is kept";
    }
    // A fresh stream over the whole form. Reading just holds the companies back; ApplySaved() is
    // the step that puts them into the manager.
    std::istringstream in(form);
    ASSERT_TRUE(ai_->ReadSaved(in));
    EXPECT_EQ(ai_->GetNumCompanyAIs(), 1u) << "nothing changes before the form is applied";
    ai_->ApplySaved();
    ASSERT_EQ(ai_->GetNumCompanyAIs(), 3u) << "two companies read into a manager holding one";
    // "Held" keeps place 0, so the written companies 0 and 1 become 1 and 2.
    EXPECT_EQ(ai_->GetCompanyAI(1)->GetName(), "Valley Guard");
    const FireTeamAI* alpha = ai_->GetFireTeamAI(1, 0, 0);
    ASSERT_NE(alpha, nullptr) << "the read company takes its place's index";
    std::int32_t owner = 0;
    ASSERT_TRUE(AI::MakeFireTeamOwnerID(1, 0, 0, owner));
    // The owner id is worked out from the indices, so it has to be that of company 1 now and not
    // the one the team had when it was written.
    EXPECT_EQ(alpha->GetOwnerID(), owner);
    EXPECT_EQ(alpha->GetNumMembers(), 2u);
    ASSERT_NE(ai_->GetHumanAIByID(2), nullptr) << "the soldiers are found by id again";
    EXPECT_EQ(ai_->GetHumanAIByID(2)->GetAI().GetName(), "b");
    EXPECT_EQ(ai_->GetNumFireTeams(), 2u);
    ASSERT_NE(ai_->GetVehicleAIByID(9), nullptr);
    EXPECT_EQ(ai_->GetVehicleAIByID(9)->GetKind(), VehicleAIBase::kHelicopter);
    // Hawk was made under company 1 and follows that company to place 2.
    EXPECT_EQ(ai_->GetVehicleAIByID(9)->GetCompanyIndex(), 2) << "of the company it was read into";

    // Read into an empty manager, as a saved game is after the reset, it writes the same bytes.
    ai_->Reset();
    // The stream above has been read to its end, so the second reading needs its own. With no
    // company in the way, the two take places 0 and 1 again.
    std::istringstream whole(form);
    ASSERT_TRUE(ai_->ReadSaved(whole));
    ai_->ApplySaved();
    std::ostringstream again;
    ai_->Write(again);
    EXPECT_EQ(again.str(), form);
}

// A saved game is read while the live hierarchy stands and applied after the reset: each read
// company takes the index of its place then, its platoons, fire teams (and their owner ids)
// and vehicles with it, and writes the bytes it was read from.
TEST_F(VokAIMgrTest, ASavedHierarchyReadBeforeTheResetTakesItsPlacesAfterIt) {
    Make(1, kClass_Soldier, "a");
    Make(2, kClass_Soldier, "b");
    Make(3, kClass_Soldier, "c");
    Make(9, 40, "truck");
    MakeForce(*ai_);
    ASSERT_TRUE(ai_->CreateCompanyAI(1, "River Militia"));
    ASSERT_TRUE(ai_->CreateVehicleAI(ISimForceAI::VehicleKind::kHelicopter, 1, 0, "Hawk", 9));
    std::ostringstream out;
    ai_->Write(out);
    const std::string form = out.str();

    std::istringstream in(form);
    // Two companies are live at this moment, so indices given out while reading would be 2 and 3.
    // The checks below expect 0 and 1, the places after the reset.
    ASSERT_TRUE(ai_->ReadSaved(in)) << "read beside the two live companies";
    // The reset comes between reading and applying, so it must clear the live hierarchy but keep
    // the form that was read.
    ai_->Reset();
    ai_->ApplySaved();
    ASSERT_EQ(ai_->GetNumCompanyAIs(), 2u);
    EXPECT_EQ(ai_->GetCompanyAI(0)->GetCompanyIndex(), 0u);
    const PlatoonAI* platoon = ai_->GetCompanyAI(0)->GetPlatoonAI(0);
    ASSERT_NE(platoon, nullptr);
    EXPECT_EQ(platoon->GetCompanyIndex(), 0);
    std::int32_t owner = 0;
    // Platoon and fire team ids are both compared with freshly made ones, because each is derived
    // from the company index that is settled on applying.
    ASSERT_TRUE(AI::MakePlatoonOwnerID(0, 0, owner));
    EXPECT_EQ(platoon->GetOwnerID(), owner);
    const FireTeamAI* alpha = ai_->GetFireTeamAI(0, 0, 0);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetCompanyIndex(), 0);
    ASSERT_TRUE(AI::MakeFireTeamOwnerID(0, 0, 0, owner));
    EXPECT_EQ(alpha->GetOwnerID(), owner);
    ASSERT_NE(ai_->GetVehicleAIByID(9), nullptr);
    // River Militia is at place 1 again, and its vehicle has to name that place.
    EXPECT_EQ(ai_->GetVehicleAIByID(9)->GetCompanyIndex(), 1);
    std::ostringstream again;
    ai_->Write(again);
    EXPECT_EQ(again.str(), form);
}

}  // namespace

namespace {

// The local text chat lines this console shows: each line's four payloads.
class ChatLines {
public:
    // The handler is registered with this object's address, so the object must stay where it is
    // until the destructor unregisters it.
    ChatLines() { KQGameMessageHandler<ChatLines>::Register(this, kMsgID_LocalTextChat, &ChatLines::Handle, -100); }
    ~ChatLines() { IKQGameMessageMgr::Get()->UnregisterProcessor(kMsgID_LocalTextChat, this); }
    void Handle(KQGameMessage* msg) {
        // With any other number of payloads the handler returns here, leaving the fields and the
        // count as they were.
        ASSERT_EQ(msg->GetPayloadCount(), 4u);
        mPlayer = msg->GetPayloadUChar(0);
        mBefore = msg->GetPayloadChar(1);
        mText = msg->GetPayloadUIStr(2);
        mAfter = msg->GetPayloadChar(3);
        ++mCount;
    }
    int mCount = 0;
    unsigned char mPlayer = 0;
    // They start at 1 so that the 0 the test expects can only have come from a message.
    char mBefore = 1, mAfter = 1;
    std::u16string mText;
};

TEST_F(VokAIMgrTest, TheCommanderSignalsTheOrderAndTheFeedbackIsALocalChatLine) {
    Make(1, kClass_Soldier, "a");
    Make(2, kClass_Soldier, "b");
    Make(3, kClass_Soldier, "c");
    MakeForce(*ai_);
    tavrin::test::AssertRecorder asserts;
    // Asks the network again on each call, so the list grows as further orders are signalled.
    auto signals = [&] { return network_.Of(kMsgID_RequestHandSignal); };
    ai_->SignalOrder(-1, kOrderAdvance);
    ai_->SignalOrder(2, kOrderLaze);
    EXPECT_TRUE(signals().empty()) << "no commander, and an order without a signal";
    // No soldier has id 77. Unlike -1, which quietly means no commander, an unknown id raises an
    // assertion, and neither sends a signal.
    ai_->SignalOrder(77, kOrderAdvance);
    EXPECT_TRUE(asserts.Fired("simSignaler"));
    EXPECT_TRUE(signals().empty());
    ai_->SignalOrder(2, kOrderAdvance);
    // The order to hold fire is signalled by soldier 2 of team 0, while the team set to hold fire
    // is team 1. The signal therefore depends on the platoon's state and not on his own team's.
    ai_->GetFireTeamAI(0, 0, 1)->SetHoldFire(true);
    ai_->SignalOrder(2, kOrderHoldFire);
    // Exactly two also confirms that the three calls before them sent nothing, as the recorded
    // messages were never cleared.
    ASSERT_EQ(signals().size(), 2u);
    EXPECT_EQ(signals()[0].mValues, (std::vector<std::int64_t>{2, 6, -999})) << "id, signal, the flag false";
    EXPECT_EQ(signals()[1].mValues[1], 1) << "his platoon holds fire";

    ChatLines chat;
    ShowSquadFeedback(u"Moving out");
    ASSERT_EQ(chat.mCount, 1);
    EXPECT_EQ(chat.mPlayer, rules_.GetLocalPlayerID(0).GetByte());
    EXPECT_EQ(chat.mBefore, 0);
    EXPECT_EQ(chat.mText, u"Moving out");
    EXPECT_EQ(chat.mAfter, 0);
    // The line reached the local handler, so its absence from the recorded messages shows it was
    // not sent to other players.
    EXPECT_TRUE(network_.Of(kMsgID_LocalTextChat).empty()) << "this console only";
}

}  // namespace
