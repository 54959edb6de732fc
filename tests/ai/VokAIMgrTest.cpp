// The AI manager over the simulation manager's soldiers: it makes an AI for each AI soldier on
// the master and drops it with its soldier, and the master sends the changed alert levels
// to the slaves in one message a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ai/FireTeamAI.h"
#include "ai/IHumanAI.h"
#include "ai/VokAIMgr.h"
#include "core/console/ConsoleTestSupport.h"
#include "core/console/KQConsole.h"
#include "frame/messages/IKQRemoteSender.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "simulation/SimulationMgrFixture.h"

namespace {

using simulation_test::kClass_Soldier;
using simulation_test::TestController;

// What the network was handed: each message's id and its payloads as numbers.
class PayloadNetwork : public IKQRemoteSender {
public:
    struct Sent {
        std::uint16_t mID;
        std::vector<std::int64_t> mValues;
    };
    void SendRemote(KQGameMessage* msg, bool) override {
        Sent sent{msg->GetMessageID(), {}};
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            if (msg->GetPayloadChecked(i, kClassID_KQUInt)) sent.mValues.push_back(msg->GetPayloadUInt(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQInt)) sent.mValues.push_back(msg->GetPayloadInt(i));
            else sent.mValues.push_back(-999);
        }
        mSent.push_back(sent);
    }
    std::vector<Sent> Of(std::uint16_t id) const {
        std::vector<Sent> of;
        for (const Sent& s : mSent)
            if (s.mID == id) of.push_back(s);
        return of;
    }
    std::vector<Sent> mSent;
};

// A soldier AI that counts its frames and sets the level it is told.
class CountingAI : public IHumanAI {
public:
    explicit CountingAI(std::uint32_t id) : mID(id) {}
    std::uint32_t GetControllerID() const override { return mID; }
    void BindBody(VokSimController* body) override { mBody = body; }
    VokSimController* GetBody() const override { return mBody; }
    void SetFireTeam(FireTeamAI* team) override { mTeam = team; }
    FireTeamAI* GetFireTeam() const override { return mTeam; }
    void Update() override { ++mUpdates; }
    bool IsAvailable() const override { return mBody && !mBody->IsOutOfAction(); }
    void SetAlertLevel(std::int32_t level) override {
        if (mBody) mBody->SetAlertLevel(level);
    }
    std::uint32_t mID;
    VokSimController* mBody = nullptr;
    FireTeamAI* mTeam = nullptr;
    int mUpdates = 0;
};

class CountingFactory : public IHumanAIFactory {
public:
    IHumanAI* CreateHumanAI(std::uint32_t id) override {
        ++mMade;
        return new CountingAI(id);
    }
    int mMade = 0;
};

class VokAIMgrTest : public simulation_test::SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        previousNetwork_ = IKQRemoteSender::Set(&network_);
        previousFactory_ = IHumanAIFactory::Set(&factory_);
        ai_ = VokAIMgr::Create();
        ASSERT_EQ(ai_->Initialize(), 0);
    }
    void TearDown() override {
        delete ai_;
        IHumanAIFactory::Set(previousFactory_);
        IKQRemoteSender::Set(previousNetwork_);
        SimulationMgrTest::TearDown();
    }
    void Step() {
        Frame(33);
        ai_->Update();
    }
    std::vector<PayloadNetwork::Sent> Alerts() const { return network_.Of(kMsgID_UpdateAlertness); }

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
    TestController* gun = Make(5, 40, "gun");
    ASSERT_TRUE(a && b && c && d && gun);
    Step();
    EXPECT_TRUE(Alerts().empty()) << "every soldier still at the level it started with";

    a->SetAlertLevel(3);
    c->SetAlertLevel(1);
    d->SetAlertLevel(0);
    gun->SetAlertLevel(3);
    Step();
    const auto sent = Alerts();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mValues, (std::vector<std::int64_t>{1, 3, 3, 1, 4, 0})) << "id and level, in list order";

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
    KQPlayerIDSet slaves;
    slaves.SetSystemPlayers(1, 0x1);
    rules_.SetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves, slaves);
    Step();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].mValues, (std::vector<std::int64_t>{1, 3}));

    network_.mSent.clear();
    rules_.SetMaster(kSystemChannel_Sim, false);
    a->SetAlertLevel(1);
    Step();
    EXPECT_TRUE(Alerts().empty()) << "a client never sends alert levels";
}

