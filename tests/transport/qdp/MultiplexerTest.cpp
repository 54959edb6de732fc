#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestDrives.h"
#include "transport/qdp/QDPTestPair.h"

namespace {

using namespace tavrin::test;

using QDPMultiplexer = QDPPair;

TEST_F(QDPMultiplexer, OpenPortTakesTheLowestFreeOrTheRequestedPort) {
    EXPECT_EQ(a->OpenPort(kQDPHostPort, kAnyLogicalPort), 0);
    EXPECT_EQ(a->OpenPort(kQDPHostPort, kAnyLogicalPort), 1);
    EXPECT_EQ(a->PortState(0), kQDPActive);
    EXPECT_EQ(a->OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort), 2);
    EXPECT_EQ(a->PortState(2), kQDPUnconnected);
    EXPECT_EQ(a->GetPort(2).mReliableFramingBufferSize, 16 * 1300);  // a full window's packets
    EXPECT_EQ(a->OpenPort(kQDPUnreliablePort, 3), 3);
    EXPECT_EQ(a->OpenPort(kQDPVoicePort, 3), kAnyLogicalPort);  // in use
    for (int i = 4; i < 255; ++i) ASSERT_EQ(a->OpenPort(kQDPUnreliablePort, kAnyLogicalPort), i);
    EXPECT_EQ(a->OpenPort(kQDPUnreliablePort, kAnyLogicalPort), kAnyLogicalPort);

    // A locally closed port lingers, yet reopens at once when asked for by number.
    a->ClosePort(3);
    EXPECT_EQ(a->PortState(3), kQDPLocalClosed);
    EXPECT_EQ(a->OpenPort(kQDPVoicePort, 3), 3);
    EXPECT_EQ(a->PortType(3), kQDPVoicePort);
    // Otherwise the timers pass frees it once 1000 ms have passed, not before.
    a->ClosePort(7);
    QDPTestClock::Advance(999);
    a->WriteAndTimers();
    EXPECT_EQ(a->PortState(7), kQDPLocalClosed);
    QDPTestClock::Advance(1);
    a->WriteAndTimers();
    EXPECT_EQ(a->PortType(7), kQDPUnusedPort);
    EXPECT_EQ(a->OpenPort(kQDPUnreliablePort, kAnyLogicalPort), 7);
    EXPECT_TRUE(asserts.None());
}

TEST_F(QDPMultiplexer, ResetNumbersTheNextConnectionPastTheLast) {
    const std::uint8_t port = a->OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort);
    KQQDPPortRecord& record = a->GetPort(port);
    record.mTransmissionAckSet.Initialize(KQQDPAckSet::kTransmissionAckSet, 65399);
    record.mTransmissionAckSet.AddSentPacket(65400);
    record.mDataBackedUp = true;
    a->ResetPort(port, 0);
    EXPECT_EQ(record.mInitialSequence, 121);  // 65400 + 256 - 65535
    EXPECT_EQ(record.mLastReadPacketID, 121);
    EXPECT_EQ(record.mTransmissionAckSet.LastPacketSent(), 121);
    EXPECT_FALSE(record.mDataBackedUp);
    EXPECT_EQ(record.mReliableFramingBuffer, nullptr);
    EXPECT_EQ(a->PortType(port), kQDPUnusedPort);
    EXPECT_EQ(a->PortState(port), kQDPInactive);
}

TEST_F(QDPMultiplexer, SendDataFillsTheFramingBufferThenFlagsTheBackup) {
    const std::uint8_t port = a->OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort);
    KQQDPPortRecord& record = a->GetPort(port);
    record.mTransmissionAckSet.Initialize(KQQDPAckSet::kTransmissionAckSet, 0);
    a->SetPortState(port, kQDPOrderedReliablePort, kQDPActive, 0);
    const std::uint16_t size = record.mReliableFramingBufferSize;
    record.mReliableFramingBufferUsed = static_cast<std::uint16_t>(size - 10);
    const std::uint8_t bytes[25] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(a->SendData(port, bytes, 25), 10);
    EXPECT_EQ(record.mReliableFramingBufferUsed, size);
    EXPECT_EQ(record.mReliableFramingBuffer[size - 1], 10);
    EXPECT_EQ(a->SendData(port, bytes, 25), 0);
    EXPECT_FALSE(record.mDataBackedUp);  // fewer than 16 in flight

    for (std::uint16_t id = 1; id <= 16; ++id) record.mTransmissionAckSet.AddSentPacket(id);
    ChannelCapture channel1(1);
    WendmarkSetMessageLogging(true);
    EXPECT_EQ(a->SendData(port, bytes, 25), 0);
    EXPECT_TRUE(record.mDataBackedUp);
    EXPECT_NE(channel1.Text().find("KQQDPMultiplexer::SendData - Port 0 has too large a data backup\n"),
              std::string::npos);
}

