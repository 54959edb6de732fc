#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/streams/KQDataPool.h"
#include "support/AssertRecorder.h"
#include "transport/qdp/QDPTestPipe.h"

namespace {

using namespace tavrin::test;

constexpr std::uint32_t kStreamBytes = 1 << 20;
constexpr std::uint32_t kMessages = 2000;

std::uint8_t StreamByte(std::uint32_t i) { return static_cast<std::uint8_t>(i * 131u + i / 251u); }

// One console: its multiplexer and its ports, and what it has sent and received.
struct Console {
    Console(std::uint8_t host, std::uint32_t seed) : self(host) {
        mux = std::make_unique<QDPTestMultiplexer>(&settings, QDPRawAddress(host));
        mux->SetFaults({10, 5, 3, seed});
    }
    void Open(std::uint8_t peerHost) {
        mux->Lock();
        hostPort = mux->OpenPort(kQDPHostPort, kAnyLogicalPort);
        ordered = mux->OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort);
        unordered = mux->OpenPort(kQDPUnorderedReliablePort, kAnyLogicalPort);
        unreliable = mux->OpenPort(kQDPUnreliablePort, kAnyLogicalPort);
        voice = mux->OpenPort(kQDPVoicePort, kAnyLogicalPort);
        // Both consoles open the same numbers: the peer's host port is 0.
        EXPECT_TRUE(mux->ConnectTo(ordered, QDPAddress(peerHost, kQDPOrderedReliable, hostPort)));
        EXPECT_TRUE(mux->ConnectTo(unordered, QDPAddress(peerHost, kQDPUnorderedReliable, hostPort)));
        mux->Unlock();
        peer = peerHost;
    }

    // What the game thread does between the passes: accept, send within the limits, read.
    void Play(Console& other) {
        mux->Lock();
        while (mux->HasPendingConnection(hostPort)) {
            const std::uint8_t port = mux->AcceptConnection(hostPort);
            (mux->PortType(port) == kQDPOrderedReliablePort ? acceptedOrdered : acceptedUnordered) = port;
        }
        for (std::uint8_t port : {ordered, unordered, acceptedOrdered, acceptedUnordered})
            if (port != kAnyLogicalPort && mux->PortState(port) == kQDPReset) sawReset = true;
        if (mux->IsConnected(ordered)) {
            const KQQDPPortRecord& record = mux->GetPort(ordered);
            // Offer bytes only while the framing buffer has room (a full one with 16 in
            // flight would flag the port as backed up).
            while (streamSent < kStreamBytes && record.mReliableFramingBufferUsed < record.mReliableFramingBufferSize) {
                std::uint8_t chunk[700];
                const std::uint32_t n = std::min<std::uint32_t>(sizeof chunk, kStreamBytes - streamSent);
                for (std::uint32_t i = 0; i < n; ++i) chunk[i] = StreamByte(streamSent + i);
                streamSent += mux->SendData(ordered, chunk, static_cast<std::uint16_t>(n));
            }
        }
        if (mux->IsConnected(unordered)) {
            while (messagesSent < kMessages && messagesSent < other.messagesReceived + 48) {
                std::uint8_t message[96];
                const std::uint16_t size = static_cast<std::uint16_t>(3 + messagesSent % 90);
                message[0] = static_cast<std::uint8_t>(messagesSent);
                message[1] = static_cast<std::uint8_t>(messagesSent >> 8);
                for (std::uint16_t i = 2; i < size; ++i) message[i] = static_cast<std::uint8_t>(messagesSent + i);
                if (mux->SendData(unordered, message, size) != size) break;
                ++messagesSent;
            }
        }
        if (tick % 8 == 0) {
            const std::uint8_t datagram[40] = {static_cast<std::uint8_t>(tick)};
            datagramsSent += mux->SendDatagram(unreliable, QDPAddress(peer, kQDPUnreliable, unreliable), datagram, 40) > 0;
            voiceSent += mux->SendDatagram(voice, QDPAddress(peer, kQDPVoice, voice), datagram, 20) > 0;
        }
        std::uint8_t buffer[4096];
        if (acceptedOrdered != kAnyLogicalPort) {
            while (std::uint16_t n = mux->ReceiveData(acceptedOrdered, buffer, sizeof buffer)) {
                for (std::uint16_t i = 0; i < n; ++i) streamInOrder &= buffer[i] == StreamByte(streamReceived + i);
                streamReceived += n;
            }
        }
        if (acceptedUnordered != kAnyLogicalPort) {
            while (std::uint16_t n = mux->ReceiveData(acceptedUnordered, buffer, sizeof buffer)) {
                const std::uint32_t index = buffer[0] | (buffer[1] << 8);
                messagesIntact &= index < kMessages && n == 3 + index % 90 && !messageSeen[index];
                if (index < kMessages) messageSeen[index] = true;
                ++messagesReceived;
            }
        }
        KQAddress source;
        while (mux->ReceiveFrom(unreliable, source, buffer, sizeof buffer) == 40) {
            sourcesRight &= source.Type() == kQDPUnreliable && source.LogicalPort() == other.unreliable;
            ++datagramsReceived;
        }
        while (mux->ReceiveFrom(voice, source, buffer, sizeof buffer) == 20) {
            sourcesRight &= source.Type() == kQDPVoice && source.LogicalPort() == other.voice;
            ++voiceReceived;
        }
        mux->Unlock();
        ++tick;
    }