TEST_F(VokAIMgrTest, EachAISoldierOfTheMasterGetsAnAIInItsFireTeamUntilItGoes) {
    TestController* a = Make(1, kClass_Soldier, "a");
    TestController* player = Make(2, kClass_Soldier, "player", 0);
    TestController* b = Make(3, kClass_Soldier, "b");
    Make(4, 40, "gun");
    ASSERT_TRUE(a && player && b);
    b->SetTeam(2);
    Step();
    EXPECT_EQ(factory_.mMade, 2) << "no AI for the player's soldier or for the gun";
    ASSERT_NE(ai_->GetHumanAIByID(1), nullptr);
    EXPECT_EQ(ai_->GetHumanAIByID(2), nullptr);
    ASSERT_NE(ai_->GetHumanAIByID(3), nullptr);
    EXPECT_EQ(ai_->GetHumanAIByID(1)->GetBody(), a);
    EXPECT_EQ(ai_->GetNumFireTeams(), 2u) << "one fire team per company, platoon and team";
    Step();
    EXPECT_EQ(factory_.mMade, 2) << "an AI is made once";
    EXPECT_EQ(static_cast<CountingAI*>(ai_->GetHumanAIByID(1))->mUpdates, 2);

    // The fire team sets its members' levels; the soldier's removal drops its AI.
    ai_->GetHumanAIByID(3)->GetFireTeam()->SetMemberAlertLevels(0);
    EXPECT_EQ(b->GetAlertLevel(), 0);
    EXPECT_EQ(a->GetAlertLevel(), 2) << "another fire team";
    Deliver(IDMessage(kMsgID_DeleteGameObject, 3));
    Step();
    Step();
    EXPECT_EQ(ai_->GetHumanAIByID(3), nullptr);
    EXPECT_EQ(ai_->GetNumHumanAIs(), 1u);
}

TEST_F(VokAIMgrTest, NothingRunsPausedOnAClientOrOutsideTheAction) {
    Make(1, kClass_Soldier, "a");
    clock_->Suspend();
    Step();
    EXPECT_EQ(factory_.mMade, 0) << "paused";
    clock_->Unsuspend();
    state_.SetGameState(kGameStatePhase_PostAction, kGameStateMode_SinglePlayer);
    Step();
    EXPECT_EQ(factory_.mMade, 0) << "after the action";
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    rules_.SetMaster(kSystemChannel_Sim, false);
    Step();
    EXPECT_EQ(factory_.mMade, 0) << "a client runs no soldier AI";
    rules_.SetMaster(kSystemChannel_Sim, true);
    Step();
    EXPECT_EQ(factory_.mMade, 1);

    // Reset for a new mission: AI back on, the AIs made again from the soldiers.
    ai_->ToggleAI();
    ai_->ToggleAIInfoDisplay();
    ai_->Reset();
    EXPECT_TRUE(ai_->IsAIEnabled());
    EXPECT_FALSE(ai_->IsAIInfoDisplayed());
    EXPECT_EQ(ai_->GetNumHumanAIs(), 0u);
    Step();
    EXPECT_EQ(factory_.mMade, 2);
}

TEST_F(VokAIMgrTest, TheConsoleSwitchesTheAIAndItsLabels) {
    KQConsole& console = tavrin::test::ReadyConsole();
    log_.Clear();
    ASSERT_TRUE(console.Execute(false, "%s", "toggleAI"));
    EXPECT_FALSE(ai_->IsAIEnabled());
    ASSERT_TRUE(console.Execute(false, "%s", "toggleAI"));
    EXPECT_TRUE(ai_->IsAIEnabled());
    EXPECT_EQ(log_.Text(), "AI is now OFF!  smoke'em if ya got'em.\nAI is now ON!  heads up!\n");

    ASSERT_TRUE(console.Execute(false, "%s", "aiinfo"));
    EXPECT_TRUE(ai_->IsAIInfoDisplayed());
    ASSERT_TRUE(console.Execute(false, "%s", "airoe"));
    EXPECT_TRUE(ai_->IsROEDisplayed()) << "one label mode at a time";
    EXPECT_FALSE(ai_->IsAIInfoDisplayed());
    ASSERT_TRUE(console.Execute(false, "%s", "airoe"));
    EXPECT_FALSE(ai_->IsROEDisplayed());
}

}  // namespace