TEST_F(QDPMultiplexer, MisusedPortsAreLoggedAndLeftAlone) {
    ChannelCapture channel1(1);
    WendmarkSetMessageLogging(true);
    a->ClosePort(9);
    const std::uint8_t unreliable = a->OpenPort(kQDPUnreliablePort, kAnyLogicalPort);
    EXPECT_FALSE(a->ConnectTo(unreliable, QDPAddress(2, kQDPUnreliable, 3)));
    const std::uint8_t ordered = a->OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort);
    EXPECT_TRUE(a->ConnectTo(ordered, QDPAddress(2, kQDPOrderedReliable, 0)));
    EXPECT_FALSE(a->ConnectTo(ordered, QDPAddress(2, kQDPOrderedReliable, 0)));
    const std::string& text = channel1.Text();
    EXPECT_NE(text.find("KQQDPMultiplexer: ClosePort() called on unused port #9\n"), std::string::npos);
    EXPECT_NE(text.find("KQQDPNetworkMultiplexer: ConnectTo() called on port 0 of type 4\n"), std::string::npos);
    EXPECT_NE(text.find("KQQDPNetworkMultiplexer: ConnectTo() called on port 1 in state 3\n"), std::string::npos);
    EXPECT_EQ(a->PortState(ordered), kQDPConnecting);

    // A destination of another kind, or a port that is not active, takes nothing.
    const std::uint8_t bytes[4] = {};
    EXPECT_EQ(a->SendDatagram(unreliable, QDPAddress(2, kQDPVoice, 3), bytes, 4), 0);
    EXPECT_EQ(a->SendData(ordered, bytes, 4), 0);
    asserts.Clear();
    // Reads outside their requirements answer 0 without an assertion.
    KQAddress source;
    std::uint8_t buffer[16];
    EXPECT_EQ(a->ReceiveData(ordered, buffer, 16), 0);
    EXPECT_EQ(a->ReceiveData(unreliable, buffer, 16), 0);
    EXPECT_EQ(a->ReceiveFrom(ordered, source, buffer, 16), 0);
    EXPECT_TRUE(asserts.None());
}

TEST_F(QDPMultiplexer, ReadPassChoosesWhatGetsAChannel) {
    KQQDPPingPacketElement ping;
    const Bytes packet = QDPPacketOf({&ping});
    a->Inject(QDPRawAddress(1), packet);  // our own base address
    a->Inject(QDPRawAddress(3), Bytes(20, 0x55));  // no table of contents
    a->Read();
    EXPECT_EQ(a->ChannelCount(), 0);
    a->Inject(QDPRawAddress(3), packet);
    a->Read();
    EXPECT_EQ(a->ChannelCount(), 1);

    // At most 256 datagrams a pass and 64 channels; a new peer takes the place of the least
    // recently active channel that has no connected port.
    for (int i = 0; i < 300; ++i) a->Inject(QDPRawAddress(static_cast<std::uint8_t>(10 + i % 100)), packet);
    ChannelCapture channel1(1);
    a->Read();
    EXPECT_EQ(a->Inbox().size(), 44u);
    EXPECT_EQ(a->ChannelCount(), KQQDPMultiplexer::kMaxChannels);
    a->Lock();
    EXPECT_NE(a->FindChannel(QDPRawAddress(65)), nullptr) << "the last peer of the pass";
    a->Unlock();
    EXPECT_EQ(channel1.Text().find("channels in use"), std::string::npos) << channel1.Text();
    EXPECT_TRUE(asserts.None());
}

// Datagrams from many ports of one machine: it holds at most 8 channels that have not
// completed an open, the idle ones giving way to its newer ones; with 8 opens pending it gets
// no more (one line a timers pass), and another machine still gets a channel and connects.
TEST_F(QDPMultiplexer, OneMachineCannotTakeTheChannelsOfTheOthers) {
    KQQDPPingPacketElement ping;
    const Bytes pings = QDPPacketOf({&ping});
    for (std::uint16_t port = 0; port < 64; ++port) a->Inject(QDPRawAddress(9, static_cast<std::uint16_t>(2000 + port)), pings);
    a->Read();
    EXPECT_EQ(a->ChannelCount(), KQQDPMultiplexer::kMaxOpeningChannelsPerMachine);
    a->Lock();
    EXPECT_NE(a->FindChannel(QDPRawAddress(9, 2063)), nullptr) << "the newest of them";
    EXPECT_EQ(a->FindChannel(QDPRawAddress(9, 2000)), nullptr) << "the oldest gave way";
    a->Unlock();

    // Half-open requests to a host port hold their channels: the machine's ninth is refused.
    const std::uint8_t host = a->OpenPort(kQDPHostPort, kAnyLogicalPort);
    KQQDPReliableRequestOpenPacketElement request;
    request.mListeningPort = host;
    request.mInitiatingPort = 7;
    request.mIsOrdered = true;
    const Bytes requests = QDPPacketOf({&request});
    ChannelCapture channel1(1);
    for (std::uint16_t port = 0; port < 64; ++port)
        a->Inject(QDPRawAddress(9, static_cast<std::uint16_t>(3000 + port)), requests);
    a->Read();
    EXPECT_EQ(a->ChannelCount(), KQQDPMultiplexer::kMaxOpeningChannelsPerMachine);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = channel1.Text().find("channels in use", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << channel1.Text();

    // The other machine connects through the flood.
    const std::uint8_t port = b->OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort);
    ASSERT_TRUE(b->ConnectTo(port, QDPAddress(1, kQDPOrderedReliable, host)));
    b->WriteAndTimers();
    a->Read();
    a->WriteAndTimers();
    b->Read();
    b->WriteAndTimers();
    a->Read();
    EXPECT_TRUE(b->IsConnected(port));
    const std::uint8_t accepted = a->AcceptConnection(host);
    ASSERT_NE(accepted, kAnyLogicalPort);
    EXPECT_TRUE(a->IsConnected(accepted));

    // Its pending opens timed out, the machine's channels give way to its new ones again.
    QDPTestClock::Advance(6000);
    a->WriteAndTimers();
    for (std::uint16_t port = 0; port < 8; ++port) a->Inject(QDPRawAddress(9, static_cast<std::uint16_t>(4000 + port)), pings);
    a->Read();
    a->Lock();
    EXPECT_NE(a->FindChannel(QDPRawAddress(9, 4007)), nullptr);
    a->Unlock();
    EXPECT_TRUE(a->IsConnected(accepted));
}

