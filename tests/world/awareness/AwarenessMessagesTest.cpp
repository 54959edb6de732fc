// The awareness manager's messages on the real bus: those from another console are taken
// only from the simulation's master, and malformed ones change nothing.
#include <gtest/gtest.h>

#include "AwarenessFakes.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

// Puts a live manager on the message bus with system 1 as the simulation's master, then feeds it
// messages that look as if they came from another system. Each test compares the manager's images,
// and the log, before and after a delivery. Deliver builds a well-formed message with one unsigned
// payload; the malformed ones are built by hand.
class AwarenessMessagesTest : public bus_test::BusTest {
protected:
    void SetUp() override {
        bus_test::BusTest::SetUp();
        PlayThreeSystems(0, false);
        rules_.SetMasterSystemID(kSystemChannel_Sim, 1);
        // Ids 1 to 4 stand at x = 0, 10, 20 and 30, in companies 0, 1, 0 and 1.
        for (int i = 0; i < 4; ++i) world.Add(i + 1, KQVector3(10.0f * static_cast<float>(i), 0.0f, 0.0f), i % 2);
        world.Add(5, KQVector3(0.0f, 50.0f, 0.0f), 0).human = false;  // a map object: no image at start
        mgr.SetWorld(&world);
        mgr.Start();
        mgr.EnsureInitialized();
    }
    void TearDown() override {
        // The manager is a member and outlives TearDown, so its handlers come off before the base
        // fixture is taken down.
        mgr.UnregisterMessageHandlers();
        bus_test::BusTest::TearDown();
    }
    void Deliver(std::uint16_t id, unsigned int value, int from) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayload(value);
        msg->SetSender(static_cast<KQSystemIDValue>(from));
        msg->SetIncoming();
        mgr_->SendNow(msg, false);
        msg->Release();
    }

    tavrin::test::FakeAwarenessWorld world;
    AwarenessMgr mgr;
};

}  // namespace

TEST_F(AwarenessMessagesTest, OnlyTheMasterForgetsOrAddsImages) {
    // This sound entry is not about object 2 by key, so it outlasts the deletion below and keeps
    // the soldier's list filled for the last check.
    mgr.AddBulletPass(&world.Unit(0), &world.Unit(1), KQVector3(1.0f, 0.0f, 0.0f));
    const std::int32_t reported = 2;
    // A deleted object is forgotten only by the master's word.
    AwarenessEntry report;
    report.Set(KQVector3(0.0f, 0.0f, 0.0f), 0.0f, kAwareState_Seen, kAwareKind_Soldier, 1, reported);
    mgr.ShareEntry(&world.Unit(0), report);
    ASSERT_NE(mgr.FindEntry(&world.Unit(0), reported), nullptr);

    // The same message goes out twice, first from system 2 and then from the master, so only the
    // sender can explain the different results.
    Deliver(kMsgID_DeleteGameObject, 2, 2);
    EXPECT_NE(mgr.FindEntry(&world.Unit(0), reported), nullptr);
    EXPECT_NE(log_.Text().find("dropped"), std::string::npos);
    Deliver(kMsgID_DeleteGameObject, 2, 1);
    EXPECT_EQ(mgr.FindEntry(&world.Unit(0), reported), nullptr);

    // Four soldiers have images 0-3; index 4 is the fifth object's, beyond it none.
    ASSERT_EQ(mgr.GetBrainArraySize(), 4);
    // Five objects allow indices 0 to 4, so 4 is the highest one that can be added.
    Deliver(kMsgID_AddNewAwarenessNdx, 4, 2);
    EXPECT_EQ(mgr.GetBrainArraySize(), 4);
    Deliver(kMsgID_AddNewAwarenessNdx, 4, 1);
    EXPECT_EQ(mgr.GetBrainArraySize(), 5);
    Deliver(kMsgID_AddNewAwarenessNdx, 1000000, 1);
    EXPECT_EQ(mgr.GetBrainArraySize(), 5);
    EXPECT_EQ(mgr.GetImage(5), nullptr);

    // Disabling a soldier empties its own image.
    ASSERT_NE(mgr.GetFirstAll(&world.Unit(0)), nullptr);
    // The payload is an object id, not an index: 1 is Unit(0).
    Deliver(kMsgID_DisableController, 1, 2);
    EXPECT_NE(mgr.GetFirstAll(&world.Unit(0)), nullptr);
    Deliver(kMsgID_DisableController, 1, 1);
    EXPECT_EQ(mgr.GetFirstAll(&world.Unit(0)), nullptr);
}

TEST_F(AwarenessMessagesTest, AMalformedMessageChangesNothing) {
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_AddNewAwarenessNdx);
    // A float stands where Deliver would put an unsigned value. The sender is the master, so the
    // refusal comes from the form alone.
    msg->AddPayload(1.5f);
    msg->SetSender(1);
    msg->SetIncoming();
    mgr_->SendNow(msg, false);
    msg->Release();
    // The second case carries no payload at all.
    KQGameMessage* empty = KQGameMessage::Create(kMsgID_RespawnHuman);
    empty->SetSender(1);
    empty->SetIncoming();
    mgr_->SendNow(empty, false);
    empty->Release();
    EXPECT_EQ(mgr.GetBrainArraySize(), 4);
    EXPECT_NE(log_.Text().find("malformed"), std::string::npos);
}
