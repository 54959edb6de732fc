// The simulation's console commands: their texts, the mark and teleport, the physics step
// length with its refusals, the run speed, the view switch's usage and the master-only lines.
#include <gtest/gtest.h>

#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/avatars/AvatarsTestFixture.h"
#include "simulation/console/SimConsoleFlags.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace simulation_test {
namespace {

class SimConsoleTest : public AvatarTest {
protected:
    // The console is shared between tests, so its output, callback and mask are set afresh. The
    // flags go back to their defaults because the toggling commands print a text that depends on
    // the state they find.
    void SetUp() override {
        AvatarTest::SetUp();
        console_ = &tavrin::test::ReadyConsole();
        tavrin::test::ConsoleOutput().clear();
        console_->SetOutputCallback(&Collect);
        console_->SetRestrictionMask(0);
        SimConsole() = SimConsoleFlags();
    }
    // The console outlives the fixture, so it must let go of the callback here.
    void TearDown() override {
        console_->SetOutputCallback(nullptr);
        AvatarTest::TearDown();
    }
    // The console takes a plain function without a context pointer, hence a static method that
    // gathers into the shared output string. It appends the pieces as they come, with no
    // separator, which is why texts printed in several parts appear run together in the
    // expectations.
    static void Collect(const char* text) { tavrin::test::ConsoleOutput() += text; }
    // Clearing first makes the result the output of this line alone. The line goes in as an
    // argument of "%s", so a percent sign in it is not taken for a format.
    std::string Run(const std::string& line) {
        tavrin::test::ConsoleOutput().clear();
        console_->Execute(false, "%s", line.c_str());
        return tavrin::test::ConsoleOutput();
    }
    // The player's soldier, on controller 0, at the point.
    AvatarSoldier& Avatar(const KQVector3& at) {
        AvatarSoldier& soldier = Soldier(1, 0);
        soldier.SetPosition(at);
        // The commands find their soldier through the player's avatar ID. Until this is set they
        // answer with their observer mode texts, which is what the tests without an avatar rely
        // on.
        state_.PlayerAt(0).mAvatarID = 1;
        return soldier;
    }

