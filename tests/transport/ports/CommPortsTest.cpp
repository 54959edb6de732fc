#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/streams/KQCommBuffer.h"
#include "support/TestDrives.h"
#include "transport/ports/KQQDPCommPorts.h"
#include "transport/ports/KQQDPHostPort.h"
#include "transport/qdp/QDPTestPair.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

using namespace tavrin::test;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kDataFlags = KQIOBuffer::PacketFlag(kData) | KQIOBuffer::PacketFlag(kSizeField);

bool SendBytes(KQCommPort& port, const Bytes& bytes) {
    return port.Send(kDataFlags, static_cast<std::uint16_t>(bytes.size()), bytes.data());
}
bool SendBytes(KQCommPort& port, const KQAddress& to, const Bytes& bytes) {
    return port.Send(to, kDataFlags, static_cast<std::uint16_t>(bytes.size()), bytes.data());
}
// Bytes handed to the port as the multiplexer would hand them.
std::uint32_t Arrive(KQCommPort& port, const Bytes& bytes) {
    std::memcpy(port.InputBuffer()->ReceivePointer(), bytes.data(), bytes.size());
    return port.DataReceived(static_cast<std::uint16_t>(bytes.size()));
}
Bytes ReadAll(KQCommPort& port) {
    Bytes all;
    std::uint8_t buffer[4096];
    std::uint16_t size = 0;
    while (port.ReadMessage(sizeof buffer, &size, buffer)) all.insert(all.end(), buffer, buffer + size);
    return all;
}

// Comm ports on the two test multiplexers (A on 127.0.0.1, B on 127.0.0.2).
class CommPorts : public QDPPair {
protected:
    void TearDown() override {
        host.reset();
        QDPPair::TearDown();
    }
    // Each side's output, the pipe both ways, each side's input.
    void Pump(std::initializer_list<KQCommPort*> ports, int times = 1) {
        for (int i = 0; i < times; ++i) {
            for (KQCommPort* port : ports) port->ProcessPortIO();
            Exchange();
            for (KQCommPort* port : ports) port->ProcessPortInput();
        }
    }
    // A client of the kind on A connected to B's host port 254: the client and B's port.
    std::pair<std::unique_ptr<KQCommPort>, std::unique_ptr<KQCommPort>> Connected(std::int32_t kind) {
        if (!host) host = std::make_unique<KQQDPHostPort>(b.get(), QDPAddress(2, kQDPOrderedReliable, 254));
        std::unique_ptr<KQCommPort> client = MakeClient(kind);
        EXPECT_EQ(client->Status(), kConnecting);
        KQCommPort* server = nullptr;
        for (int i = 0; i < 10 && !server; ++i) {
            Pump({client.get()});
            host->CheckForClient();
            if (host->ClientPending()) {
                EXPECT_TRUE(host->ConnectClient(&server, 4096));
            }
        }
        EXPECT_EQ(client->Status(), kConnected);
        EXPECT_NE(server, nullptr);
        return {std::move(client), std::unique_ptr<KQCommPort>(server)};
    }
    std::unique_ptr<KQCommPort> MakeClient(std::int32_t kind, std::uint16_t bufferSize = 4096) {
        const KQAddress peer = QDPAddress(2, kind, 254);
        if (kind == kQDPOrderedReliable) return std::make_unique<KQQDPOrderedReliableCommPort>(a.get(), peer, bufferSize);
        return std::make_unique<KQQDPUnorderedReliableCommPort>(a.get(), peer, bufferSize);
    }

    std::unique_ptr<KQQDPHostPort> host;
};

