/*
 * Runs two multiplexers, a and b, against each other in memory to check connections, reliable
 * delivery, packet building and the limits on what a peer may cause. WriteAndTimers on one side
 * puts datagrams into the other's Inbox, where they wait until that side calls Read, so clearing
 * an Inbox stands for loss and the order of these calls is the scenario itself. FromB hands a
 * hand-made datagram to a as if b had sent it. Time moves only when a test moves QDPTestClock. The
 * later fixture calls BuildPacket directly, to look at one packet at a time.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TestDrives.h"
#include "transport/qdp/QDPTestPair.h"

namespace {

using namespace tavrin::test;

using QDPChannel = QDPPair;

// The packet ID sits in bytes 3 and 4 of an element, low byte first. Bytes 1 and 2 before it are
// the receiver's port and the sender's port.
std::uint16_t Id(const std::uint8_t* element) { return static_cast<std::uint16_t>(element[3] | element[4] << 8); }

TEST_F(QDPChannel, HandshakeRepeatsWhatWasLost) {
    bHost = b->OpenPort(kQDPHostPort, kAnyLogicalPort);
    const std::uint8_t port = a->OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort);
    ASSERT_TRUE(a->ConnectTo(port, QDPAddress(2, kQDPOrderedReliable, bHost)));
    EXPECT_TRUE(a->IsConnecting(port));
    a->WriteAndTimers();
    // A repeated request: one accepting port, the same acknowledgement twice.
    b->Inbox().push_back(b->Inbox().front());
    b->Read();
    // The host port took 0, so the accepting port gets the next free number, 1. Port 2 still being
    // unused shows that the repeated request did not open a second one.
    const std::uint8_t accepted = 1;
    EXPECT_EQ(b->PortState(accepted), kQDPAccepting);
    EXPECT_EQ(b->PortType(2), kQDPUnusedPort);
    b->WriteAndTimers();
    const Bytes& answer = b->Sent().back().bytes;
    ASSERT_NE(QDPElement(answer, 0x20, 1), nullptr);
    // Both acknowledgements must carry the same initial ID, because the two sides number their
    // packets from it; a fresh ID for the repeat would leave them disagreeing.
    EXPECT_EQ(Id(QDPElement(answer, 0x20, 0)), b->GetPort(accepted).mInitialSequence);
    EXPECT_EQ(Id(QDPElement(answer, 0x20, 1)), b->GetPort(accepted).mInitialSequence);

    // The open complete is lost: the initiator is connected, the acceptor still accepting.
    a->Read();
    EXPECT_TRUE(a->IsConnected(port));
    EXPECT_EQ(a->GetPort(port).mInitialSequence, b->GetPort(accepted).mInitialSequence);
    a->WriteAndTimers();
    b->Inbox().clear();
    // A port that is still accepting is not offered to the application: AcceptConnection answers
    // kAnyLogicalPort until the open is completed.
    EXPECT_FALSE(b->HasPendingConnection(bHost));
    EXPECT_EQ(b->AcceptConnection(bHost), kAnyLogicalPort);
    // 500 ms on, the acceptor repeats itself and the initiator completes again.
    QDPTestClock::Advance(500);
    b->WriteAndTimers();
    // a is already connected here, yet it must answer the repeated acknowledgement with another
    // open complete, or b could not leave the accepting state without data.
    a->Read();
    a->WriteAndTimers();
    b->Read();
    EXPECT_EQ(b->AcceptConnection(bHost), accepted);
    EXPECT_TRUE(b->IsConnected(accepted));
    EXPECT_TRUE(asserts.None());
}

TEST_F(QDPChannel, FirstDataCompletesAnAccept) {
    bHost = b->OpenPort(kQDPHostPort, kAnyLogicalPort);
    const std::uint8_t port = a->OpenPort(kQDPUnorderedReliablePort, kAnyLogicalPort);
    ASSERT_TRUE(a->ConnectTo(port, QDPAddress(2, kQDPUnorderedReliable, bHost)));
    a->WriteAndTimers();
    b->Read();
    b->WriteAndTimers();
    a->Read();
    a->WriteAndTimers();
    b->Inbox().clear();  // the open complete
    const std::uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
    // The acceptor has seen no open complete, so this data element is what tells it that the
    // initiator is connected. The five bytes must also be delivered, not just used up as the
    // signal.
    EXPECT_EQ(a->SendData(port, hello, 5), 5);
    a->WriteAndTimers();
    b->Read();
    const std::uint8_t accepted = b->AcceptConnection(bHost);
    ASSERT_NE(accepted, kAnyLogicalPort);
    std::uint8_t buffer[16];
    EXPECT_EQ(b->ReceiveData(accepted, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, buffer + 5), "hello");
}

TEST_F(QDPChannel, ElementsThatDoNotBelongDrawOneResetPerRemotePort) {
    const auto [port, accepted] = Connect(true);
    // An acknowledge open for the connected port with another initial ID.
    KQQDPReliableAcknowledgeOpenPacketElement acknowledge;
    acknowledge.mInitiatingPort = port;
    acknowledge.mListeningPort = accepted;
    // An ID one past the agreed one marks the element as belonging to another connection. With the
    // matching ID it would be a plain repeat, answered with an open complete as in the handshake
    // test.
    acknowledge.mInitialPacketID = static_cast<std::uint16_t>(a->GetPort(port).mInitialSequence + 1);
    FromB(QDPPacketOf({&acknowledge}));
    EXPECT_EQ(ChannelOfA().ControlQueueLength(), 1u);
    a->WriteAndTimers();
    const std::uint8_t* reset = QDPElement(a->Sent().back().bytes, 0x70);
    ASSERT_NE(reset, nullptr);
    // The Reset goes to the port the stray element came from, and a's own connection survives it.
    EXPECT_EQ(reset[1], accepted);
    EXPECT_EQ(reset[2], port);
    EXPECT_TRUE(a->IsConnected(port));

    // Two data elements for a port that is not open, from one remote port: one Reset until
    // the next timers pass.
    const Bytes data = QDPReliableBytes(0x01, 200, 9, 1, {1, 2});
    // Three elements in two datagrams all name remote port 9, so they share one queued Reset. The
    // earlier write had emptied the queue, which is why the count is 1 and not 2.
    FromB(QDPDatagramOf({data, data}));
    FromB(QDPDatagramOf({data}));
    EXPECT_EQ(ChannelOfA().ControlQueueLength(), 1u);
    // Data on a closed port draws a Close instead.
    a->ClosePort(port);
    a->WriteAndTimers();
    FromB(QDPDatagramOf({QDPReliableBytes(0x01, port, accepted, 1, {1})}));
    a->WriteAndTimers();
    EXPECT_NE(QDPElement(a->Sent().back().bytes, 0x50), nullptr);
}

TEST_F(QDPChannel, DuplicatesForceAnAckAndTheWindowEndsAt16) {
    const auto [port, accepted] = Connect(true);
    KQQDPPortRecord& record = a->GetPort(port);
    // The ID the reception set expects next, so the packet built from it arrives without a gap.
    const std::uint16_t first = QDPNextPacketID(record.mReceptionAckSet.LastPacketID());
    const Bytes packet = QDPDatagramOf({QDPReliableBytes(0x01, port, accepted, first, {7})});
    FromB(packet);
    EXPECT_TRUE(record.mAckRequired);
    a->WriteAndTimers();
    EXPECT_NE(QDPElement(a->Sent().back().bytes, 0x60), nullptr);
    EXPECT_FALSE(record.mAckRequired);
    // A duplicate suggests that the Ack was lost. Without a new one the sender would go on
    // retransmitting data that has already arrived.
    FromB(packet);  // again: discarded, yet acknowledged again
    EXPECT_TRUE(record.mAckRequired);
    a->WriteAndTimers();
    EXPECT_NE(QDPElement(a->Sent().back().bytes, 0x60), nullptr);

    // The last received ID is first, so this one is 17 ahead and outside the window. It leaves no
    // trace: no Ack is asked for and the last ID stays put.
    FromB(QDPDatagramOf({QDPReliableBytes(0x01, port, accepted, static_cast<std::uint16_t>(first + 17), {7})}));
    EXPECT_FALSE(record.mAckRequired);
    EXPECT_EQ(record.mReceptionAckSet.LastPacketID(), first);
    // Ordered data also waits no further than 16 past what the reader has taken (here the
    // ID before first).
    FromB(QDPDatagramOf({QDPReliableBytes(0x01, port, accepted, static_cast<std::uint16_t>(first + 16), {7})}));
    EXPECT_FALSE(record.mAckRequired);
    FromB(QDPDatagramOf({QDPReliableBytes(0x01, port, accepted, static_cast<std::uint16_t>(first + 15), {7})}));
    EXPECT_TRUE(record.mAckRequired);
    EXPECT_EQ(record.mReceptionAckSet.MissingCount(), 14);
}

TEST_F(QDPChannel, OrderedReadsJoinConsecutivePacketsAndStopAtTheGap) {
    const auto [port, accepted] = Connect(true);
    KQQDPPortRecord& record = a->GetPort(port);
    const std::uint16_t first = QDPNextPacketID(record.mLastReadPacketID);
    // Each packet carries ten bytes whose value is its offset, so the buffer shows which packet a
    // byte came from.
    auto packet = [&](std::uint16_t offset) {
        return QDPDatagramOf({QDPReliableBytes(0x01, port, accepted, static_cast<std::uint16_t>(first + offset),
                                               Bytes(10, static_cast<std::uint8_t>(offset)))});
    };
    FromB(packet(0));
    FromB(packet(1));
    FromB(packet(3));
    std::uint8_t buffer[100] = {};
    EXPECT_EQ(a->ReceiveData(port, buffer, 5), 0);  // too small: the data stays
    // Packets 0 and 1 are joined into one read of 20 bytes, the seam lying between buffer[9] and
    // buffer[10]. Packet 3 has arrived but must wait for 2.
    EXPECT_EQ(a->ReceiveData(port, buffer, 100), 20);
    EXPECT_EQ(buffer[9], 0);
    EXPECT_EQ(buffer[10], 1);
    EXPECT_EQ(record.mChannelsWithData.GetCount(), 0);  // the next one is missing
    EXPECT_EQ(a->ReceiveData(port, buffer, 100), 0);
    FromB(packet(2));
    // Filling the gap makes the port readable again, and the next read returns 2 together with the
    // waiting 3.
    EXPECT_EQ(record.mChannelsWithData.GetCount(), 1);
    EXPECT_EQ(a->ReceiveData(port, buffer, 100), 20);
    EXPECT_EQ(buffer[0], 2);
    EXPECT_EQ(buffer[10], 3);
}

TEST_F(QDPChannel, SilenceWithDataInFlightResetsAnIdlePortDoesNot) {
    const auto [ordered, acceptedOrdered] = Connect(true);
    const auto [unordered, acceptedUnordered] = Connect(false);
    const std::uint8_t bytes[100] = {};
    EXPECT_EQ(a->SendData(ordered, bytes, 100), 100);
    a->WriteAndTimers();
    // b reads nothing from here on, so no Ack reaches a and the 100 bytes stay in flight.
    b->Inbox().clear();
    QDPTestClock::seconds += 29;
    a->WriteAndTimers();
    EXPECT_TRUE(a->IsConnected(ordered));
    // The thirtieth second of silence resets the port; at 29 it was still connected.
    QDPTestClock::seconds += 1;
    a->WriteAndTimers();
    EXPECT_EQ(a->PortState(ordered), kQDPReset);
    QDPTestClock::seconds += 10;
    a->WriteAndTimers();
    // The unordered port has heard nothing for longer still, 40 seconds, but has no data in
    // flight, so the silence proves nothing about the peer.
    EXPECT_TRUE(a->IsConnected(unordered));
    (void)acceptedOrdered;
    (void)acceptedUnordered;
}

TEST_F(QDPChannel, OnlyATimelyReplyToTheLastProbeSetsTheRoundTrip) {
    KQQDPChannel& channel = ChannelOfA();
    a->WriteAndTimers();  // the first probe
    b->Read();
    b->WriteAndTimers();
    // Copied out before the Inbox is cleared, so that the same reply can be delivered later by
    // hand.
    const Bytes late = a->Inbox().back().bytes;
    a->Inbox().clear();
    QDPTestClock::Advance(61000);
    FromB(late);
    // Taking the reply would have given about 61000 ms. It came too late, and the estimate keeps
    // the 100 it holds before any measurement.
    EXPECT_EQ(channel.RoundTripTime(), 100);

    // Far enough on for the next probe to be due, which replaces the one whose reply came late.
    QDPTestClock::seconds += 150;
    a->WriteAndTimers();
    b->Read();
    b->WriteAndTimers();
    QDPTestClock::Advance(40);
    const Bytes reply = a->Inbox().back().bytes;
    a->Read();
    EXPECT_EQ(channel.RoundTripTime(), 40);
    QDPTestClock::Advance(500);
    // Counting this reply again would give 540 ms, measured from the same probe. Once a probe has
    // been answered, further copies of the answer change nothing.
    FromB(reply);  // taken once
    EXPECT_EQ(channel.RoundTripTime(), 40);
}

TEST_F(QDPChannel, CloseAndResetEndConnectionsOnBothSides) {
    ChannelCapture channel1(1);
    WendmarkSetMessageLogging(true);
    const auto [ordered, acceptedOrdered] = Connect(true);
    EXPECT_NE(channel1.Text().find(": Transmitting open request from Raw Address (127.000.000.001)"), std::string::npos);
    EXPECT_NE(channel1.Text().find(" logical port 0 to Raw Address (127.000.000.002)"), std::string::npos);
    // The search text repeats the logged message letter for letter, so the two have to be changed
    // together.
    EXPECT_NE(channel1.Text().find(": Transmitting open ackowledge from "), std::string::npos);
    EXPECT_NE(channel1.Text().find(": Transmitting open complete from "), std::string::npos);
    WendmarkSetMessageLogging(false);

    // A local close: the peer's port is remotely closed; both linger, then are freed.
    a->ClosePort(ordered);
    EXPECT_EQ(a->PortState(ordered), kQDPLocalClosed);
    Exchange();
    EXPECT_EQ(b->PortState(acceptedOrdered), kQDPRemoteClosed);
    // Both closed ports linger for 1000 ms, which leaves time to answer late elements for them,
    // and the timers pass inside Exchange then frees them.
    QDPTestClock::Advance(1000);
    Exchange();
    EXPECT_EQ(a->PortType(ordered), kQDPUnusedPort);
    EXPECT_EQ(b->PortType(acceptedOrdered), kQDPUnusedPort);

    // The peer refused our datagrams: every connection with it is reset, nothing is sent.
    const auto [unordered, acceptedUnordered] = Connect(false);
    const std::uint8_t bytes[3] = {1, 2, 3};
    a->SendData(unordered, bytes, 3);
    // The three bytes are still waiting when the reset comes. It must give their blocks back to
    // the pool and queue no control element, since the peer takes nothing from us.
    ChannelOfA().ResetAllPorts();
    EXPECT_EQ(a->PortState(unordered), kQDPReset);
    EXPECT_EQ(ChannelOfA().ControlQueueLength(), 0u);
    EXPECT_EQ(QDPUsedBlocks(*a->DataPool()), 0u);
    EXPECT_FALSE(ChannelOfA().HasConnectedPorts());
    (void)acceptedUnordered;
}

// Builds a's next packet without sending it, so b sees nothing of it and a test can examine
// packets one by one. Data, including the packet header, comes first in the buffer and voice
// follows directly behind it, so the two sizes together give the packet's length. When nothing is
// due both sizes are 0 and the copy is empty.
class QDPBuildPacket : public QDPPair {
protected:
    bool Build() {
        const bool built = ChannelOfA().BuildPacket(buffer, &dataSize, &voiceSize,
                                                    static_cast<std::uint32_t>(KQTransportSeconds()), KQTransportMs());
        packet.assign(buffer, buffer + dataSize + voiceSize);
        return built;
    }
    const Bytes& Built() const { return packet; }
    Bytes packet;
    std::uint8_t buffer[1300] = {};
    std::uint16_t dataSize = 0;
    std::uint16_t voiceSize = 0;
};

TEST_F(QDPBuildPacket, NothingDueBuildsNothing) {
    EXPECT_TRUE(Build());  // the first round-trip probe
    EXPECT_EQ(QDPKinds(Built()), Bytes{0x40});
    // The probe was the only thing due, so a second call at the same time finds nothing and counts
    // as an empty update.
    EXPECT_FALSE(Build());
    EXPECT_EQ(dataSize, 0);
    EXPECT_EQ(voiceSize, 0);
    EXPECT_EQ(ChannelOfA().Statistics().mEmptyUpdates, 1u);
}

TEST_F(QDPBuildPacket, RetransmitsOnlyWhatIsStillUnacknowledged) {
    const auto [port, accepted] = Connect(true);
    KQQDPPortRecord& record = a->GetPort(port);
    const std::uint8_t bytes[10] = {};
    a->SendData(port, bytes, 10);
    ASSERT_TRUE(Build());
    const std::uint16_t sent = record.mTransmissionAckSet.LastPacketSent();
    // Applied straight to the set, without an Ack element arriving, so the sent record is still
    // queued for retransmission when its time comes. The builder has to look at the set before
    // sending it again.
    record.mTransmissionAckSet.ApplyAck(sent, nullptr, 0);
    a->SendData(port, bytes, 10);
    ASSERT_TRUE(Build());
    // Long enough for both sent records to be due for retransmission.
    QDPTestClock::Advance(200);
    ASSERT_TRUE(Build());
    // The acknowledged record is dropped unsent; the other goes again.
    const std::uint8_t* again = QDPElement(Built(), 0x01);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Id(again), QDPNextPacketID(sent));
    EXPECT_EQ(QDPElement(Built(), 0x01, 1), nullptr);
    EXPECT_EQ(ChannelOfA().Statistics().mRetransmittedElements, 1u);
    (void)accepted;
}

TEST_F(QDPBuildPacket, SixteenInFlightHoldBackOnlyThatPort) {
    const auto [full, acceptedFull] = Connect(true);
    const auto [other, acceptedOther] = Connect(true);
    KQQDPPortRecord& record = a->GetPort(full);
    // Puts sixteen made-up IDs in flight, which fills the window without sending any data.
    for (int i = 0; i < 16; ++i)
        record.mTransmissionAckSet.AddSentPacket(QDPNextPacketID(record.mTransmissionAckSet.LastPacketSent()));
    const std::uint8_t bytes[10] = {};
    a->SendData(full, bytes, 10);
    a->SendData(other, bytes, 10);
    ASSERT_TRUE(Build());
    ASSERT_NE(QDPElement(Built(), 0x01), nullptr);
    // Byte 2 is the sending port: the data comes from the other port, while the full one keeps its
    // 10 bytes in the framing buffer.
    EXPECT_EQ(QDPElement(Built(), 0x01)[2], other);
    EXPECT_EQ(QDPElement(Built(), 0x01, 1), nullptr);
    EXPECT_EQ(record.mReliableFramingBufferUsed, 10);
    (void)acceptedFull;
    (void)acceptedOther;
}

TEST_F(QDPBuildPacket, AFullFramingBufferFillsOnePacket) {
    const auto [port, accepted] = Connect(true);
    KQQDPPortRecord& record = a->GetPort(port);
    record.mLastAckTime = KQTransportMs();  // no Ack due: an otherwise empty packet
    std::uint8_t bytes[1300];
    for (int i = 0; i < 1300; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(a->SendData(port, bytes, 1300), 1300);
    ASSERT_TRUE(Build());
    EXPECT_EQ(QDPKinds(Built()), Bytes{0x01});
    // The 12-byte packet header and the 5-byte element header leave 1283 of 1300 bytes for data.
    // The last one, index 1282, therefore ends the packet at buffer[1299].
    EXPECT_EQ(dataSize, 1300);
    EXPECT_EQ(buffer[12 + 5 + 1282], static_cast<std::uint8_t>(1282));
    // 1300 - 1283 = 17 bytes stay behind and are moved to the front of the framing buffer, so its
    // first byte is now number 1283 of the input.
    EXPECT_EQ(record.mReliableFramingBufferUsed, 17);
    EXPECT_EQ(record.mReliableFramingBuffer[0], static_cast<std::uint8_t>(1283));
    (void)accepted;
}

TEST_F(QDPChannel, OneWritePassSendsWhatTheWindowsLetGo) {
    const auto [ordered, acceptedOrdered] = Connect(true);
    const auto [unordered, acceptedUnordered] = Connect(false);
    KQQDPPortRecord& record = a->GetPort(ordered);
    // A full framing buffer: sixteen packets' chunks of 1,283 bytes fill the window, and
    // the rest waits for their Acks.
    std::vector<std::uint8_t> stream(record.mReliableFramingBufferSize);
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_EQ(a->SendData(ordered, stream.data(), static_cast<std::uint16_t>(stream.size())), stream.size());
    const std::uint8_t message[1000] = {7};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(a->SendData(unordered, message, sizeof message), sizeof message);
    a->Sent().clear();
    a->WriteAndTimers();
    std::uint32_t orderedElements = 0;
    std::uint32_t unorderedElements = 0;
    for (const QDPDatagram& datagram : a->Sent()) {
        EXPECT_LE(datagram.bytes.size(), 1300u);
        // QDPElement answers null past the last element of that kind, which ends the count for the
        // datagram.
        for (int i = 0; QDPElement(datagram.bytes, 0x01, i); ++i) ++orderedElements;
        for (int i = 0; QDPElement(datagram.bytes, 0x02, i); ++i) ++unorderedElements;
    }
    EXPECT_EQ(orderedElements, 16u);
    EXPECT_EQ(unorderedElements, 3u);
    // With a buffer of 16 * 1300 = 20800 bytes, the sixteen chunks take 20528 and 272 remain.
    EXPECT_EQ(record.mReliableFramingBufferUsed, stream.size() - 16u * 1283u);
    EXPECT_TRUE(a->IsWindowFull(ordered));
    // Nothing the windows allow waits: the next pass sends no data.
    a->Sent().clear();
    // b has not read yet, so no Ack has opened the window and the remaining bytes must stay where
    // they are.
    a->WriteAndTimers();
    for (const QDPDatagram& datagram : a->Sent()) EXPECT_EQ(QDPElement(datagram.bytes, 0x01), nullptr);

    // Delivered whole and in order once the Acks open the window again.
    std::vector<std::uint8_t> received;
    std::uint8_t buffer[1300];
    // The pass limit turns a stalled transfer into a failed comparison instead of an endless loop.
    for (int pass = 0; pass < 8 && received.size() < stream.size(); ++pass) {
        Exchange();
        while (std::uint16_t got = b->ReceiveData(acceptedOrdered, buffer, sizeof buffer))
            received.insert(received.end(), buffer, buffer + got);
    }
    EXPECT_EQ(received, stream);
    std::uint32_t messages = 0;
    while (b->ReceiveData(acceptedUnordered, buffer, sizeof buffer) == sizeof message) ++messages;
    EXPECT_EQ(messages, 3u);
}

TEST_F(QDPBuildPacket, SmallDatagramsOvertakeALargeOneAndVoiceGoesLast) {
    // Takes the first probe out of the way, so that the packets below hold nothing but datagrams.
    ASSERT_TRUE(Build());  // the probe
    const std::uint8_t unreliable = a->OpenPort(kQDPUnreliablePort, kAnyLogicalPort);
    const std::uint8_t voice = a->OpenPort(kQDPVoicePort, kAnyLogicalPort);
    const KQAddress to = QDPAddress(2, kQDPUnreliable, 9);
    const std::uint8_t bytes[1300] = {};
    a->SendDatagram(unreliable, to, bytes, 800);
    a->SendDatagram(unreliable, to, bytes, 800);
    a->SendDatagram(unreliable, to, bytes, 100);
    ASSERT_TRUE(Build());
    // Each datagram costs 3 bytes of header. After 12 + 803 the second 800 does not fit, but the
    // 100 queued behind it does, giving 918; the one passed over leads the next packet.
    EXPECT_EQ(QDPKinds(Built()), (Bytes{0x03, 0x03}));
    EXPECT_EQ(dataSize, 12 + 803 + 103);
    ASSERT_TRUE(Build());
    EXPECT_EQ(dataSize, 12 + 803);

    // 30 voice records behind one 500-byte datagram: seven fit, after it.
    a->SendDatagram(unreliable, to, bytes, 500);
    for (int i = 0; i < 30; ++i) a->SendDatagram(voice, QDPAddress(2, kQDPVoice, 9), bytes, 100);
    ASSERT_TRUE(Build());
    EXPECT_EQ(dataSize, 12 + 503);
    // 12 + 503 = 515 leaves 785 bytes, room for seven voice records of 103 (721) but not eight
    // (824). The other 23 of the 30 wait, which is the maximum delay recorded below.
    EXPECT_EQ(voiceSize, 7 * 103);
    EXPECT_EQ(QDPKinds(Built()), (Bytes{0x03, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}));
    EXPECT_EQ(ChannelOfA().Statistics().mMaxVoiceDelayed, 23u);
}

TEST_F(QDPBuildPacket, PayloadsNoPacketCouldCarryAreRefused) {
    const std::uint8_t unreliable = a->OpenPort(kQDPUnreliablePort, kAnyLogicalPort);
    const auto [port, accepted] = Connect(false);
    const std::uint8_t bytes[1300] = {};
    // 1300 - 12 - 3 = 1285 is the most a datagram can carry. A larger one could never leave, so it
    // is refused at once instead of blocking the queue.
    EXPECT_EQ(a->SendDatagram(unreliable, QDPAddress(2, kQDPUnreliable, 9), bytes, 1286), 0);
    EXPECT_EQ(a->SendDatagram(unreliable, QDPAddress(2, kQDPUnreliable, 9), bytes, 1285), 1285);
    // Unordered data leaves room for the Ack its packet holds back.
    EXPECT_EQ(a->SendData(port, bytes, 1279), 0);
    // 1278 is 5 bytes less than the 1283 an ordered element can fill a packet with.
    EXPECT_EQ(a->SendData(port, bytes, 1278), 1278);
    (void)accepted;
}

TEST_F(QDPChannel, TheLargestUnorderedMessageLeavesBesideTheHeldBackAcks) {
    const auto [port, accepted] = Connect(false);
    // The second connection has an Ack of its own coming due, which competes with the message for
    // room in the packet.
    const auto [idle, acceptedIdle] = Connect(false);
    std::uint8_t bytes[1278];
    for (std::uint32_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    for (int round = 0; round < 3; ++round) {
        // The message is the largest that SendData accepts. If Acks for both ports went in first
        // it would no longer fit, and with Acks due in every round it might never leave.
        ASSERT_EQ(a->SendData(port, bytes, sizeof bytes), sizeof bytes);
        QDPTestClock::Advance(500);  // every port's Ack due again
        Exchange(2);
        std::uint8_t received[1300] = {};
        ASSERT_EQ(b->ReceiveData(accepted, received, sizeof received), sizeof bytes) << "round " << round;
        EXPECT_EQ(std::memcmp(received, bytes, sizeof bytes), 0);
    }
    (void)idle;
    (void)acceptedIdle;
}

TEST_F(QDPChannel, PoolsFullOfDataForEachOtherStillDrain) {
    // Each console offers messages until its pool refuses them: the last quarter stays for
    // what arrives, so both still receive, acknowledge and free what they sent.
    const auto [aPort, bAccepted] = Connect(false);
    const std::uint8_t aHost = a->OpenPort(kQDPHostPort, kAnyLogicalPort);
    const std::uint8_t bPort = b->OpenPort(kQDPUnorderedReliablePort, kAnyLogicalPort);
    // A second connection, opened from b, gives each console a port of its own to send on, so both
    // pools fill independently.
    ASSERT_TRUE(b->ConnectTo(bPort, QDPAddress(1, kQDPUnorderedReliable, aHost)));
    Exchange(2);
    const std::uint8_t aAccepted = a->AcceptConnection(aHost);
    ASSERT_TRUE(b->IsConnected(bPort));
    std::uint8_t message[1000] = {};
    std::uint32_t sentByA = 0;
    std::uint32_t sentByB = 0;
    while (a->SendData(aPort, message, sizeof message) == sizeof message) ++sentByA;
    while (b->SendData(bPort, message, sizeof message) == sizeof message) ++sentByB;
    // Far more than the sixteen a window lets out, so the pools are filled by messages that are
    // still waiting to be sent.
    EXPECT_GT(sentByA, 64u);
    EXPECT_EQ(sentByA, sentByB);
    std::uint32_t receivedByA = 0;
    std::uint32_t receivedByB = 0;
    std::uint8_t buffer[1300];
    for (int pass = 0; pass < 400 && (receivedByA < sentByB || receivedByB < sentByA); ++pass) {
        Exchange();
        while (b->ReceiveData(bAccepted, buffer, sizeof buffer) == sizeof message) ++receivedByB;
        while (a->ReceiveData(aAccepted, buffer, sizeof buffer) == sizeof message) ++receivedByA;
    }
    EXPECT_EQ(receivedByB, sentByA);
    EXPECT_EQ(receivedByA, sentByB);
    // The pool takes a new message again, so acknowledged blocks really were freed, and neither
    // connection was reset during the long drain.
    EXPECT_EQ(a->SendData(aPort, message, sizeof message), sizeof message);
    EXPECT_TRUE(a->IsConnected(aPort));
    EXPECT_TRUE(b->IsConnected(bPort));
}

TEST_F(QDPChannel, AHostilePeerIsHeldToItsLimits) {
    // Datagrams only for open ports of their kind, and 64 waiting on one port.
    const std::uint8_t unreliable = a->OpenPort(kQDPUnreliablePort, kAnyLogicalPort);
    const std::uint8_t voice = a->OpenPort(kQDPVoicePort, kAnyLogicalPort);
    // One element of the unreliable kind names the voice port and the other a port that is not
    // open. Neither may take up a block of the pool.
    FromB(QDPDatagramOf({QDPDatagramBytes(0x03, voice, 1, {1}), QDPDatagramBytes(0x03, 77, 1, {1})}));
    EXPECT_EQ(QDPUsedBlocks(*a->DataPool()), 0u);
    // 7 * 10 = 70 datagrams are offered and six of them find the port's queue full.
    for (int i = 0; i < 7; ++i) FromB(QDPDatagramOf(std::vector<Bytes>(10, QDPDatagramBytes(0x03, unreliable, 1, {1}))));
    KQAddress source;
    std::uint8_t buffer[8];
    int received = 0;
    while (a->ReceiveFrom(unreliable, source, buffer, sizeof buffer) == 1) ++received;
    EXPECT_EQ(received, 64);

    // 64 control elements waiting, whatever the peer provokes.
    for (int packet = 0; packet < 7; ++packet) {
        std::vector<Bytes> elements;
        // The source ports run from 0 to 69. One Reset goes to each remote port, so repeating a
        // port would queue fewer elements and never reach the limit.
        for (int i = 0; i < 10; ++i)
            elements.push_back(QDPReliableBytes(0x01, 200, static_cast<std::uint8_t>(packet * 10 + i), 1, {1}));
        FromB(QDPDatagramOf(elements));
    }
    EXPECT_EQ(ChannelOfA().ControlQueueLength(), KQQDPChannel::kMaxControlElements);

    // Eight ports accepting at once on a host port.
    const std::uint8_t host = a->OpenPort(kQDPHostPort, kAnyLogicalPort);
    std::vector<Bytes> requests;
    for (std::uint8_t i = 0; i < 9; ++i) requests.push_back({0x10, host, static_cast<std::uint8_t>(100 + i), 1});
    FromB(QDPDatagramOf(requests));
    int accepting = 0;
    // Ports are handed out from the lowest free number, so the accepting ones lie well below 30.
    // Nine initiating ports asked, and the ninth request gets no port.
    for (std::uint8_t p = 0; p < 30; ++p) accepting += a->PortState(p) == kQDPAccepting;
    EXPECT_EQ(accepting, 8);
}

TEST_F(QDPChannel, APeerSendingNothingButNoiseWritesOneLineAndASummaryASecond) {
    ChannelCapture channel1(1);
    ChannelOfA();  // the peer once looked like a packet: it has its channel
    // 400 datagrams no reader takes, 10 ms apart: 4 s of them.
    for (int i = 0; i < 400; ++i) {
        // The last byte changes from one datagram to the next, so the limit cannot rest on the
        // contents being the same.
        FromB(Bytes{0xEE, 0xEE, static_cast<std::uint8_t>(i)});
        QDPTestClock::Advance(10);
    }
    const std::string text = channel1.Text();
    std::size_t lines = 0, summaries = 0;
    for (std::size_t at = text.find("Unknown data format received from"); at != std::string::npos;
         at = text.find("Unknown data format received from", at + 1))
        ++lines;
    for (std::size_t at = text.find(" more datagrams of unknown format received from"); at != std::string::npos;
         at = text.find(" more datagrams of unknown format received from", at + 1))
        ++summaries;
    EXPECT_EQ(lines, 1u) << text;
    // The last datagram comes 3990 ms after the first, so three full seconds lie between them; a
    // fourth summary is allowed but not required.
    EXPECT_GE(summaries, 3u) << text;
    EXPECT_LE(summaries, 4u) << text;
}

}  // namespace
