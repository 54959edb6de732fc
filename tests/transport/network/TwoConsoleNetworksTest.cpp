/*
 * Runs two end points in one process over loopback consoles with their own threads, in real time,
 * and checks lag, failure odds, bundling and filters. The test's thread drives both sides by
 * Endpoint::Turn, and their deliveries land in the one gTestDeliveries, told apart by index.
 * Nothing can be stepped exactly here, so waits are loops with a bound on turns and a short sleep.
 * The end points live in an inner block, so they are gone before EndConsoles is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/kernel/KernelTime.h"
#include "support/AssertRecorder.h"
#include "transport/network/NetworkTestPair.h"
#include "transport/qdp/LoopbackConsoles.h"

namespace {

using namespace tavrin::test;

// One console's end point: the test network on its settings, its reliable connection (a
// client of the peer's host port, or the port its host port accepted) and its unreliable
// connection at the unreliable host port.
struct Endpoint {
    // The client opens toward the peer's reliable address, while the other side only sets up a
    // host port and leaves reliable null until Turn accepts a client. Both take an unreliable
    // connection on their own base address; its target is named at each Send.
    Endpoint(QuickConsole& settings, const KQAddress& peer, bool client) : network(&settings) {
        const KQAddress& base = settings.NetworkMultiplexer()->BaseAddress();
        KQAddress address;
        if (client) {
            EXPECT_TRUE(settings.GetServerOrderedReliableAddress(peer, &address));
            reliable = std::make_unique<KQConnection>(&network, address, kServerNetworkID);
        } else {
            EXPECT_TRUE(address.SetWithTypeAndLogicalPort(base, kQDPOrderedReliable, kQDPHostReliablePort));
            host.reset(settings.CreateHostPort(address));
        }
        EXPECT_TRUE(address.SetWithTypeAndLogicalPort(base, kQDPUnreliable, kQDPHostUnreliablePort));
        unreliable = std::make_unique<KQConnection>(&network, address, kUnknownNetworkID);
        EXPECT_TRUE(settings.GetServerUnreliableAddress(peer, &peerUnreliable));
    }
    // Accept a client, flush, service and dispatch every connection.
    void Turn() {
        // Accepts one client at most, since reliable is set from then on.
        if (host && !reliable) {
            host->CheckForClient();
            KQCommPort* port = nullptr;
            if (host->ClientPending() && host->ConnectClient(&port, 4096))
                reliable = std::make_unique<KQConnection>(&network, port, 1);
        }
        // The loop variable is a copy, so ProcessConnection may clear it without touching the
        // owning pointer.
        for (KQConnection* connection : {reliable.get(), unreliable.get()}) {
            if (!connection) continue;
            connection->Flush();
            network.ProcessConnection(&connection);
        }
    }
    bool Connected() const { return reliable && reliable->Status() == kConnected; }

    // Declared first so that it is destroyed last: the connections below were given its address.
    TestNetwork network;
    std::unique_ptr<KQHostPort> host;
    std::unique_ptr<KQConnection> reliable, unreliable;
    KQAddress peerUnreliable;
};

// Deliveries by the range of their index: A to B reliable, B to A reliable, unreliable.
constexpr std::uint32_t kToB = 0, kToA = 1000, kDatagrams = 2000, kReliableCount = 40, kDatagramCount = 100;

TEST(TwoConsoleNetworks, LagIsHonouredBothWaysAndFailureOddsSpareReliableMessages) {
    constexpr std::uint16_t kGamePort = 47860;
    AssertRecorder asserts;
    gTestDeliveries.clear();
    auto [one, two] = LossyConsoles(kGamePort);
    ASSERT_TRUE(one->IsInitialized() && two->IsInitialized());
    {
        Endpoint a(*one, QDPRawAddress(2, kGamePort), true);
        Endpoint b(*two, QDPRawAddress(1, kGamePort), false);
        ASSERT_TRUE(one->StartThread());
        ASSERT_TRUE(two->StartThread());
        // Each turn sleeps 1 ms, so the bound allows about 20 seconds or more before the test
        // gives up.
        for (int turn = 0; turn < 20000 && !(a.Connected() && b.Connected()); ++turn) {
            a.Turn();
            b.Turn();
            plat::SleepMs(1);
        }
        ASSERT_TRUE(a.Connected() && b.Connected());
        a.reliable->SetLag(500);
        b.reliable->SetLag(500);
        a.unreliable->SetFailureOdds(50);
        std::map<std::uint32_t, std::uint32_t> sentAt;
        std::uint32_t sent = 0, datagrams = 0;
        // Waits for 80 messages, 40 each way. Datagrams are left out of the count, since lost ones
        // would never complete it.
        auto reliableDone = [] {
            return std::count_if(gTestDeliveries.begin(), gTestDeliveries.end(),
                                 [](const TestDelivery& d) { return d.index < kDatagrams; }) == 2 * kReliableCount;
        };
        for (int turn = 0; turn < 30000 && !reliableDone(); ++turn) {
            if (turn % 10 == 0 && sent < kReliableCount) {
                TestMessage toB(kToB + sent), toA(kToA + sent);
                // Taken before Send, so the time measured at the end covers the stay in both
                // queues.
                sentAt[kToB + sent] = sentAt[kToA + sent] = KQTransportMs();
                EXPECT_TRUE(a.reliable->Send(&toB));
                EXPECT_TRUE(b.reliable->Send(&toA));
                ++sent;
            }
            if (turn % 5 == 0 && datagrams < kDatagramCount) {
                TestMessage datagram(kDatagrams + datagrams++, 100);
                EXPECT_TRUE(a.unreliable->Send(a.peerUnreliable, &datagram));
            }
            a.Turn();
            b.Turn();
            plat::SleepMs(1);
        }
        // Both reliable streams whole, in order, each message held twice its lag at least.
        std::vector<std::uint32_t> toB, toA, unreliable;
        for (const TestDelivery& d : gTestDeliveries) {
            if (d.index >= kDatagrams) {
                unreliable.push_back(d.index);
                continue;
            }
            (d.index >= kToA ? toA : toB).push_back(d.index);
            // 500 ms in the sender's queue and 500 ms in the receiver's.
            EXPECT_GE(d.ms - sentAt[d.index], 1000u) << d.index;
        }
        for (std::uint32_t i = 0; i < kReliableCount; ++i) {
            // Asserted before the indexing, which would run past the end of a short list.
            ASSERT_EQ(toB.size(), kReliableCount);
            ASSERT_EQ(toA.size(), kReliableCount);
            EXPECT_EQ(toB[i], kToB + i);
            EXPECT_EQ(toA[i], kToA + i);
        }
        // Lost, repeated or delayed: not the hundred datagrams once each in order.
        std::vector<std::uint32_t> inOrder(kDatagramCount);
        for (std::uint32_t i = 0; i < kDatagramCount; ++i) inOrder[i] = kDatagrams + i;
        EXPECT_FALSE(unreliable.empty());
        // Which datagrams arrive can change from run to run, so the test compares with the
        // undisturbed list and expects no fixed number.
        EXPECT_NE(unreliable, inOrder);
        // The threads stop while the end points still exist, so neither is at work on a port that
        // the closing brace is destroying.
        one->StopThread();
        two->StopThread();
    }
    EndConsoles(one, two, asserts);
}

TEST(TwoConsoleNetworks, SmallDatagramsAreBundledAndAFilterDropsOtherMachines) {
    constexpr std::uint16_t kGamePort = 47880;
    AssertRecorder asserts;
    gTestDeliveries.clear();
    std::unique_ptr<QuickConsole> one = ConsoleAt("127.0.0.1", kGamePort);
    std::unique_ptr<QuickConsole> two = ConsoleAt("127.0.0.2", kGamePort);
    ASSERT_TRUE(one->IsInitialized() && two->IsInitialized());
    {
        Endpoint a(*one, QDPRawAddress(2, kGamePort), true);
        Endpoint b(*two, QDPRawAddress(1, kGamePort), false);
        ASSERT_TRUE(one->StartThread());
        ASSERT_TRUE(two->StartThread());
        // Three 200-byte messages: a bundle of two and one alone.
        for (std::uint32_t i = 0; i < 3; ++i) {
            TestMessage message(i, 189);
            EXPECT_TRUE(a.unreliable->Send(a.peerUnreliable, &message));
        }
        a.unreliable->Flush();
        for (int turn = 0; turn < 5000 && b.unreliable->WaitingMessageCount() < 2; ++turn) {
            // Update and not Turn, which would dispatch the messages before they could be counted.
            b.unreliable->Update();
            plat::SleepMs(1);
        }
        // Time for a surplus message to show up, as the loop stops at the second and the check
        // wants exactly two.
        plat::SleepMs(50);
        b.unreliable->Update();
        EXPECT_EQ(b.unreliable->WaitingMessageCount(), 2u);
        b.Turn();
        EXPECT_EQ(gTestDeliveries.size(), 3u);

        // A filter on a third machine drops A's messages; one on A takes them.
        b.unreliable->SetFilter(QDPRawAddress(3, kGamePort));
        // Runs a fixed 200 turns, because a message that is dropped gives nothing to wait for.
        auto sendAndWait = [&](std::uint32_t index) {
            TestMessage message(index, 400);
            EXPECT_TRUE(a.unreliable->Send(a.peerUnreliable, &message));
            for (int turn = 0; turn < 200; ++turn) {
                a.Turn();
                b.Turn();
                plat::SleepMs(1);
            }
        };
        sendAndWait(10);
        EXPECT_EQ(gTestDeliveries.size(), 3u);
        b.unreliable->SetFilter(QDPRawAddress(1, kGamePort));
        sendAndWait(11);
        ASSERT_EQ(gTestDeliveries.size(), 4u);
        // Message 10 was dropped for good: changing the filter afterwards does not bring it back.
        EXPECT_EQ(gTestDeliveries.back().index, 11u);
        one->StopThread();
        two->StopThread();
    }
    EndConsoles(one, two, asserts);
}

}  // namespace