TEST_F(CommPorts, DatagramsGoInOrderToTheirDestinationsAndComeWithTheirSources) {
    KQQDPUnreliableCommPort a253(a.get(), QDPAddress(1, kQDPUnreliable, 253), 4096);
    KQQDPUnreliableCommPort a250(a.get(), QDPAddress(1, kQDPUnreliable, 250), 4096);
    KQQDPUnreliableCommPort b253(b.get(), QDPAddress(2, kQDPUnreliable, 253), 4096);
    KQQDPUnreliableCommPort b250(b.get(), QDPAddress(2, kQDPUnreliable, 250), 4096);
    ASSERT_TRUE(a253.IsInitialized() && a250.IsInitialized() && b253.IsInitialized() && b250.IsInitialized());
    EXPECT_EQ(a253.Status(), kConnectionless);
    EXPECT_EQ(a253.LocalAddress().LogicalPort(), 253);
    ASSERT_TRUE(SendBytes(a253, QDPAddress(2, kQDPUnreliable, 253), {1, 1}));
    ASSERT_TRUE(SendBytes(a253, QDPAddress(2, kQDPUnreliable, 250), {2}));
    ASSERT_TRUE(SendBytes(a250, QDPAddress(2, kQDPUnreliable, 253), {3, 3, 3}));
    Pump({&a253, &a250, &b253, &b250});
    EXPECT_EQ(a253.QueuedDestinations(), 0u);
    EXPECT_FALSE(a253.TransmitPending());

    // A byte buffer one byte short: result 5, and the same message comes next time.
    KQAddress source;
    std::uint8_t buffer[8];
    std::uint16_t size = 0;
    ASSERT_TRUE(b253.MessageWaiting());
    ASSERT_TRUE(b253.MessageSource(&source));
    EXPECT_EQ(source, QDPAddress(1, kQDPUnreliable, 253));
    EXPECT_FALSE(b253.ReadMessage(1, &size, buffer));
    EXPECT_EQ(b253.LastResult(), kPortBufferTooSmall);
    ASSERT_TRUE(b253.ReadMessage(2, &size, buffer));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(b253.LastResult(), kPortSuccess);
    // The second into a comm buffer, with its sender.
    ASSERT_TRUE(b253.MessageSource(&source));
    EXPECT_EQ(source, QDPAddress(1, kQDPUnreliable, 250));
    KQCommBuffer message;
    ASSERT_TRUE(b253.ReadMessage(&message));
    EXPECT_EQ(Bytes(message.Data(), message.Data() + message.DataSize()), (Bytes{3, 3, 3}));
    EXPECT_TRUE(message.HasTypeInformation());
    EXPECT_FALSE(b253.ReadMessage(&message));
    EXPECT_EQ(b253.LastResult(), kPortNoMessageWaiting);
    EXPECT_EQ(ReadAll(b250), Bytes{2});

    // A comm buffer's bytes go as one data message.
    KQCommBuffer out;
    out.Set(Bytes{9, 8}.data(), 2, true);
    ASSERT_TRUE(a253.Send(QDPAddress(2, kQDPUnreliable, 250), out));
    Pump({&a253, &b250});
    EXPECT_EQ(ReadAll(b250), (Bytes{9, 8}));
}

TEST_F(CommPorts, DestinationsOfTheOtherKindAndWrongSendForms) {
    KQQDPUnreliableCommPort unreliable(a.get(), QDPAddress(1, kQDPUnreliable, kAnyLogicalPort), 4096);
    KQQDPVoiceCommPort voice(a.get(), QDPAddress(1, kQDPVoice, 252), 4096);
    ASSERT_TRUE(unreliable.IsInitialized() && voice.IsInitialized());
    KQAddress anyPort = QDPAddress(2, kQDPUnreliable, 253);
    ASSERT_TRUE(anyPort.SetFromHost(kQDPUnreliable, kUDPBroadcastHostname, kAnyPort, 253));
    struct Case {
        KQCommPort* port;
        KQAddress destination;
        std::int32_t result;
    } cases[] = {
        {&unreliable, QDPAddress(2, kQDPVoice, 252), kPortDestinationRejected},
        {&voice, QDPAddress(2, kQDPUnreliable, 253), kPortDestinationRejected},
        {&unreliable, anyPort, kPortDestinationRejected},
        {&voice, QDPAddress(2, kQDPVoice, 252), kPortSuccess},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendBytes(*c.port, c.destination, {1}), c.result == kPortSuccess);
        EXPECT_EQ(c.port->LastResult(), c.result);
    }
    EXPECT_EQ(voice.QueuedDestinations(), 1u);
    EXPECT_EQ(unreliable.QueuedDestinations(), 0u);
    // The send without a destination is not theirs.
    EXPECT_FALSE(SendBytes(unreliable, {1}));
    EXPECT_EQ(unreliable.LastResult(), kPortNotSupported);
    EXPECT_TRUE(unreliable.SupportsMultiplePeers());
    EXPECT_FALSE(unreliable.IsReliable());
    KQAddress peer;
    EXPECT_FALSE(unreliable.PeerAddress(&peer));

    // A ping at the head of the input: the buffer holds a message, the port none.
    EXPECT_EQ(Arrive(unreliable, {0x25}), 1u);
    EXPECT_TRUE(unreliable.InputBuffer()->MessageWaiting());
    EXPECT_FALSE(unreliable.MessageWaiting());

    // Closed: nothing more goes or comes, and the logical port is given back.
    unreliable.Close();
    EXPECT_EQ(unreliable.Status(), kDisconnected);
    EXPECT_FALSE(SendBytes(unreliable, QDPAddress(2, kQDPUnreliable, 253), {1}));
    EXPECT_EQ(unreliable.LastResult(), kPortCannotSend);
    EXPECT_EQ(a->PortState(unreliable.LocalAddress().LogicalPort()), kQDPLocalClosed);
}

