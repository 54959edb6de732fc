// The master synchronisation: the request to exactly the systems waited for (never the
// journal's recorder), the end at the next update once all have answered, the time-out that
// removes every player of a silent system, late, wrong and foreign replies, and removals.
#include <gtest/gtest.h>

#include "frame/messages/KQMessageSend.h"
#include "netgame/NetgameManagerFixture.h"

namespace {

using netgame_test::ManagerTest;
using netgame_test::Seen;

class MasterSynchTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        Watch({kMsgID_SynchRequest, kMsgID_SynchReply, kMsgID_MasterSynchEnd, kMsgID_RemovePlayer});
    }
    void Start(int channel, int scope, std::uint32_t serial, float timeout, bool answers) {
        Local(kMsgID_MasterSynchStart, [&](KQGameMessage* start) {
            start->AddPayload(channel);
            start->AddPayload(scope);
            start->AddPayloadULong(serial);
            start->AddPayload(timeout);
            start->AddPayload(answers);
        });
    }
    void Reply(KQSystemIDValue from, int channel, std::uint32_t serial, std::uint16_t id = kMsgID_SynchReply) {
        Arrive(id, from, [&](KQGameMessage* reply) {
            reply->AddPayload(channel);
            reply->AddPayloadULong(serial);
        });
    }
    std::vector<Seen> Ends() const { return SeenOf(kMsgID_MasterSynchEnd); }
};

TEST_F(MasterSynchTest, OneConsoleAnswersItselfAndEndsAtTheNextUpdate) {
    Start(kSystemChannel_Sim, kSystemScope_All, 77, 5.0f, true);
    // The request went to this console alone, which answered at once.
    ASSERT_EQ(SeenOf(kMsgID_SynchRequest).size(), 1u);
    EXPECT_EQ(SeenOf(kMsgID_SynchRequest)[0].destination.GetSystemIDSet(), KQSystemIDSet{1});
    ASSERT_EQ(SeenOf(kMsgID_SynchReply).size(), 1u);
    EXPECT_TRUE(Ends().empty());
    EXPECT_TRUE(manager_->GetSynchRecord(1).mIsActive);
    Frame();
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_EQ(Ends()[0].payloads, (std::vector<std::string>{"1", "77", "0"}));
    EXPECT_FALSE(manager_->GetSynchRecord(1).mIsActive);
    EXPECT_FALSE(manager_->IsSynchPending());
    Frame();
    EXPECT_EQ(Ends().size(), 1u) << "one end only";
    EXPECT_EQ(log_.Text().find("WARNING"), std::string::npos) << log_.Text();
}

TEST_F(MasterSynchTest, AnEmptySetEndsAtTheNextUpdateWithoutRemovals) {
    rules_.SetPlayerIDSet(kSystemChannel_Sim, kSystemScope_Slaves, KQPlayerIDSet());
    Start(kSystemChannel_Sim, kSystemScope_Slaves, 3, 5.0f, true);
    Frame();
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_EQ(Ends()[0].payloads[2], "0");
    Frame();
    EXPECT_TRUE(SeenOf(kMsgID_RemovePlayer).empty());
}

TEST_F(MasterSynchTest, ATimeOutRemovesEveryPlayerOfTheSilentSystem) {
    Systems(3, 0);
    AddSystem(1, 0x3);  // two players on system 1
    AddSystem(2, 0x1);
    Start(kSystemChannel_Sim, kSystemScope_All, 9, 2.0f, true);
    EXPECT_EQ(SeenOf(kMsgID_SynchRequest)[0].destination.GetSystemIDSet(), KQSystemIDSet{0x7});
    Reply(2, kSystemChannel_Sim, 9);
    Frame(1000);
    EXPECT_TRUE(Ends().empty()) << "system 1 is still waited for";
    Frame(1500);
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_EQ(Ends()[0].payloads, (std::vector<std::string>{"1", "9", "2"}));
    // Posted: delivered at the bus's next update, one per player.
    Frame();
    const std::vector<Seen> removals = SeenOf(kMsgID_RemovePlayer);
    ASSERT_EQ(removals.size(), 2u);
    for (const Seen& removal : removals) EXPECT_EQ(removal.payloads, (std::vector<std::string>{"1", "11"}));
}