    KQConsole* console_ = nullptr;
};

TEST_F(SimConsoleTest, CommandsPrintTheirTexts) {
    const struct {
        const char* line;
        const char* printed;
    } cases[] = {
        {"ShowHumanCounts", "Showing Human Counters"},
        {"ShowCollisionCylinders", "Toggled Drawing of Collision Cylinders"},
        {"ShowFakeGrenades", "Showing Fake Grenades"},
        {"ShowFakeGrenades", "NOT showing fake grenades"},
        {"chickenrun", "Why did the chicken cross the road? To get to the other grenade."},
        {"chickenrun", "No chicken? Ok. Sandwiches for everyone!"},
        {"run", "Ondalay!  Ondalay!  Arriba!"},
        {"run", "Slow and steady wins the race."},
        {"reconstruct", "All destructible objects are intact"},
        {"stabilize", "All destructible objects are stabilized"},
        {"refill", "Inventory replenished"},
        {"kit", ""},
        {"kit heavy.kit", "Changing kit"},
        {"loc", "Try that again not in observer mode."},
        {"mark 2", "Try that again not in observer mode."},
        {"dist", "Try that again not in observer mode."},
        {"teleport", "Bah!  Observer mode!"},
        {"god", "Bah!  Observer mode!"},
        {"sicem", "Sic'em, boy!Bah!  Observer mode!"},
        // A controller number outside 0 to 3 names nobody: one line, and nothing done.
        {"loc 7", "loc: there is no controller 7 (0 to 3)"},
        {"mark 4", "mark: there is no controller 4 (0 to 3)"},
        {"dist -1", "dist: there is no controller -1 (0 to 3)"},
        {"god 99999999999", "god: there is no controller 99999999999 (0 to 3)"},
        {"sicem 9", "Sic'em, boy!sicem: there is no controller 9 (0 to 3)"},
        {"switchMe 4",
         "switchMe will switch the avatar/observer view to the next available"
         "SimHuman for the player indicated"
         "switchMe parm1"
         "parm1 - controller index to switch (0-3)"},
        {"switchMe -1", "switchMe will switch the avatar/observer view to the next availableSimHuman for the player "
                        "indicatedswitchMe parm1parm1 - controller index to switch (0-3)"},
        {"switchMe 2", "switchMe cannot switch an inactive player:there is no player for controller 2"},
        {"ammo", "Unlimited ammo Off"},
    };
    // The order of the table matters, as state carries over from one line to the next: a repeated
    // command prints its "off" text. The number 99999999999 doesn't fit in 32 bits and still comes
    // back whole in its refusal.
    for (const auto& c : cases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
    EXPECT_FLOAT_EQ(sim_->GetPlayerRunSpeed(), 1.0f) << "run twice is back to 1.0";
    EXPECT_FALSE(sim_->IsChickenMode());
    // This toggle stands in the table once, so it is still on, unlike the chicken and run pairs.
    EXPECT_TRUE(SimConsole().mShowHumanCounts);

    // Only now does the console stop being the master; the same refill and kit lines were accepted
    // in the table above.
    BeSystem(1);
    EXPECT_EQ(Run("refill"), "Refill command only available to master.");
    EXPECT_EQ(Run("kit heavy.kit"), "Kit command only available to master.");
}

TEST_F(SimConsoleTest, MarkLocAndTeleport) {
    EXPECT_EQ(Run("teleport"), "Bah!  Observer mode!");
    AvatarSoldier& soldier = Avatar(KQVector3(3.0f, 4.0f, 0.0f));
    // The height 0.01 prints as 0.0 with one decimal, so the line after this one checks the
    // position itself.
    EXPECT_EQ(Run("teleport"), "Teleported avatar to: 0.0 0.0 0.0") << "no mark yet: to (0, 0, 0.01)";
    EXPECT_FLOAT_EQ(soldier.GetWorldPosition().z, 0.01f);
    // The teleport moved the soldier, so he is put back to give loc and mark a known place.
    soldier.SetPosition(KQVector3(3.0f, 4.0f, 0.0f));
    EXPECT_EQ(Run("loc"), "location is 3.0 4.0 0.0 ");
    // The mark is confirmed in the log only; the console prints nothing.
    EXPECT_EQ(Run("mark"), "");
    EXPECT_NE(log_.Text().find("marking avatar's location: 3.0"), std::string::npos);
    EXPECT_EQ(Run("teleport 10 20 30"), "Teleported avatar to: 10.0 20.0 30.0");
    Run("dist");
    EXPECT_NE(log_.Text().find("avatar is "), std::string::npos);
    EXPECT_NE(log_.Text().find(" meters from marked point."), std::string::npos);
    // Teleporting to given coordinates left the mark alone, so the bare command still goes to
    // where mark was used and not to 10 20 30.
    EXPECT_EQ(Run("teleport"), "Teleported avatar to: 3.0 4.0 0.0");
    EXPECT_EQ(Run("teleport 1"), "format: teleport x y z -OR- teleport x y -OR- teleport (if you have used mark)");
    // With two numbers the height has to come from the ground below the point; where there is none
    // the soldier stays put.
    EXPECT_EQ(Run("teleport 500 -500"), "teleport: no ground below 500.0 -500.0") << "off the ground mesh";
    // Three moves count: to the default point, to 10 20 30 and to the mark. The wrong format and
    // the point without ground moved nobody.
    EXPECT_EQ(soldier.mTeleports, 3);
    // Observing, the player has no soldier to move.
    state_.PlayerAt(0).mObserver = true;
    EXPECT_EQ(Run("loc"), "Try that again not in observer mode.");
}

TEST_F(SimConsoleTest, SicEmKillsTheEnemiesInRoomsAndGodLiftsTheSoldierUnderItsCeiling) {
    auto* room = new KQSimRoom(4, KQString("hall"), nullptr);
    // The ceiling at 30 is what the god checks below are worked out from.
    room->SetBoundingBox(KQBoundbox(KQVector3(-50.0f, -50.0f, 0.0f), KQVector3(50.0f, 50.0f, 30.0f)));
    SimScene::Get()->AddRoom(room);
    AvatarSoldier& player = Avatar(KQVector3(0.0f, 0.0f, 0.0f));
    player.SetTeam(0);
    player.SetRoom(room);
    AvatarSoldier& enemy = Soldier(2, 0);
    enemy.SetTeam(1);
    enemy.SetRoom(room);
    // Of the other team like the enemy but in no room, so his survival can only come from the
    // missing room; the friendly soldier in the room does the same for the team.
    AvatarSoldier& roomless = Soldier(3, 0);
    roomless.SetTeam(1);
    AvatarSoldier& friendly = Soldier(4, 0);
    friendly.SetTeam(0);
    friendly.SetRoom(room);
    EXPECT_EQ(Run("sicem"), "Sic'em, boy!");
    EXPECT_TRUE(enemy.mDead);
    EXPECT_FALSE(roomless.mDead);
    EXPECT_FALSE(friendly.mDead);
    EXPECT_FALSE(player.mDead);

    EXPECT_EQ(Run("god"), "31 is NOT a power of 2.");
    // From z = 0 the lift would reach 50, but the ceiling at 30 less the 2 m margin holds it to
    // 28.
    EXPECT_FLOAT_EQ(player.GetWorldPosition().z, 28.0f) << "50 m up, but no higher than 2 m below the ceiling";
    // At 29 he stands above the highest allowed point of 28, so there is no room to lift him.
    player.SetPosition(KQVector3(0.0f, 0.0f, 29.0f));
    Run("god");
    EXPECT_TRUE(player.mDead) << "above the ceiling's margin already";
    player.SetRoom(nullptr);
}

// A word that is no number reads as 0, the default step; a step below 0 or not finite is refused.
TEST_F(SimConsoleTest, HavokTimeStepSetsThePhysicsStepAndRefusesBadValues) {
    SimPhysicsStepper& stepper = sim_->GetPhysicsStepper();
    const struct {
        const char* line;
        float step;
    } cases[] = {
        {"HavokTimeStep 0.008", 0.008f}, {"HavokTimeStep 0", 0.016f},     {"HavokTimeStep 0.008", 0.008f},
        {"HavokTimeStep", 0.016f},       {"HavokTimeStep 0.008", 0.008f}, {"HavokTimeStep -1", 0.008f},
        {"HavokTimeStep fast", 0.016f},  {"HavokTimeStep 0.02x", 0.02f},  {"HavokTimeStep 0.033", 0.033f},
        {"HavokTimeStep nan", 0.033f},   {"HavokTimeStep inf", 0.033f},
    };
    // The rows depend on their order. A 0.008 row comes before the resets so that the return to
    // 0.016 can be seen, and a refused value is expected to leave the step of the row before it:
    // 0.008 for -1, 0.033 for nan and inf. "0.02x" counts as its leading number.
    for (const auto& c : cases) {
        Run(c.line);
        EXPECT_FLOAT_EQ(stepper.GetStep(), c.step) << c.line;
    }
    // Puts the default step back, as the last accepted row left 0.033.
    stepper.SetStep(SimPhysicsStepper::kDefaultStep);
}

TEST_F(SimConsoleTest, SwitchMeAsksTheViewSwitchOfThatController) {
    received_.Listen({kMsgID_FollowNextTeamMember});
    // The ID the message must carry: the switch starts from the soldier the player is following
    // now.
    state_.PlayerAt(0).mFollowedHumanID = 7;
    state_.SetGameState(kGameStatePhase_PreAction, kGameStateMode_SinglePlayer);
    EXPECT_EQ(Run("switchMe 0"), "switchMe cannot be used outside of the action phase");
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    EXPECT_EQ(Run("switchMe 0"), "switchMe completed successfully\n");
    const auto sent = received_.Of(kMsgID_FollowNextTeamMember);
    // Exactly one message also proves that the call refused in the pre-action phase sent none.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->GetPayloadULong(0), 7u);
    EXPECT_FALSE(sent[0]->GetPayloadBool(1));
}

TEST_F(SimConsoleTest, UseSunBlockIsAConsoleVariable) {
    // Starts from off so that the first command has something to change. The variable is global,
    // so the test leaves it on at its end.
    gUseSunBlock = false;
    Run("useSunBlock 1");
    EXPECT_TRUE(gUseSunBlock);
    Run("useSunBlock 0");
    EXPECT_FALSE(gUseSunBlock);
    gUseSunBlock = true;
}

}  // namespace
}  // namespace simulation_test
