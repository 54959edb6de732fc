/*
 * Runs two multiplexers against each other on the test's own thread, through a pipe that drops,
 * doubles and reorders datagrams, until each console has what the other sent. Then it closes both
 * sides and checks that ports, buffers, pooled objects and channels are given back. Time moves
 * only through the test clock, and the pipe's faults come from fixed seeds.
 */
#include <gtest/gtest.h>


#include "core/streams/KQDataPool.h"
#include "support/AssertRecorder.h"
#include "transport/qdp/QDPConsole.h"
#include "transport/qdp/QDPTestPipe.h"

namespace {

using namespace tavrin::test;

// One cycle of both input/output threads: read every 25 ms, timers and write every 50 ms.
void Cycle(QDPTestMultiplexer& a, QDPTestMultiplexer& b, std::uint32_t cycle) {
    QDPTestClock::Advance(25);
    a.Read();
    b.Read();
    // Even cycles write after both reads, so what is sent in cycle 0 is first read in cycle 1.
    if (cycle % 2 == 0) {
        a.WriteAndTimers();
        b.WriteAndTimers();
    }
}

TEST(QDPEndToEnd, LossyPipeDeliversEverythingOnceAndInOrder) {
    QDPTestClock clock;
    AssertRecorder asserts;
    QDPTestSettings settingsA;
    QDPTestSettings settingsB;
    QDPTestMultiplexer muxA(&settingsA, QDPRawAddress(1));
    QDPTestMultiplexer muxB(&settingsB, QDPRawAddress(2));
    // Ten percent lost, five percent doubled, held back by up to three, then the seed. Faults act
    // on arrival, so these hit what B sends.
    muxA.SetFaults({10, 5, 3, 11});
    muxB.SetFaults({10, 5, 3, 29});
    muxA.Connect(&muxB);
    muxB.Connect(&muxA);
    QDPConsole a(&muxA, 2, 1000);
    QDPConsole b(&muxB, 1, 1000);
    a.Open();
    b.Open();

    std::uint32_t cycle = 0;
    for (; cycle < 200000 && !(a.Done(b) && b.Done(a)); ++cycle) {
        Cycle(muxA, muxB, cycle);
        a.Play(b);
        b.Play(a);
    }
    ExpectEverythingDelivered(a, b);

    // Closed, released and idle: every buffer and pooled object is back.
    a.CloseAll();
    b.CloseAll();
    // The running cycle number carries on, so writes still fall on every second pass: 2,500 ms
    // with 50 writes.
    for (std::uint32_t i = 0; i < 100; ++i) Cycle(muxA, muxB, cycle++);
    for (QDPConsole* side : {&a, &b}) {
        side->mux->Lock();
        for (std::uint8_t port = 0; port < 10; ++port) EXPECT_EQ(side->mux->PortType(port), kQDPUnusedPort) << int(port);
        side->mux->Unlock();
        EXPECT_EQ(QDPUsedBlocks(*side->mux->DataPool()), 0u);
        EXPECT_EQ(side->mux->OpenPool().GetNumberAllocatedBlocks(), 1u);
        EXPECT_EQ(side->mux->OpenAckPool().GetNumberAllocatedBlocks(), 1u);
        EXPECT_EQ(side->mux->OpenCompletePool().GetNumberAllocatedBlocks(), 1u);
        EXPECT_EQ(side->mux->ResetPool().GetNumberAllocatedBlocks(), 1u);
        EXPECT_EQ(side->mux->ClosePool().GetNumberAllocatedBlocks(), 1u);
        EXPECT_EQ(side->mux->ChannelPool().GetNumberAllocatedBlocks(), 1u);
    }
    // No read follows the jump, so the timer and write passes alone must drop the channels.
    QDPTestClock::Advance(301000);
    muxA.WriteAndTimers();
    muxB.WriteAndTimers();
    EXPECT_EQ(muxA.ChannelCount(), 0);
    EXPECT_EQ(muxB.ChannelCount(), 0);
    EXPECT_TRUE(asserts.None()) << (asserts.Count() ? asserts.Conditions()[0] : "");
}

}  // namespace