TEST_F(MasterSynchTest, WithoutAnswersAskedItEndsByTimeOutAndNeverWaitsForTheRecorder) {
    KQPlayerIDSet set;
    set.SetSystemPlayers(0, 1);
    set.SetSystemPlayers(61, 1);
    rules_.SetPlayerIDSet(kSystemChannel_Sim, kSystemScope_All, set);
    Start(kSystemChannel_Sim, kSystemScope_All, 4, 1.0f, false);
    EXPECT_TRUE(SeenOf(kMsgID_SynchRequest).empty());
    EXPECT_EQ(manager_->GetSynchRecord(1).mPending, KQSystemIDSet{1}) << "61 never answers";
    Frame(500);
    EXPECT_TRUE(Ends().empty());
    Frame(600);
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_EQ(Ends()[0].payloads[2], "1");
}

TEST_F(MasterSynchTest, LateWrongAndForeignRepliesChangeNothing) {
    Systems(3, 0);
    Start(kSystemChannel_Sim, kSystemScope_Slaves, 12, 5.0f, false);
    const KQSystemIDSet pending = manager_->GetSynchRecord(1).mPending;
    ASSERT_EQ(pending, KQSystemIDSet{0x7});
    Reply(1, kSystemChannel_Sim, 13);
    EXPECT_NE(log_.Text().find("VokNetworkMgr: HandleMasterSynch() WARNING Got incorrect synch reply: 13   from slave: 1"),
              std::string::npos)
        << log_.Text();
    Reply(9, kSystemChannel_Sim, 12);  // a system not waited for
    Reply(1, 7, 12);                   // a channel beyond the six records
    EXPECT_EQ(manager_->GetSynchRecord(1).mPending, pending);
    // A removed system leaves the set; the others answer and it ends.
    Local(kMsgID_RemovePhysicalSystem, [](KQGameMessage* remove) {
        remove->AddPayload(static_cast<char>(2));
        remove->AddPayload(static_cast<short>(0));
        remove->AddPayload(static_cast<short>(1));
    });
    EXPECT_EQ(manager_->GetSynchRecord(1).mPending, KQSystemIDSet{0x3});
    Reply(1, kSystemChannel_Sim, 12);
    Local(kMsgID_SynchReply, [](KQGameMessage* reply) {
        reply->AddPayload(1);
        reply->AddPayloadULong(12);
    });
    Frame();
    ASSERT_EQ(Ends().size(), 1u);
    EXPECT_EQ(Ends()[0].payloads[2], "0");
    Reply(1, kSystemChannel_Sim, 12);
    EXPECT_NE(log_.Text().find("HandleMasterSynch() WARNING Got late synch reply from slave: 1"), std::string::npos);
    EXPECT_TRUE(SeenOf(kMsgID_RemovePlayer).empty());
}

TEST_F(MasterSynchTest, OnlyThisConsoleStartsAndOnlyTheMasterRequests) {
    Systems(3, 1);  // a client
    // A start from elsewhere, and one on a console that is not the channel's master.
    Arrive(kMsgID_MasterSynchStart, 0, [](KQGameMessage* start) {
        start->AddPayload(1);
        start->AddPayload(1);
        start->AddPayloadULong(5);
        start->AddPayload(1.0f);
        start->AddPayload(true);
    });
    Start(kSystemChannel_Sim, kSystemScope_All, 5, 1.0f, true);
    EXPECT_FALSE(manager_->GetSynchRecord(1).mIsActive);
    // A request from a slave is refused; the master's is answered to the master.
    Reply(2, kSystemChannel_Sim, 5, kMsgID_SynchRequest);
    EXPECT_TRUE(SeenOf(kMsgID_SynchReply).empty());
    Reply(0, kSystemChannel_Sim, 5, kMsgID_SynchRequest);
    EXPECT_EQ(log_.Text().find("dropped kMsgID_SynchRequest (95) from system 0"), std::string::npos);
    // A malformed request is dropped with a line.
    Arrive(kMsgID_SynchRequest, 0, [](KQGameMessage* bad) { bad->AddPayload(1.0f); });
    EXPECT_NE(log_.Text().find("malformed kMsgID_SynchRequest"), std::string::npos) << log_.Text();
}

}  // namespace