TEST_F(QDPMultiplexer, PortlessChannelRetiresAfterMoreThan300Seconds) {
    KQQDPPingPacketElement ping;
    a->Inject(QDPRawAddress(2), QDPPacketOf({&ping}));
    a->Read();
    ASSERT_EQ(a->ChannelCount(), 1);
    a->Lock();
    a->ProcessTimers();  // the probe reply is not written: nothing else to do here
    a->Unlock();
    QDPTestClock::seconds += 300;
    a->Lock();
    a->ProcessTimers();
    a->Unlock();
    EXPECT_EQ(a->ChannelCount(), 1);
    QDPTestClock::seconds += 1;
    ChannelCapture channel1(1);
    a->Lock();
    a->ProcessTimers();
    a->Unlock();
    EXPECT_EQ(a->ChannelCount(), 0);

    // The statistics report, line by line, as the channel leaves.
    const char* const lines[] = {
        "Wendmark: Network Statistics dump for QDP tranmissions between ",
        "   Number of Packets Sent: 0",
        "   Number of Packets Received: 1",
        "   Number of Retransmitted Data Elements: 0",
        "   Number of Updates With No Data Sent: 0",
        "   Average Size of Packet Sent: 0",
        "   Average Size of Packet Received: 16",
        "   Average Number of Sent Packet Components: 0",
        "   Average Number of Received Packet Components: 1",
        "   Average Amount of Ordered Reliable Data Delayed: 0",
        "   Maxmimum Amount of Ordered Reliable Data Delayed: 0",
        "   Average Number of Unordered Reliable Data Packets Delayed: 0",
        "   Maxmimum Number of Unordered Reliable Data Packets Delayed: 0",
        "   Average Number of Unreliable Data Packets Delayed: 0",
        "   Maxmimum Number of Unreliable Data Packets Delayed: 0",
        "   Average Number of Voice Data Packets Delayed: 0",
        "   Maxmimum Number of Voice Data Packets Delayed: 0",
        "   Average Number of Control Packets Delayed: 0",
        "   Maxmimum Number of Control Packets Delayed: 0",
    };
    std::size_t at = 0;
    for (const char* line : lines) {
        at = channel1.Text().find(line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }
    EXPECT_NE(channel1.Text().find(" and Raw Address (127.000.000.002)"), std::string::npos) << channel1.Text();
}

TEST_F(QDPMultiplexer, FailureOddsDropReceivedAndBuiltPackets) {
    KQQDPPingPacketElement ping;
    const Bytes packet = QDPPacketOf({&ping});
    std::srand(7);
    settingsA.SetFailureOdds(100);
    for (std::uint8_t host = 10; host < 30; ++host) a->Inject(QDPRawAddress(host), packet);
    a->Read();
    EXPECT_EQ(a->ChannelCount(), 0);

    // Two peers with a probe due: the first packet is dropped and the pass ends there.
    settingsA.SetFailureOdds(0);
    for (std::uint8_t host = 10; host < 12; ++host) a->Inject(QDPRawAddress(host), packet);
    a->Read();
    ASSERT_EQ(a->ChannelCount(), 2);
    settingsA.SetFailureOdds(100);
    a->WriteAndTimers();
    EXPECT_TRUE(a->Sent().empty());
    // The first peer's packet is gone; the second, never built, goes out now.
    settingsA.SetFailureOdds(0);
    a->WriteAndTimers();
    ASSERT_EQ(a->Sent().size(), 1u);
    EXPECT_EQ(a->Sent()[0].address, QDPRawAddress(11));
}

}  // namespace
