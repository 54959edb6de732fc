// A test message class and a test end point derived from the game network, whose settings
// make comm ports on the test multiplexers; two such end points on A and B of a QDP pair.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/streams/KQCommBuffer.h"
#include "transport/library/KQTransportClock.h"
#include "transport/network/KQConnection.h"
#include "transport/network/KQGameNetwork.h"
#include "transport/network/WendmarkMessageBundle.h"
#include "transport/ports/KQQDPCommPorts.h"
#include "transport/ports/KQQDPHostPort.h"
#include "transport/qdp/QDPTestPair.h"

namespace tavrin::test {

inline constexpr std::uint16_t kTestMessageType = 3001;

// What the test messages' Process saw, in order.
struct TestDelivery {
    std::uint32_t index;
    std::int8_t source;
    bool hadAddress;
    std::uint32_t ms;  // the transport's clock when it was processed
};
inline std::vector<TestDelivery> gTestDeliveries;
// When set, the next Process clears this pointer (a message that closes its connection).
inline KQConnection** gClearOnProcess = nullptr;

// Type 3001: a UInt32 index and a block of filler bytes.
class TestMessage final : public KQMessage {
public:
    explicit TestMessage(std::uint32_t index, std::uint16_t filler = 0) : KQMessage(kTestMessageType, kLocalNetworkID), mIndex(index), mFiller(filler) {}
    TestMessage(std::int8_t source, KQCommBuffer* buffer) : KQMessage(source, buffer) { DecodeFields(buffer); }
    TestMessage(KQAddress* address, KQCommBuffer* buffer) : KQMessage(address, buffer) { DecodeFields(buffer); }
    TestMessage(const TestMessage&) = default;

