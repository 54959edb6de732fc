// The replicated state's base: its defaults, UpdateFrom's class check, compare-and-copy and
// time stamp (also when nothing is sent), and the layout of the update message.
#include <gtest/gtest.h>

#include "core/object/KQPrimitives.h"
#include "sim/objects/GameObjectFixture.h"
#include "sim/objects/KQGameObjectState.h"
#include "sim/objects/ValueState.h"

namespace sim_test {
namespace {

using ValueState = ValueStateOf<250>;

// Inherits the value and all behaviour and differs only in its class id, so a refusal by
// UpdateFrom can only come from the class check.
class OtherState : public ValueState {
public:
    std::uint16_t GetClassID() const override { return 251; }
};

using GameObjectStateTest = GameObjectTest;

TEST_F(GameObjectStateTest, AFreshStateHasNoMarksAndNoTime) {
    ValueState state;
    EXPECT_EQ(state.GetIsSnapshot(), 0);
    EXPECT_EQ(state.GetDestinationIndex(), 0xFFFF);
    EXPECT_EQ(state.GetOnlyIfChanged(), 0xFFFF);
    EXPECT_FLOAT_EQ(state.GetTimeStamp(), 0.0f);
    EXPECT_TRUE(state.IsValid(nullptr));
    state.SetIsSnapshot(1);
    EXPECT_EQ(state.GetIsSnapshot(), 1);
}

TEST_F(GameObjectStateTest, UpdateFromSendsWhenDueOrChangedAndStampsTheTimeEitherWay) {
    ValueState snapshot;
    ValueState live;
    // Seven frames of 100 ms put the game clock at 0.7 s, the stamp expected below.
    Run(700);
    snapshot.SetOnlyIfChanged(0);
    EXPECT_TRUE(snapshot.UpdateFrom(&live));  // due: sent though nothing changed
    EXPECT_FLOAT_EQ(snapshot.GetTimeStamp(), 0.7f);

    Run(300);
    snapshot.SetOnlyIfChanged(1);
    // With 1 set, equal values are not sent, yet the stamp still moves on from 0.7 to 0.7 + 0.3 =
    // 1.0.
    EXPECT_FALSE(snapshot.UpdateFrom(&live));
    EXPECT_FLOAT_EQ(snapshot.GetTimeStamp(), 1.0f);
    // The clock has not moved since the last call, so the stamp stays at 1.0: it is the current
    // time, not a sum over calls.
    EXPECT_FALSE(snapshot.UpdateFrom(&live));
    EXPECT_FLOAT_EQ(snapshot.GetTimeStamp(), 1.0f);

    live.mValue = 8;
    EXPECT_TRUE(snapshot.UpdateFrom(&live));
    EXPECT_EQ(snapshot.mValue, 8);
    // The call before copied the 8 into the snapshot, so the two are equal again and nothing is
    // due.
    EXPECT_FALSE(snapshot.UpdateFrom(&live));
}

TEST_F(GameObjectStateTest, AStateOfAnotherClassNeverSendsCopiesOrStamps) {
    ValueState snapshot;
    OtherState other;
    other.mValue = 3;
    Run(400);
    // Zero would force a send for a matching class, as in the test above, so the false below shows
    // that the class check comes first.
    snapshot.SetOnlyIfChanged(0);
    EXPECT_FALSE(snapshot.UpdateFrom(&other));
    EXPECT_TRUE(Asserted("false"));
    EXPECT_FALSE(snapshot.UpdateFrom(nullptr));
    EXPECT_TRUE(Asserted("current && \"state\""));
    // Both refusals leave the snapshot whole: the other state's 3 was not copied, and the 0.4 s on
    // the clock was not stamped.
    EXPECT_EQ(snapshot.mValue, 0);
    EXPECT_FLOAT_EQ(snapshot.GetTimeStamp(), 0.0f);
}

TEST_F(GameObjectStateTest, TheUpdateMessageHoldsTheIdThenTheClassValues) {
    ValueState snapshot;
    snapshot.mValue = 41;
    snapshot.SetOnlyIfChanged(1);
    // The caller owns the returned message and releases it once the payloads are checked.
    KQGameMessage* msg = snapshot.BuildUpdateMessage(77);
    EXPECT_EQ(msg->GetMessageID(), kMsgID_UpdateSimDynamic);
    ASSERT_TRUE(msg->HasPayloads({kClassID_KQULong, kClassID_KQBool, kClassID_KQInt}));
    EXPECT_EQ(msg->GetPayloadCount(), 3u);
    EXPECT_EQ(msg->GetPayloadULong(0), 77u);
    EXPECT_TRUE(msg->GetPayloadBool(1));
    EXPECT_EQ(msg->GetPayloadInt(2), 41);
    msg->Release();

    Run(200);
    // A null message is accepted and still stamps the time: 200 ms on the clock give 0.2.
    snapshot.ReadFromMessage(nullptr);
    EXPECT_FLOAT_EQ(snapshot.GetTimeStamp(), 0.2f);
}

}  // namespace
}  // namespace sim_test
