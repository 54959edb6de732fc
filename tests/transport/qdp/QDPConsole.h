// The traffic of one console in the two-console runs: its ports on its multiplexer (an
// ordered and an unordered connection to the peer's host port, an unreliable and a voice
// port), a 1 MB stream and 2,000 messages sent within the limits, and what it received.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/qdp/QDPTestPipe.h"

namespace tavrin::test {

inline constexpr std::uint32_t kStreamBytes = 1 << 20;
inline constexpr std::uint32_t kMessages = 2000;

inline std::uint8_t StreamByte(std::uint32_t i) { return static_cast<std::uint8_t>(i * 131u + i / 251u); }

// Both consoles open the same port numbers: the peer's host port is 0, its unreliable port 3.
struct QDPConsole {
    QDPConsole(KQQDPMultiplexer* multiplexer, std::uint8_t peerHost, std::uint16_t peerGamePort)
        : mux(multiplexer), peer(peerHost), peerPort(peerGamePort) {}
    KQAddress PeerAddress(std::int32_t kind, std::uint8_t logicalPort) const {
        KQAddress address;
        address.SetWithTypeAndLogicalPort(QDPRawAddress(peer, peerPort), kind, logicalPort);
        return address;
    }
    void Open() {
        mux->Lock();
        hostPort = mux->OpenPort(kQDPHostPort, kAnyLogicalPort);
        ordered = mux->OpenPort(kQDPOrderedReliablePort, kAnyLogicalPort);
        unordered = mux->OpenPort(kQDPUnorderedReliablePort, kAnyLogicalPort);
        unreliable = mux->OpenPort(kQDPUnreliablePort, kAnyLogicalPort);
        voice = mux->OpenPort(kQDPVoicePort, kAnyLogicalPort);
        // Both consoles open the same numbers: the peer's host port is 0.
        EXPECT_TRUE(mux->ConnectTo(ordered, PeerAddress(kQDPOrderedReliable, hostPort)));
        EXPECT_TRUE(mux->ConnectTo(unordered, PeerAddress(kQDPUnorderedReliable, hostPort)));
        mux->Unlock();
    }

    // What the game thread does between the passes: accept, send within the limits, read.
    void Play(const QDPConsole& other) {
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
            datagramsSent += mux->SendDatagram(unreliable, PeerAddress(kQDPUnreliable, unreliable), datagram, 40) > 0;
            voiceSent += mux->SendDatagram(voice, PeerAddress(kQDPVoice, voice), datagram, 20) > 0;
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

    bool Done(const QDPConsole& other) const {
        return other.streamReceived == kStreamBytes && other.messagesReceived == kMessages;
    }

    void CloseAll() {
        mux->Lock();
        for (std::uint8_t port : {acceptedOrdered, acceptedUnordered, ordered, unordered, unreliable, voice, hostPort})
            if (port != kAnyLogicalPort) mux->ClosePort(port);
        mux->Unlock();
    }

    KQQDPMultiplexer* mux;
    std::uint8_t peer;
    std::uint16_t peerPort;
    std::uint8_t hostPort = kAnyLogicalPort, ordered = kAnyLogicalPort, unordered = kAnyLogicalPort;
    std::uint8_t unreliable = kAnyLogicalPort, voice = kAnyLogicalPort;
    std::uint8_t acceptedOrdered = kAnyLogicalPort, acceptedUnordered = kAnyLogicalPort;
    std::uint32_t streamSent = 0, streamReceived = 0, messagesSent = 0, messagesReceived = 0;
    std::uint32_t datagramsSent = 0, datagramsReceived = 0, voiceSent = 0, voiceReceived = 0;
    std::vector<bool> messageSeen = std::vector<bool>(kMessages);
    bool streamInOrder = true, messagesIntact = true, sourcesRight = true, sawReset = false;
    std::uint32_t tick = 0;
};


// What each console of a finished run must have received from the other: the whole
// stream in order, every message once, datagrams and voice from the right ports (more
// datagrams than were sent only where duplicates were made), and no connection reset.
inline void ExpectEverythingDelivered(const QDPConsole& a, const QDPConsole& b) {
    for (const QDPConsole* side : {&a, &b}) {
        const QDPConsole& other = side == &a ? b : a;
        SCOPED_TRACE(side == &a ? "from the first console" : "from the second console");
        EXPECT_EQ(other.streamReceived, kStreamBytes);
        EXPECT_TRUE(other.streamInOrder);
        EXPECT_EQ(other.messagesReceived, kMessages);
        EXPECT_TRUE(other.messagesIntact);
        EXPECT_GT(other.datagramsReceived, 0u);
        EXPECT_LE(other.datagramsReceived, 2 * side->datagramsSent);
        EXPECT_GT(other.voiceReceived, 0u);
        EXPECT_TRUE(other.sourcesRight);
        EXPECT_FALSE(side->sawReset);
    }
}

}  // namespace tavrin::test