    bool Encode(KQCommBuffer* buffer) const override {
        if (!IsInitialized() || !KQMessage::Encode(buffer) || !buffer->Encode(mIndex)) return false;
        std::vector<std::uint8_t> filler(mFiller, static_cast<std::uint8_t>(mIndex));
        return mFiller == 0 || buffer->Encode(filler.data(), mFiller);
    }
    KQMessage* Clone() const override { return new TestMessage(*this); }
    void Process(KQConnection*) override {
        gTestDeliveries.push_back({mIndex, Source(), SourceAddress() != nullptr, KQTransportMs()});
        if (gClearOnProcess) {
            *gClearOnProcess = nullptr;
            gClearOnProcess = nullptr;
        }
    }
    static KQMessage* Create(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
        if (source == kUnknownNetworkID) return new (std::nothrow) TestMessage(address, buffer);
        delete address;
        return new (std::nothrow) TestMessage(source, buffer);
    }
    // The same class under a second creator, for the registry's duplicate rule.
    static KQMessage* CreateOther(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
        return Create(source, address, buffer);
    }

private:
    void DecodeFields(KQCommBuffer* buffer) {
        if (!IsInitialized()) return;
        std::uint8_t filler[1024];
        std::uint16_t length = 0;
        if (!buffer->Decode(&mIndex) || (!buffer->DecodeComplete() && !buffer->Decode(filler, sizeof filler, &length)))
            SetUninitialized();
    }
    std::uint32_t mIndex = 0;
    std::uint16_t mFiller = 0;
};

// The test settings, making the QDP comm ports and host port on one test multiplexer.
class PipeSettings : public QDPTestSettings {
public:
    explicit PipeSettings(KQQDPMultiplexer* multiplexer) : mMultiplexer(multiplexer) {}
    KQHostPort* CreateHostPort(const KQAddress& address) override { return new KQQDPHostPort(mMultiplexer, address); }
    KQCommPort* CreateCommPort(const KQAddress& address, std::uint16_t bufferSize) override {
        switch (address.Type()) {
            case kQDPOrderedReliable: return new KQQDPOrderedReliableCommPort(mMultiplexer, address, bufferSize);
            case kQDPUnorderedReliable: return new KQQDPUnorderedReliableCommPort(mMultiplexer, address, bufferSize);
            case kQDPUnreliable: return new KQQDPUnreliableCommPort(mMultiplexer, address, bufferSize);
            default: return nullptr;
        }
    }
    KQCommPort* CreateCommPort(const KQAddress& address) override { return CreateCommPort(address, 4096); }
    bool SupportsMessageBundling() const override { return bundling; }
    bool bundling = true;

private:
    KQQDPMultiplexer* mMultiplexer;
};

// A game network that registers the test message and the bundle.
class TestNetwork : public KQGameNetwork {
public:
    explicit TestNetwork(KQNetworkInfo* info) : KQGameNetwork(info, nullptr) {
        RegisterMessageType(kTestMessageType, &TestMessage::Create);
        WendmarkMessageBundle::Register(this);
    }
    void Shutdown() override {}
    bool IsActive() const override { return active; }
    KQGameNetwork* TakeOver(KQGameNetwork* other) override { return other; }
    std::int8_t MachineNetworkID() const override { return kServerNetworkID; }
    bool active = true;
};

// End points on A (127.0.0.1) and B (127.0.0.2) of the test pipe.
class NetworkPair : public QDPPair {
protected:
    void SetUp() override {
        QDPPair::SetUp();
        gTestDeliveries.clear();
        gClearOnProcess = nullptr;
        pipeA = std::make_unique<PipeSettings>(a.get());
        pipeB = std::make_unique<PipeSettings>(b.get());
        netA = std::make_unique<TestNetwork>(pipeA.get());
        netB = std::make_unique<TestNetwork>(pipeB.get());
    }
    void TearDown() override {
        connections.clear();
        host.reset();
        netA.reset();
        netB.reset();
        QDPPair::TearDown();
    }
    // Flushes every connection, moves the datagrams both ways and updates every connection.
    void Pump(int times = 1, std::uint32_t stepMs = 20) {
        for (int i = 0; i < times; ++i) {
            for (auto& connection : connections) connection->Flush();
            Exchange();
            QDPTestClock::Advance(stepMs);
            for (auto& connection : connections) connection->Update();
        }
    }
    KQConnection* Add(std::unique_ptr<KQConnection> connection) {
        connections.push_back(std::move(connection));
        return connections.back().get();
    }
    // An unreliable connection at the logical port on the side's own address.
    KQConnection* Unreliable(TestNetwork& network, std::uint8_t host, std::uint8_t port) {
        return Add(std::make_unique<KQConnection>(&network, QDPAddress(host, kQDPUnreliable, port), kUnknownNetworkID));
    }
    // An ordered (or unordered) client on A connected to B's host port: A's and B's ends.
    std::pair<KQConnection*, KQConnection*> Reliable(std::int32_t kind = kQDPOrderedReliable) {
        if (!host) host.reset(pipeB->CreateHostPort(QDPAddress(2, kQDPOrderedReliable, 254)));
        KQConnection* client = Add(std::make_unique<KQConnection>(netA.get(), kServerNetworkID));
        EXPECT_TRUE(client->OpenReliable(QDPAddress(2, kind, 254)));
        KQCommPort* server = nullptr;
        for (int i = 0; i < 10 && !server; ++i) {
            Pump();
            host->CheckForClient();
            if (host->ClientPending()) {
                EXPECT_TRUE(host->ConnectClient(&server, 4096));
            }
        }
        Pump(2);
        EXPECT_EQ(client->Status(), kConnected);
        return {client, server ? Add(std::make_unique<KQConnection>(netB.get(), server, 1)) : nullptr};
    }
    // Everything waiting on the connection dispatched by its network.
    void Dispatch(TestNetwork& network, KQConnection* connection) { network.ProcessConnection(&connection); }

    std::unique_ptr<PipeSettings> pipeA, pipeB;
    std::unique_ptr<TestNetwork> netA, netB;
    std::unique_ptr<KQHostPort> host;
    std::vector<std::unique_ptr<KQConnection>> connections;
};

}  // namespace tavrin::test
