// The network transport starts and stops with every run: the sample mission plays on a
// loopback bind host to its running state, with the stack started cleanly, and its trace is
// the trace of the same run with the console's own address left to the machine.
#include <gtest/gtest.h>

#include <string>

#include "play/PlayRun.h"

namespace {

using tavrin::test::PlayRun;

constexpr const char* kMission = "m01_kessa_pumphouse";

TEST(PlayTransport, TheMissionPlaysAsBeforeWithTheTransportStarted) {
    PlayRun bound("transport-bound"), unbound("transport-unbound");
    if (!bound.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(bound.Play(kMission, 240, "m01_walk_fire.txt", {"--net-bind", "127.0.0.1"}), 0)
        << bound.Program().StandardError();
    ASSERT_EQ(unbound.Play(kMission, 240, "m01_walk_fire.txt"), 0) << unbound.Program().StandardError();
    ASSERT_TRUE(bound.TraceIsValid());
    EXPECT_TRUE(bound.ReachedRunningAction());
    const std::string log = bound.Program().Log();
    EXPECT_EQ(log.find("WendmarkInit - XNetStartup failed"), std::string::npos) << log;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(bound.Program().StandardError()));
    EXPECT_TRUE(bound.TraceText() == unbound.TraceText()) << "the transport changed the play";
}

}  // namespace