// A budget below the next datagram sends nothing, even when a later one would fit; this
// holds for the unordered reliable kind too, which would otherwise hand over a part.
TEST_F(CommPorts, BudgetsNeverSplitADatagram) {
    KQQDPUnreliableCommPort sender(a.get(), QDPAddress(1, kQDPUnreliable, 253), 4096);
    KQQDPUnreliableCommPort receiver(b.get(), QDPAddress(2, kQDPUnreliable, 253), 4096);
    std::uint16_t transmit = 10;
    std::uint16_t receive = 1000;
    sender.SetDataBudgets(&receive, &transmit);
    ASSERT_TRUE(SendBytes(sender, QDPAddress(2, kQDPUnreliable, 253), Bytes(20, 7)));
    ASSERT_TRUE(SendBytes(sender, QDPAddress(2, kQDPUnreliable, 253), {1}));
    EXPECT_EQ(sender.TransmitSize(), 0);
    Pump({&sender, &receiver});
    EXPECT_EQ(sender.QueuedDestinations(), 2u);
    transmit = 27;
    Pump({&sender, &receiver});
    EXPECT_EQ(sender.QueuedDestinations(), 0u);
    EXPECT_EQ(transmit, 27 - 23 - 4);
    EXPECT_EQ(ReadAll(receiver).size(), 21u);

    auto [client, server] = Connected(kQDPUnorderedReliable);
    transmit = 10;
    client->SetDataBudgets(nullptr, &transmit);
    ASSERT_TRUE(SendBytes(*client, Bytes(20, 7)));
    Pump({client.get(), server.get()});
    EXPECT_EQ(transmit, 10);
    EXPECT_TRUE(client->TransmitPending());
    client->SetDataBudgets(nullptr, nullptr);
    Pump({client.get(), server.get()});
    EXPECT_EQ(ReadAll(*server), Bytes(20, 7));
}