    bool Done(const Console& other) const {
        return other.streamReceived == kStreamBytes && other.messagesReceived == kMessages;
    }

    void CloseAll() {
        mux->Lock();
        for (std::uint8_t port : {acceptedOrdered, acceptedUnordered, ordered, unordered, unreliable, voice, hostPort})
            if (port != kAnyLogicalPort) mux->ClosePort(port);
        mux->Unlock();
    }

    std::uint8_t self;
    std::uint8_t peer = 0;
    QDPTestSettings settings;
    std::unique_ptr<QDPTestMultiplexer> mux;
    std::uint8_t hostPort = kAnyLogicalPort, ordered = kAnyLogicalPort, unordered = kAnyLogicalPort;
    std::uint8_t unreliable = kAnyLogicalPort, voice = kAnyLogicalPort;
    std::uint8_t acceptedOrdered = kAnyLogicalPort, acceptedUnordered = kAnyLogicalPort;
    std::uint32_t streamSent = 0, streamReceived = 0, messagesSent = 0, messagesReceived = 0;
    std::uint32_t datagramsSent = 0, datagramsReceived = 0, voiceSent = 0, voiceReceived = 0;
    std::vector<bool> messageSeen = std::vector<bool>(kMessages);
    bool streamInOrder = true, messagesIntact = true, sourcesRight = true, sawReset = false;
    std::uint32_t tick = 0;
};

// One cycle of both input/output threads: read every 25 ms, timers and write every 50 ms.
void Cycle(Console& a, Console& b, std::uint32_t cycle) {
    QDPTestClock::Advance(25);
    a.mux->Read();
    b.mux->Read();
    if (cycle % 2 == 0) {
        a.mux->WriteAndTimers();
        b.mux->WriteAndTimers();
    }
}

TEST(QDPEndToEnd, LossyPipeDeliversEverythingOnceAndInOrder) {
    QDPTestClock clock;
    AssertRecorder asserts;
    Console a(1, 11);
    Console b(2, 29);
    a.mux->Connect(b.mux.get());
    b.mux->Connect(a.mux.get());
    a.Open(2);
    b.Open(1);

    std::uint32_t cycle = 0;
    for (; cycle < 200000 && !(a.Done(b) && b.Done(a)); ++cycle) {
        Cycle(a, b, cycle);
        a.Play(b);
        b.Play(a);
    }
    for (Console* side : {&a, &b}) {
        Console& other = side == &a ? b : a;
        SCOPED_TRACE(side == &a ? "from 127.0.0.1" : "from 127.0.0.2");
        EXPECT_EQ(other.streamReceived, kStreamBytes);
        EXPECT_TRUE(other.streamInOrder);
        EXPECT_EQ(other.messagesReceived, kMessages);
        EXPECT_TRUE(other.messagesIntact);
        EXPECT_GT(other.datagramsReceived, 0u);
        // The pipe duplicates datagrams, and nothing removes duplicates of unreliable ones.
        EXPECT_LE(other.datagramsReceived, 2 * side->datagramsSent);
        EXPECT_GT(other.voiceReceived, 0u);
        EXPECT_TRUE(other.sourcesRight);
        EXPECT_FALSE(side->sawReset);
    }

    // Closed, released and idle: every buffer and pooled object is back.
    a.CloseAll();
    b.CloseAll();
    for (std::uint32_t i = 0; i < 100; ++i) Cycle(a, b, cycle++);
    for (Console* side : {&a, &b}) {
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
    QDPTestClock::Advance(301000);
    a.mux->WriteAndTimers();
    b.mux->WriteAndTimers();
    EXPECT_EQ(a.mux->ChannelCount(), 0);
    EXPECT_EQ(b.mux->ChannelCount(), 0);
    EXPECT_TRUE(asserts.None()) << (asserts.Count() ? asserts.Conditions()[0] : "");
}

}  // namespace
