/*
 * Checks state that a game network keeps without any connection: the throttle's budgets, the
 * override buffer size, the hand-over of both to a second network, and who deletes a message that
 * could not be sent.
 */
#include <gtest/gtest.h>

#include "support/AssertRecorder.h"
#include "transport/network/NetworkTestPair.h"

namespace {

using namespace tavrin::test;

// A message that counts its deletions.
class Counted final : public KQMessage {
public:
    // Static, as the message is gone by the time the test looks.
    static inline int deleted = 0;
    Counted() : KQMessage(9, kLocalNetworkID) {}
    ~Counted() override { ++deleted; }
    KQMessage* Clone() const override { return new Counted; }
    void Process(KQConnection*) override {}
};

TEST(GameNetwork, ThrottleOverrideHandOverAndSendAndDelete) {
    QDPTestClock clock;
    QDPTestSettings settings;
    QDPTestSettings otherSettings;
    TestNetwork network(&settings);
    TestNetwork other(&otherSettings);
    AssertRecorder asserts;

    network.SetDataThrottle(1000);
    *network.TransmitBudget() = 100;  // 900 spent by a port
    network.ProcessOutgoing();
    EXPECT_EQ(*network.TransmitBudget(), 100);
    // A full second refills the budget to 1000, the rate itself; the 100 left over are not added.
    QDPTestClock::Advance(1000);
    network.ProcessOutgoing();
    EXPECT_EQ(*network.TransmitBudget(), 1000);
    EXPECT_EQ(*network.ReceiveBudget(), 1000);

    network.SetOverrideBufferSize(0);
    EXPECT_FALSE(network.OverideBufferSize());
    network.SetOverrideBufferSize(16384);
    EXPECT_EQ(asserts.TakeReports().size(), 1u);

    // Onto an end point with other settings: reported, and copied all the same.
    network.PauseMessageProcessing();
    network.TakeOverState(&other);
    // The reports above were already taken, so this one comes from the hand-over.
    EXPECT_EQ(asserts.TakeReports().size(), 1u);
    EXPECT_TRUE(other.IsThrottlingIO());
    EXPECT_EQ(other.ThrottleRate(), 1000);
    EXPECT_EQ(*other.TransmitBudget(), 1000);
    EXPECT_TRUE(other.OverideBufferSize());
    EXPECT_EQ(other.OverrideBufferSizeValue(), 16384);
    EXPECT_TRUE(other.IsMessageProcessingPaused());

    // The base refuses the send; the message is deleted all the same.
    Counted::deleted = 0;
    // SendReliableAndDelete owns the message from the call on, even when it returns false, so the
    // caller must not touch it again.
    EXPECT_FALSE(network.SendReliableAndDelete(new Counted, kServerNetworkID));
    EXPECT_EQ(Counted::deleted, 1);
    EXPECT_FALSE(network.SendReliableAndDelete(nullptr, kServerNetworkID));
    asserts.TakeReports();
}

}  // namespace
