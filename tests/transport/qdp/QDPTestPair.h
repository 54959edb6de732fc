// Two test-bound multiplexers on 127.0.0.1 and 127.0.0.2, each holding its lock for the
// test, with a clean pipe between them; and the bytes of packets built or received.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "support/AssertRecorder.h"
#include "transport/library/KQWendmark.h"
#include "transport/qdp/KQQDPPacket.h"
#include "transport/qdp/QDPTestPipe.h"

namespace tavrin::test {

using Bytes = std::vector<std::uint8_t>;

// A datagram of the elements.
inline Bytes QDPPacketOf(const std::vector<const KQQDPPacketElement*>& elements) {
    std::uint8_t buffer[1400];
    KQQDPPacketWriter writer;
    writer.Begin(buffer, sizeof buffer);
    for (const KQQDPPacketElement* element : elements) EXPECT_TRUE(writer.Add(*element));
    return Bytes(buffer, buffer + writer.Finish());
}

// The bytes of a reliable data element (kind 0x01 or 0x02), and of an unreliable or voice one.
inline Bytes QDPReliableBytes(std::uint8_t kind, std::uint8_t receiver, std::uint8_t sender, std::uint16_t id,
                              const Bytes& payload) {
    Bytes element{kind, receiver, sender, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    element.insert(element.end(), payload.begin(), payload.end());
    return element;
}
inline Bytes QDPDatagramBytes(std::uint8_t kind, std::uint8_t receiver, std::uint8_t sender, const Bytes& payload) {
    Bytes element{kind, receiver, sender};
    element.insert(element.end(), payload.begin(), payload.end());
    return element;
}

// The kind bytes of a datagram's elements, in order.
inline Bytes QDPKinds(const Bytes& datagram) {
    KQQDPPacketTOC toc;
    toc.Read(datagram.data());
    Bytes kinds;
    std::uint32_t position = kQDPPacketTOCSize;
    for (std::uint8_t i = 0; i < toc.NumberOfElements(); ++i) {
        kinds.push_back(datagram[position]);
        position += toc.ElementSize(i);
    }
    return kinds;
}

// The element of the kind byte at its place in the datagram (the first one after skip others).
inline const std::uint8_t* QDPElement(const Bytes& datagram, std::uint8_t kind, int skip = 0) {
    KQQDPPacketTOC toc;
    toc.Read(datagram.data());
    std::uint32_t position = kQDPPacketTOCSize;
    for (std::uint8_t i = 0; i < toc.NumberOfElements(); ++i) {
        if (datagram[position] == kind && skip-- == 0) return &datagram[position];
        position += toc.ElementSize(i);
    }
    return nullptr;
}

class QDPPair : public testing::Test {
protected:
    void SetUp() override {
        WendmarkSetMessageLogging(false);
        a = std::make_unique<QDPTestMultiplexer>(&settingsA, QDPRawAddress(1));
        b = std::make_unique<QDPTestMultiplexer>(&settingsB, QDPRawAddress(2));
        a->Connect(b.get());
        b->Connect(a.get());
        a->Lock();
        b->Lock();
    }
    void TearDown() override {
        // What a test provokes on purpose it clears; anything else is a fault.
        for (const AssertReport& report : asserts.Reports())
            ADD_FAILURE() << report.file << ":" << report.line << " " << report.condition;
        WendmarkSetMessageLogging(false);
        a->Unlock();
        b->Unlock();
        a.reset();
        b.reset();
    }

    // A writes and B reads, then B writes and A reads 20 ms later.
    void Exchange(int times = 1) {
        for (int i = 0; i < times; ++i) {
            a->WriteAndTimers();
            b->Read();
            b->WriteAndTimers();
            QDPTestClock::Advance(20);
            a->Read();
        }
    }
    // An open ordered (or unordered) connection from a new port of A to B's host port: A's
    // port, B's accepted port.
    std::pair<std::uint8_t, std::uint8_t> Connect(bool ordered) {
        if (bHost == kAnyLogicalPort) bHost = b->OpenPort(kQDPHostPort, kAnyLogicalPort);
        const std::uint8_t port = a->OpenPort(ordered ? kQDPOrderedReliablePort : kQDPUnorderedReliablePort, kAnyLogicalPort);
        EXPECT_TRUE(a->ConnectTo(port, QDPAddress(2, ordered ? kQDPOrderedReliable : kQDPUnorderedReliable, bHost)));
        Exchange(2);
        const std::uint8_t accepted = b->AcceptConnection(bHost);
        EXPECT_TRUE(a->IsConnected(port));
        EXPECT_TRUE(b->IsConnected(accepted));
        return {port, accepted};
    }
    KQQDPChannel& ChannelOfA() { return *a->FindOrCreateChannel(QDPRawAddress(2)); }
    // A packet from B as A's read pass takes it.
    void FromB(const Bytes& datagram) {
        a->Inject(QDPRawAddress(2), datagram);
        a->Read();
    }

    QDPTestClock clock;
    AssertRecorder asserts;
    QDPTestSettings settingsA;
    QDPTestSettings settingsB;
    std::unique_ptr<QDPTestMultiplexer> a;
    std::unique_ptr<QDPTestMultiplexer> b;
    std::uint8_t bHost = kAnyLogicalPort;
};

}  // namespace tavrin::test
