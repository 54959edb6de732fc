#include <gtest/gtest.h>

#include <sstream>

#include "core/streams/KQCommBuffer.h"
#include "support/AssertRecorder.h"
#include "transport/ports/KQCommMetrics.h"
#include "transport/qdp/QDPTestPipe.h"

namespace {

using tavrin::test::QDPTestClock;

TEST(CommMetrics, CountsRollOverOnANewSecond) {
    QDPTestClock clock;
    KQCommMetrics metrics;
    metrics.Reset();
    EXPECT_EQ(metrics.DataSent(100), 100);
    QDPTestClock::seconds += 3;
    EXPECT_EQ(metrics.DataSent(50), 50);
    EXPECT_EQ(metrics.BytesOutLastSecond(), 100);
    EXPECT_EQ(metrics.BytesOutThisSecond(), 50);
    EXPECT_EQ(metrics.MaxBytesOut(), 100);
    // A running count above the stored maximum is the maximum.
    metrics.DataSent(200);
    EXPECT_EQ(metrics.MaxBytesOut(), 250);
    // 70,000 bytes in one second wrap the counter.
    metrics.DataReceived(60000);
    metrics.DataReceived(10000);
    EXPECT_EQ(metrics.BytesInThisSecond(), static_cast<std::uint16_t>(70000));
    std::ostringstream text;
    text << metrics;
    EXPECT_EQ(text.str(), "KQCommMetrics: In last second: 0 Out last second: 100 Max Bytes In: 4464 Max Bytes Out: 250");
}

TEST(CommMetrics, EncodedFormOfAFreshAndAUsedRecord) {
    KQCommMetrics fresh;
    KQCommBuffer wire;
    ASSERT_TRUE(fresh.Encode(&wire));
    KQCommBuffer expected;
    for (int i = 0; i < 6; ++i) expected.Encode(std::uint16_t{0});
    expected.Encode(std::uint32_t{0});
    ASSERT_EQ(wire.DataSize(), expected.DataSize());
    EXPECT_EQ(std::memcmp(wire.Data(), expected.Data(), wire.DataSize()), 0);

    QDPTestClock clock;
    KQCommMetrics used;
    used.Reset();
    used.DataSent(7);
    used.DataReceived(9);
    KQCommBuffer again;
    ASSERT_TRUE(used.Encode(&again));
    KQCommMetrics back(&again);
    EXPECT_EQ(back.BytesOutThisSecond(), 7);
    EXPECT_EQ(back.BytesInThisSecond(), 9);
    EXPECT_EQ(back.CurrentSecond(), used.CurrentSecond());

    // A record cut short fails.
    tavrin::test::AssertRecorder asserts;
    KQCommBuffer cut;
    cut.Encode(std::uint16_t{1});
    KQCommMetrics partial;
    EXPECT_FALSE(partial.Decode(&cut));
}

}  // namespace
