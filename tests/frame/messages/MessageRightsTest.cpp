#include <algorithm>

#include "core/object/KQPrimitives.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"

namespace bus_test {
namespace {

class MessageRightsTest : public BusTest {};

TEST_F(MessageRightsTest, WhoMaySendWhat) {
    // This console is system 2 of three; system 0 is master of every channel.
    PlayThreeSystems(2, false);
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, 0);
    const std::uint8_t playerOf1 = KQPlayerID::Make(1, 3).GetByte();
    struct Case {
        KQSystemIDValue from;  // kSystemID_Undefined: made on this console
        KQSenderRight right;
        bool allowed;
    };
    const Case cases[] = {
        {kSystemID_Undefined, KQSenderRight::LocalOnly(), true},
        {kSystemID_Undefined, KQSenderRight::MasterOf(kSystemChannel_Sim), true},
        {0, KQSenderRight::LocalOnly(), false},
        {0, KQSenderRight::MasterOf(kSystemChannel_Sim), true},
        {1, KQSenderRight::MasterOf(kSystemChannel_Sim), false},
        {2, KQSenderRight::MasterOf(kSystemChannel_Sim), false},  // claims to be this console
        {1, KQSenderRight::OwnerOf(playerOf1), true},
        {0, KQSenderRight::OwnerOf(playerOf1), false},
        {-5, KQSenderRight::OwnerOf(playerOf1), false},
        {1, KQSenderRight::Anyone(), true},
        {2, KQSenderRight::Anyone(), true},
    };
    for (const Case& c : cases) {
        MessageRef msg(kMsgID_SyncState);
        if (c.from != kSystemID_Undefined) {
            msg->SetSender(c.from);
            msg->SetIncoming();
        }
        log_.Clear();
        EXPECT_EQ(KQMaySend(msg.get(), c.right, "Test"), c.allowed) << int(c.from) << " rule " << int(c.right.mRule);
        EXPECT_EQ(log_.Text().empty(), c.allowed) << log_.Text();
    }

    MessageRef msg(kMsgID_SyncState);
    msg->SetSender(1);
    msg->SetIncoming();
    log_.Clear();
    EXPECT_FALSE(KQMaySend(msg.get(), {KQSenderRight::LocalOnly(), KQSenderRight::MasterOf(1)}, "Test"));
    EXPECT_EQ(log_.Text(), "Test - dropped kMsgID_SyncState (41) from system 1: local only or master of channel 1\n");
}

TEST_F(MessageRightsTest, AFloodOfRefusalsWritesOneLineAKindAndASummaryASecond) {
    PlayThreeSystems(2, false);
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, 0);
    // Message ids no other test refuses: the kinds written stay written for the run.
    constexpr std::uint16_t kFlooded = 7001, kOther = 7002;
    const auto refuse = [](KQSystemIDValue from, std::uint16_t id, KQSenderRight right) {
        MessageRef msg(id);
        msg->SetSender(from);
        msg->SetIncoming();
        return KQMaySend(msg.get(), right, "Test");
    };
    const auto lines = [this] {
        const std::string text = log_.Text();
        return std::count(text.begin(), text.end(), '\n');
    };
    // A hostile peer's 100,000 refused messages of one kind within the same second: one line.
    for (int i = 0; i < 100000; ++i) EXPECT_FALSE(refuse(1, kFlooded, KQSenderRight::MasterOf(kSystemChannel_Sim)));
    EXPECT_EQ(lines(), 1) << log_.Text();
    EXPECT_NE(log_.Text().find("(7001) from system 1: master of channel 1"), std::string::npos)
        << log_.Text();
    // Another sender, another message id or another rule is another kind: a line each.
    EXPECT_FALSE(refuse(0, kFlooded, KQSenderRight::LocalOnly()));
    EXPECT_FALSE(refuse(1, kOther, KQSenderRight::MasterOf(kSystemChannel_Sim)));
    EXPECT_FALSE(refuse(1, kFlooded, KQSenderRight::LocalOnly()));
    EXPECT_EQ(lines(), 4) << log_.Text();
    // While the refusals go on, one summary a second with the count since the last one.
    FakeNow() += 1000;
    EXPECT_FALSE(refuse(1, kFlooded, KQSenderRight::MasterOf(kSystemChannel_Sim)));
    EXPECT_EQ(lines(), 5);
    EXPECT_NE(log_.Text().find(" more refused messages of "), std::string::npos) << log_.Text();
    for (int i = 0; i < 50; ++i) refuse(1, kFlooded, KQSenderRight::MasterOf(kSystemChannel_Sim));
    EXPECT_EQ(lines(), 5) << "no second summary within the second";
    // The table of kinds is bounded: a peer inventing senders and ids cannot grow it, nor the log.
    for (int i = 0; i < 5000; ++i)
        refuse(static_cast<KQSystemIDValue>(i % 7), static_cast<std::uint16_t>(8000 + i), KQSenderRight::LocalOnly());
    EXPECT_LT(lines(), 600);
    // A message allowed is never counted.
    EXPECT_TRUE(refuse(0, kFlooded, KQSenderRight::MasterOf(kSystemChannel_Sim)));
}

// The kinds written are the run's: a message manager started again in this process (the
// game started a second time) writes each refusal and malformed message again.
TEST_F(MessageRightsTest, ASecondRunOfTheBusWritesItsRefusalsAgain) {
    PlayThreeSystems(2, false);
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, 0);
    const auto send = [] {
        MessageRef refused(kMsgID_SyncState);
        refused->SetSender(1);
        refused->SetIncoming();
        MessageRef malformed(kMsgID_SyncState);
        EXPECT_FALSE(KQMaySend(refused.get(), KQSenderRight::LocalOnly(), "Test"));
        EXPECT_FALSE(KQHasPayloads(malformed.get(), {kClassID_KQULong}, "Test"));
    };
    const std::string lines = "Test - dropped kMsgID_SyncState (41) from system 1: local only\n"
                              "Test - malformed kMsgID_SyncState (41), ignored\n";
    send();
    EXPECT_EQ(log_.Text(), lines);
    log_.Clear();
    send();
    EXPECT_EQ(log_.Text(), "") << "written once in a run";

    mgr_->Shutdown();
    delete mgr_;
    mgr_ = KQGameMessageMgr::Create();
    ASSERT_EQ(mgr_->Initialize(), 0);
    send();
    EXPECT_EQ(log_.Text(), lines) << "the next run writes its own";
}

TEST_F(MessageRightsTest, MalformedPayloadsAreLoggedOncePerMessageID) {
    MessageRef good(kMsgID_RebootToDashboard);
    good->AddPayloadULong(1);
    good->AddPayload(true);
    EXPECT_TRUE(KQHasPayloads(good.get(), {kClassID_KQULong, kClassID_KQBool}, "Test"));
    EXPECT_TRUE(KQHasPayloads(good.get(), {kClassID_KQULong}, "Test")) << "more payloads than asked for";
    EXPECT_FALSE(KQHasPayloads(good.get(), {kClassID_KQBool}, "Test"));
    EXPECT_FALSE(KQHasPayloads(good.get(), {kClassID_KQULong, kClassID_KQBool, kClassID_KQBool}, "Test"));
    EXPECT_EQ(log_.Text(), "Test - malformed kMsgID_RebootToDashboard (40), ignored\n");
}

}  // namespace
}  // namespace bus_test