// A message no element of the kind could carry is refused at once (result 11), not queued
// for a channel that would never send it.
TEST_F(CommPorts, MessagesLargerThanAnElementAreRefused) {
    KQQDPUnreliableCommPort unreliable(a.get(), QDPAddress(1, kQDPUnreliable, 253), 4096);
    auto [client, server] = Connected(kQDPUnorderedReliable);
    auto [stream, streamServer] = Connected(kQDPOrderedReliable);
    const KQAddress to = QDPAddress(2, kQDPUnreliable, 253);
    // 1300 bytes a packet, less 12 for its contents, less the element's header, less 3 of
    // framing; unordered data also less the 5 bytes of the Ack its packet may hold back.
    struct Case {
        KQCommPort* port;
        std::uint16_t largest;
    } cases[] = {{&unreliable, 1300 - 12 - 3 - 3}, {client.get(), 1300 - 12 - 5 - 5 - 3}, {stream.get(), 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        const Bytes fits(c.largest, 1);
        const Bytes over(c.largest + 1u, 1);
        const bool multiple = c.port->SupportsMultiplePeers();
        EXPECT_TRUE(c.port->CanSend(kDataFlags, c.largest));
        EXPECT_TRUE(multiple ? SendBytes(*c.port, to, fits) : SendBytes(*c.port, fits));
        if (c.port == stream.get()) continue;
        EXPECT_FALSE(c.port->CanSend(kDataFlags, c.largest + 1));
        EXPECT_FALSE(multiple ? SendBytes(*c.port, to, over) : SendBytes(*c.port, over));
        EXPECT_EQ(c.port->LastResult(), kPortCannotSend);
    }
}

TEST_F(CommPorts, ReliableClientsConnectToTheHostPortAndCarryMessagesBothWays) {
    for (std::int32_t kind : {kQDPOrderedReliable, kQDPUnorderedReliable}) {
        SCOPED_TRACE(kind);
        host = std::make_unique<KQQDPHostPort>(b.get(), QDPAddress(2, kQDPOrderedReliable, 254));
        ASSERT_TRUE(host->IsInitialized());
        EXPECT_EQ(host->Status(), kConnectionless);
        std::unique_ptr<KQCommPort> client = MakeClient(kind);
        ASSERT_TRUE(client->IsInitialized());
        // Connecting: nothing can be sent yet; the destination form is not a reliable port's.
        EXPECT_FALSE(SendBytes(*client, {1}));
        EXPECT_EQ(client->LastResult(), kPortCannotSend);
        EXPECT_FALSE(client->TransmitPending());
        EXPECT_FALSE(SendBytes(*client, QDPAddress(2, kind, 254), {1}));
        EXPECT_EQ(client->LastResult(), kPortNotSupported);
        KQCommPort* server = nullptr;
        EXPECT_FALSE(host->ConnectClient(&server, 4096));
        EXPECT_EQ(host->LastResult(), kPortNoClientPending);
        for (int i = 0; i < 10 && !host->ClientPending(); ++i) {
            Pump({client.get()});
            host->CheckForClient();
        }
        ASSERT_TRUE(host->ClientPending());
        EXPECT_EQ(client->Status(), kConnected);
        EXPECT_FALSE(host->ConnectClient(nullptr, 4096));
        EXPECT_EQ(host->LastResult(), kPortNullClientPort);
        EXPECT_TRUE(host->ClientPending());
        ASSERT_TRUE(host->ConnectClient(&server, 4096));
        std::unique_ptr<KQCommPort> own(server);
        EXPECT_FALSE(host->ClientPending());
        EXPECT_EQ(server->Status(), kConnected);
        EXPECT_TRUE(server->IsReliable());
        EXPECT_FALSE(server->SupportsMultiplePeers());

        ASSERT_TRUE(SendBytes(*client, {1, 2, 3}));
        ASSERT_TRUE(SendBytes(*client, {4}));
        ASSERT_TRUE(SendBytes(*server, {5, 6}));
        Pump({client.get(), server}, 4);
        EXPECT_EQ(ReadAll(*server), (Bytes{1, 2, 3, 4}));
        EXPECT_EQ(ReadAll(*client), (Bytes{5, 6}));
        KQAddress peer;
        ASSERT_TRUE(client->PeerAddress(&peer));
        EXPECT_EQ(peer.LogicalPort(), server->LocalAddress().LogicalPort());
        EXPECT_EQ(peer.Type(), kind);

        // The client leaves; the server notices the closed channel on its next pass.
        client->Close();
        EXPECT_EQ(client->Status(), kDisconnected);
        Pump({client.get(), server}, 3);
        EXPECT_NE(server->Status(), kConnected);
        EXPECT_FALSE(server->IsActive());
        own.reset();
        client.reset();
        host.reset();
        Exchange(5);
        QDPTestClock::Advance(2000);
        Exchange(2);
    }
}

TEST_F(CommPorts, AClientWhoseChannelNeverOpensFailsAndGivesItsPortBack) {
    ChannelCapture channel0(0);
    a->Connect(nullptr);  // nothing A sends arrives
    std::unique_ptr<KQCommPort> client = MakeClient(kQDPOrderedReliable);
    ASSERT_TRUE(client->IsInitialized());
    const std::uint8_t port = client->LocalAddress().LogicalPort();
    for (int i = 0; i < 400 && client->Status() == kConnecting; ++i) {
        QDPTestClock::Advance(30);
        Pump({client.get()});
    }
    EXPECT_EQ(client->Status(), kConnectionFailed);
    EXPECT_FALSE(client->IsActive());
    QDPTestClock::Advance(1500);
    Exchange();
    EXPECT_EQ(a->PortType(port), kQDPUnusedPort);

    // A peer address of port 0 or logical port 255 makes no client at all.
    asserts.Clear();
    KQAddress noPort = QDPAddress(2, kQDPUnorderedReliable, kAnyLogicalPort);
    KQQDPUnorderedReliableCommPort any(a.get(), noPort, 4096);
    EXPECT_FALSE(any.IsInitialized());
    EXPECT_FALSE(any.CanSend(kDataFlags, 1));
    asserts.Clear();
}

TEST_F(CommPorts, CloseAfterThePeerClosedLeavesThePortToTheMultiplexer) {
    auto [client, server] = Connected(kQDPUnorderedReliable);
    const std::uint8_t port = client->LocalAddress().LogicalPort();
    server->Close();
    EXPECT_EQ(server->Status(), kDisconnected);
    Exchange(2);
    ASSERT_EQ(a->PortState(port), kQDPRemoteClosed);
    client->Close();
    EXPECT_EQ(client->Status(), kDisconnected);
    EXPECT_EQ(a->PortState(port), kQDPRemoteClosed);
    QDPTestClock::Advance(1500);
    Exchange();
    EXPECT_EQ(a->PortType(port), kQDPUnusedPort);
}

TEST_F(CommPorts, TheTransmitBudgetLimitsTheStream) {
    auto [client, server] = Connected(kQDPOrderedReliable);
    std::uint16_t transmit = 10;
    client->SetDataBudgets(nullptr, &transmit);
    ASSERT_TRUE(SendBytes(*client, Bytes(293, 4)));  // 300 framed
    EXPECT_EQ(client->TransmitSize(), 10);
    client->ProcessPortIO();
    EXPECT_EQ(transmit, 0);
    EXPECT_EQ(client->TransmitSize(), 0);
    EXPECT_EQ(client->GetMetrics()->BytesOutThisSecond(), 10);
    client->SetDataBudgets(nullptr, nullptr);
    Pump({client.get(), server.get()}, 3);
    EXPECT_EQ(ReadAll(*server), Bytes(293, 4));
}

// Pings after idle time, the clock read every 31st pass, recalibration and the time-out.
TEST_F(CommPorts, TheStreamKeepsAliveRecalibratesAndTimesOut) {
    ChannelCapture channel0(0);
    ChannelCapture channel1(1);
    auto [client, server] = Connected(kQDPOrderedReliable);
    auto passes = [&](int n) {
        for (int i = 0; i < n; ++i) client->ProcessPortIO();
    };
    // An hour between two readings recalibrates instead of timing out, and pings.
    const std::string recalibrating = "KQStreamPort::ProcessPortIO: Time delta out of bounds, recalibrating\n";
    QDPTestClock::Advance(3600 * 1000);
    for (int i = 0; i < 31 && channel1.Text().find(recalibrating) == std::string::npos; ++i) passes(1);
    ASSERT_NE(channel1.Text().find(recalibrating), std::string::npos);
    EXPECT_EQ(client->Status(), kConnected);
    EXPECT_TRUE(client->TransmitPending());
    passes(1);
    EXPECT_FALSE(client->TransmitPending());
    // The clock is read on every 31st pass: 6 s idle, then 12 s.
    QDPTestClock::Advance(6000);
    passes(30);
    EXPECT_FALSE(client->TransmitPending());
    QDPTestClock::Advance(6000);
    passes(30);
    EXPECT_FALSE(client->TransmitPending());
    passes(1);
    ASSERT_TRUE(client->TransmitPending());
    EXPECT_EQ(client->OutputBuffer()->Storage()[0], 0x25);
    passes(1);
    EXPECT_FALSE(client->TransmitPending());
    passes(40);
    EXPECT_FALSE(client->TransmitPending());
    // The pings reach the server, which consumes them: never a message.
    Pump({client.get(), server.get()}, 2);
    EXPECT_FALSE(server->MessageWaiting());
    EXPECT_FALSE(server->InputBuffer()->MessageWaiting());
    EXPECT_EQ(server->Status(), kConnected);

    // Nothing received for more than 6000 s, in steps the clock accepts: closed.
    for (int step = 0; step < 610 && client->IsActive(); ++step) {
        QDPTestClock::Advance(10000);
        passes(31);
    }
    EXPECT_NE(channel0.Text().find("KQStreamPort::ProcessPortIO: KQConnection Timed Out\n"), std::string::npos);
    EXPECT_EQ(client->Status(), kDisconnected);
}

// A size field no buffer of the port's size could hold fails the input, and the port
// closes on its next output pass instead of waiting for the time-out.
TEST_F(CommPorts, AnImpossibleSizeFieldClosesTheStream) {
    ChannelCapture channel0(0);
    auto [client, server] = Connected(kQDPOrderedReliable);
    EXPECT_EQ(Arrive(*server, {0x47, 0xFA, 0x0F, 0}), 0u);  // 3 + 4090 + 4 > 4096
    EXPECT_TRUE(server->InputBuffer()->HasFailed());
    server->ProcessPortIO();
    EXPECT_NE(channel0.Text().find("KQStreamPort::ProcessPortIO: Unrecoverable error occurred on input buffer.\n"),
              std::string::npos);
    EXPECT_EQ(server->Status(), kDisconnected);
    EXPECT_FALSE(server->IsActive());
}

}  // namespace
