/*
 * Drives connections over a simulated pair of end points and checks lag, failure odds, bundling,
 * result codes, input filters and the bound on waiting messages. Send queues a message, Pump
 * flushes it, carries it across and updates the receiver, and Dispatch runs its Process, which
 * appends to gTestDeliveries. Waiting counts are therefore read between Pump and Dispatch, and
 * contents after Dispatch. The clock is the test's own and moves 20 ms with a Pump, so deadlines
 * can be met to the step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "transport/network/NetworkTestPair.h"

namespace {

using namespace tavrin::test;

using Connection = NetworkPair;

// Encoded, a test message of this filler is 11 bytes longer.
constexpr std::uint16_t kFillerFor200 = 189;

std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> indices) {
    std::sort(indices.begin(), indices.end());
    return indices;
}

std::vector<std::uint32_t> Indices() {
    std::vector<std::uint32_t> indices;
    for (const TestDelivery& delivery : gTestDeliveries) indices.push_back(delivery.index);
    return indices;
}

TEST_F(Connection, LagHoldsMessagesBothWaysAlsoAcrossTheClockWrap) {
    // The second start lies 256 ms before the wrap, so the 500 ms lag runs out on the far side of
    // it.
    for (std::uint32_t start : {5000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(start);
        QDPTestClock::ms = start;
        gTestDeliveries.clear();
        connections.clear();
        // Reliable reuses a host port that is already there, so the first round's must go before
        // the second round connects.
        host.reset();
        auto [client, server] = Reliable();
        ASSERT_NE(server, nullptr);
        client->SetLag(500);
        server->SetLag(500);
        const std::uint32_t queued = QDPTestClock::ms;
        TestMessage message(1);
        ASSERT_TRUE(client->Send(&message));
        // Not before t + 500: nothing reaches the port.
        while (QDPTestClock::ms - queued < 480) {
            Pump();
            EXPECT_EQ(client->QueuedOutputCount(), 1u);
        }
        // Pump flushes before it moves the clock: the first pass flushes at 480 ms, still too
        // early, and the second at 500 ms.
        Pump(2);
        EXPECT_EQ(client->QueuedOutputCount(), 0u);
        // Received at r, dispatched at r + 500 at the earliest.
        std::uint32_t received = 0;
        for (int i = 0; i < 20 && server->WaitingMessageCount() == 0; ++i) Pump();
        ASSERT_EQ(server->WaitingMessageCount(), 1u);
        received = QDPTestClock::ms;
        while (QDPTestClock::ms - received < 480) {
            // The message is already counted as waiting, and the receiver's own lag holds it back
            // from dispatch.
            Dispatch(*netB, server);
            EXPECT_TRUE(gTestDeliveries.empty());
            QDPTestClock::Advance(20);
        }
        QDPTestClock::Advance(40);
        Dispatch(*netB, server);
        EXPECT_EQ(gTestDeliveries.size(), 1u);
    }
}

TEST_F(Connection, FailureOddsTouchOnlyUnreliablePorts) {
    KQConnection* from = Unreliable(*netA, 1, 9);
    KQConnection* to = Unreliable(*netB, 2, 9);
    const KQAddress peer = QDPAddress(2, kQDPUnreliable, 9);
    // Cut to 100, at which every send fails here, so the outcome does not hang on chance.
    from->SetFailureOdds(150);
    EXPECT_EQ(from->FailureOdds(), 100);
    for (std::uint32_t i = 0; i < 3; ++i) {
        TestMessage message(i, 400);
        ASSERT_TRUE(from->Send(peer, &message));
    }
    // Every pass ends after its first message: here each is put back and the pass stops.
    Pump(5);
    EXPECT_EQ(from->QueuedOutputCount(), 3u);
    EXPECT_EQ(to->WaitingMessageCount(), 0u);
    // The failed sends left all three messages queued, so they go out once the odds allow it.
    // Their order is not checked, hence Sorted.
    from->SetFailureOdds(0);
    Pump(5);
    Dispatch(*netB, to);
    EXPECT_EQ(Sorted(Indices()), (std::vector<std::uint32_t>{0, 1, 2}));

    // A reliable port ignores the odds.
    gTestDeliveries.clear();
    auto [client, server] = Reliable();
    client->SetFailureOdds(100);
    std::srand(7);
    for (std::uint32_t i = 0; i < 20; ++i) {
        TestMessage message(i);
        ASSERT_TRUE(client->Send(&message));
    }
    Pump(10);
    Dispatch(*netB, server);
    EXPECT_EQ(gTestDeliveries.size(), 20u);

    // The lag is bounded.
    client->SetLag(1 << 30);
    EXPECT_EQ(client->Lag(), KQConnection::kMaxLag);
}

TEST_F(Connection, ThreeUnreliableMessagesLeaveAsABundleOfTwoAndOneAlone) {
    KQConnection* from = Unreliable(*netA, 1, 9);
    KQConnection* to = Unreliable(*netB, 2, 9);
    for (std::uint32_t i = 0; i < 3; ++i) {
        TestMessage message(i, kFillerFor200);
        KQCommBuffer encoded;
        ASSERT_TRUE(message.Encode(&encoded));
        ASSERT_EQ(encoded.DataSize(), 200);
        ASSERT_TRUE(from->Send(QDPAddress(2, kQDPUnreliable, 9), &message));
    }
    from->Flush();
    EXPECT_EQ(from->QueuedOutputCount(), 0u);
    Pump(2);
    EXPECT_EQ(to->WaitingMessageCount(), 2u);  // the bundle and the third
    // The bundle's messages queue behind the third, which waited already.
    Dispatch(*netB, to);
    // The queue is the bundle, then 2. Dispatching the bundle appends its messages 0 and 1 at the
    // end, which leaves 2, 0, 1.
    EXPECT_EQ(Indices(), (std::vector<std::uint32_t>{2, 0, 1}));
    for (const TestDelivery& delivery : gTestDeliveries) {
        EXPECT_EQ(delivery.source, kUnknownNetworkID);
        EXPECT_TRUE(delivery.hadAddress);
    }
}

TEST_F(Connection, ResultCodesOfOpeningAndSending) {
    KQConnection unopened(netA.get(), kServerNetworkID);
    TestMessage message(1);
    EXPECT_FALSE(unopened.Send(&message));
    EXPECT_EQ(unopened.LastResult(), kConnectionNotInitialized);
    EXPECT_TRUE(unopened.HasQueuedOutput());
    EXPECT_FALSE(unopened.OpenReliable(QDPAddress(2, kQDPUnreliable, 9)));
    EXPECT_EQ(unopened.LastResult(), kConnectionWrongAddressKind);
    EXPECT_FALSE(unopened.OpenDatagram(QDPAddress(2, kQDPOrderedReliable, 9)));
    EXPECT_EQ(unopened.LastResult(), kConnectionWrongAddressKind);
    // A voice address passes the check of its kind, but PipeSettings::CreateCommPort returns null
    // for it, which gives another result code than the two refusals above.
    EXPECT_FALSE(unopened.OpenDatagram(QDPAddress(1, kQDPVoice, 9)));  // no voice port here
    EXPECT_EQ(unopened.LastResult(), kConnectionOpenFailed);
    // The earlier failures do not spoil the connection: it can still be opened, and success
    // replaces the last result.
    EXPECT_TRUE(unopened.OpenDatagram(QDPAddress(1, kQDPUnreliable, 9)));
    EXPECT_EQ(unopened.LastResult(), kConnectionSuccess);
    EXPECT_FALSE(unopened.Send(QDPAddress(2, kQDPUnreliable, 9), nullptr));
    EXPECT_EQ(unopened.LastResult(), kConnectionNoMessage);
    // The single-peer form on a port of several peers queues nothing.
    EXPECT_FALSE(unopened.Send(&message));
    EXPECT_EQ(unopened.LastResult(), kConnectionNotAllowed);
    EXPECT_EQ(unopened.QueuedOutputCount(), 0u);
    asserts.TakeReports();

    KQString text;
    unopened.SetFilter(QDPRawAddress(2));
    unopened.SetOutputOnly();
    unopened.Describe(&text);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the text of the address open.
    EXPECT_EQ(std::string(text.CStr()).rfind("KQConnection[ (NO INPUT) (FILTER: ", 0), 0u) << text.CStr();
}

TEST_F(Connection, OutputOnlyAndFilteredConnectionsDropWhatTheyMayNotTake) {
    KQConnection* from = Unreliable(*netA, 1, 9);
    KQConnection* alsoFromA = Unreliable(*netA, 1, 10);
    KQConnection* to = Unreliable(*netB, 2, 9);
    const KQAddress peer = QDPAddress(2, kQDPUnreliable, 9);
    auto send = [&](KQConnection* sender, std::uint32_t index) {
        TestMessage message(index, 400);
        EXPECT_TRUE(sender->Send(peer, &message));
        Pump(2);
    };
    to->SetOutputOnly();
    send(from, 1);
    EXPECT_EQ(to->WaitingMessageCount(), 0u);
    // The message was taken out of the port and dropped, not left there to fill it up.
    EXPECT_FALSE(to->CommPort()->MessageWaiting());
    // It still sends.
    TestMessage answer(5, 400);
    EXPECT_TRUE(to->Send(QDPAddress(1, kQDPUnreliable, 9), &answer));
    Pump(2);
    Dispatch(*netA, from);
    EXPECT_EQ(Indices(), std::vector<std::uint32_t>{5});
    gTestDeliveries.clear();

    to->AllowInputAndOutput();
    to->SetFilter(QDPRawAddress(3));
    send(from, 2);
    EXPECT_EQ(to->WaitingMessageCount(), 0u);
    // The filter names port 9 and the message comes from port 10 of the same machine: the machine
    // decides, not the logical port.
    to->SetFilter(QDPAddress(1, kQDPUnreliable, 9));
    send(alsoFromA, 3);
    Dispatch(*netB, to);
    EXPECT_EQ(Indices(), std::vector<std::uint32_t>{3});
}

TEST_F(Connection, AtMost256ReceivedMessagesWait) {
    // Unreliable, one message a datagram: what arrives beyond the bound is dropped.
    pipeA->bundling = false;
    // Bundled messages would share one place in the queue, as the bundle test shows, and 300 sends
    // would then not make 300 entries.
    KQConnection* from = Unreliable(*netA, 1, 9);
    KQConnection* to = Unreliable(*netB, 2, 9);
    for (std::uint32_t i = 0; i < 300; ++i) {
        TestMessage message(i, 20);
        ASSERT_TRUE(from->Send(QDPAddress(2, kQDPUnreliable, 9), &message));
        if (i % 8 == 7) Pump();
    }
    Pump(20);
    EXPECT_EQ(from->QueuedOutputCount(), 0u);
    EXPECT_EQ(to->WaitingMessageCount(), KQConnection::kMaxWaitingMessages);

    // Reliable: the rest waits in the port and the channel, and nothing is lost. (The
    // comm buffers' pool of 512 records serves every connection of the program.)
    connections.clear();
    auto [client, server] = Reliable();
    for (std::uint32_t i = 0; i < 300; ++i) {
        TestMessage message(i, 20);
        ASSERT_TRUE(client->Send(&message));
        if (i % 10 == 9) Pump();
    }
    Pump(40);
    EXPECT_EQ(server->WaitingMessageCount(), KQConnection::kMaxWaitingMessages);
    gTestDeliveries.clear();
    // Dispatch frees places in the queue and Pump moves up the 44 messages held back below. The
    // bound of 40 rounds ends the loop if one never comes.
    for (int i = 0; i < 40 && gTestDeliveries.size() < 300; ++i) {
        Dispatch(*netB, server);
        Pump();
    }
    std::vector<std::uint32_t> expected(300);
    for (std::uint32_t i = 0; i < 300; ++i) expected[i] = i;
    EXPECT_EQ(Indices(), expected);
}

}  // namespace
