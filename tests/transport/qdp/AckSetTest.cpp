/*
 * Checks the set of packet IDs in its two roles. As a reception set it advances to the newest ID
 * and reports the gaps behind it as nacks; as a transmission set it holds what was sent until an
 * ack covers it. Initialize picks the role and the ID numbering starts after, so it comes before
 * any marking, judging or sending. Both roles are also run across the step from 65535 to 0.
 */
#include <gtest/gtest.h>

#include <vector>

#include "transport/qdp/KQQDPAckSet.h"

namespace {

using IDs = std::vector<std::uint16_t>;

// Returns just the reported gaps, and the last ID through the pointer. Sixteen slots match the
// most gaps Judge lets a reception set hold.
IDs Nacks(const KQQDPAckSet& set, std::uint16_t* last) {
    std::uint16_t nacks[16] = {};
    std::uint8_t count = 0;
    set.GetAck(last, nacks, &count);
    return IDs(nacks, nacks + count);
}

TEST(QDPAckSet, SerialOrderWrapsAt65536) {
    EXPECT_EQ(QDPNextPacketID(65535), 0);
    EXPECT_TRUE(QDPPacketIDFollows(1, 65535));
    EXPECT_TRUE(QDPPacketIDPrecedes(65535, 1));
    EXPECT_TRUE(QDPPacketIDFollows(32767, 0));
    // Order goes by distance modulo 65536: 32767 ahead still follows, while 32768, half the range,
    // does not.
    EXPECT_FALSE(QDPPacketIDFollows(32768, 0));
    EXPECT_FALSE(QDPPacketIDFollows(5, 5));
}

TEST(QDPAckSet, ReceptionFillsGapsAndReportsTheMissing) {
    KQQDPAckSet set;
    set.Initialize(KQQDPAckSet::kReceptionAckSet, 100);
    set.MarkPacketReceived(101);
    EXPECT_EQ(set.MissingCount(), 0);
    set.MarkPacketReceived(104);
    std::uint16_t last = 0;
    EXPECT_EQ(Nacks(set, &last), (IDs{102, 103}));
    EXPECT_EQ(last, 104);
    EXPECT_FALSE(set.WasPacketReceived(103));
    set.MarkPacketReceived(103);
    EXPECT_EQ(Nacks(set, &last), (IDs{102}));
    EXPECT_TRUE(set.WasPacketReceived(103));
    // 90 lies before the starting ID 100 and counts as received although it was never marked.
    EXPECT_TRUE(set.WasPacketReceived(90));
    EXPECT_FALSE(set.WasPacketReceived(105));

    // The window: 16 after the last is valid, 17 not.
    EXPECT_TRUE(set.IsPacketIDValid(120));
    EXPECT_FALSE(set.IsPacketIDValid(121));
    // An old ID stays valid: the limit of 16 applies ahead of the last ID, 104 here, not behind
    // it.
    EXPECT_TRUE(set.IsPacketIDValid(50));

    // Across the wrap.
    KQQDPAckSet wrap;
    wrap.Initialize(KQQDPAckSet::kReceptionAckSet, 65534);
    wrap.MarkPacketReceived(65535);
    wrap.MarkPacketReceived(1);
    EXPECT_EQ(Nacks(wrap, &last), (IDs{0}));
    EXPECT_EQ(last, 1);
    wrap.MarkPacketReceived(0);
    EXPECT_TRUE(wrap.WasPacketReceived(0));
    EXPECT_TRUE(wrap.WasPacketReceived(1));
    EXPECT_EQ(wrap.MissingCount(), 0);
}

TEST(QDPAckSet, JudgementOfArrivingReliableElements) {
    KQQDPAckSet set;
    set.Initialize(KQQDPAckSet::kReceptionAckSet, 1000);
    EXPECT_EQ(set.Judge(1001), KQQDPAckSet::Judgement::kAccepted);
    EXPECT_EQ(set.Judge(1001), KQQDPAckSet::Judgement::kDuplicate);
    EXPECT_EQ(set.Judge(1018), KQQDPAckSet::Judgement::kOutsideWindow) << "17 ahead";
    EXPECT_EQ(set.Judge(1017), KQQDPAckSet::Judgement::kAccepted) << "16 ahead: 15 missing";
    EXPECT_EQ(set.MissingCount(), 15);
    // One more missing would make 16; two more, 17, which the reception set does not take.
    EXPECT_EQ(set.Judge(1019), KQQDPAckSet::Judgement::kAccepted);
    EXPECT_EQ(set.MissingCount(), 16);
    // 1021 is just 2 past 1019, well inside the distance limit, but it would make 1020 a
    // seventeenth gap; the refusal leaves the count as it was.
    EXPECT_EQ(set.Judge(1021), KQQDPAckSet::Judgement::kOutsideWindow);
    EXPECT_EQ(set.MissingCount(), 16);
    EXPECT_EQ(set.Judge(1002), KQQDPAckSet::Judgement::kAccepted);
    EXPECT_EQ(set.MissingCount(), 15);
}

TEST(QDPAckSet, TransmissionAcknowledgesCumulativelyLessTheNacks) {
    KQQDPAckSet set;
    set.Initialize(KQQDPAckSet::kTransmissionAckSet, 4);
    for (std::uint16_t id : {5, 6, 7, 8}) set.AddSentPacket(id);
    EXPECT_EQ(set.LastPacketSent(), 8);
    EXPECT_EQ(set.NumberOfPacketsInFlight(), 4);
    const std::uint16_t six[1] = {6};
    // Acknowledges everything up to 7 except the nacked 6, so 6 and the later 8 stay in flight.
    set.ApplyAck(7, six, 1);
    EXPECT_EQ(set.NumberOfPacketsInFlight(), 2);
    EXPECT_TRUE(set.IsMissing(6));
    EXPECT_TRUE(set.IsMissing(8));
    EXPECT_TRUE(set.WasPacketReceived(5)) << "sent and acknowledged";
    EXPECT_FALSE(set.WasPacketReceived(6)) << "still in flight";
    EXPECT_FALSE(set.WasPacketReceived(9)) << "not sent";
    set.ApplyAck(8, nullptr, 0);
    EXPECT_EQ(set.NumberOfPacketsInFlight(), 0);

    // Across the wrap, and an ack older than everything in flight.
    KQQDPAckSet wrap;
    wrap.Initialize(KQQDPAckSet::kTransmissionAckSet, 65533);
    for (std::uint16_t id : {65534, 65535, 0, 1}) wrap.AddSentPacket(id);
    wrap.ApplyAck(65533, nullptr, 0);
    EXPECT_EQ(wrap.NumberOfPacketsInFlight(), 4);
    // 65534 and 65535 precede 0 in serial order, so this ack removes them and 0 itself, leaving 1.
    wrap.ApplyAck(0, nullptr, 0);
    EXPECT_EQ(wrap.NumberOfPacketsInFlight(), 1);
    EXPECT_TRUE(wrap.IsMissing(1));

    const KQQDPAckSet copy = wrap;
    EXPECT_EQ(copy.NumberOfPacketsInFlight(), 1);
    EXPECT_EQ(copy.LastPacketSent(), 1);
}

}  // namespace
