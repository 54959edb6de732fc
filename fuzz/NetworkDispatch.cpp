// Arbitrary bytes delivered as received messages through a network whose registry holds a
// test message class and the bundle: by turns on a connection of a network id and on one of
// senders known by address, each message the data of one datagram in the port's input.
// Bundles are unpacked and dispatched in turn. The receive queue never passes its bound,
// and every processed message carries the source of the connection it arrived on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FuzzSupport.h"
#include "TransportFuzzPort.h"
#include "core/streams/KQCommBuffer.h"
#include "transport/network/KQConnection.h"
#include "transport/network/KQGameNetwork.h"
#include "transport/network/WendmarkMessageBundle.h"
#include "transport/settings/KQQDPNetworkInfo.h"

namespace {

std::int8_t gExpectedSource = 0;
bool gExpectAddress = false;

// Type 3001: a UInt32 and an optional block, as a game message might be.
class FuzzMessage final : public KQMessage {
public:
    FuzzMessage(std::int8_t source, KQCommBuffer* buffer) : KQMessage(source, buffer) { Fields(buffer); }
    FuzzMessage(KQAddress* address, KQCommBuffer* buffer) : KQMessage(address, buffer) { Fields(buffer); }
    FuzzMessage(const FuzzMessage&) = default;
    KQMessage* Clone() const override { return new (std::nothrow) FuzzMessage(*this); }
    void Process(KQConnection*) override {
        if (Source() != gExpectedSource || (SourceAddress() != nullptr) != gExpectAddress) std::abort();
    }
    static KQMessage* Create(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
        if (source == kUnknownNetworkID) {
            auto* message = new (std::nothrow) FuzzMessage(address, buffer);
            if (!message) delete address;
            return message;
        }
        delete address;
        return new (std::nothrow) FuzzMessage(source, buffer);
    }

private:
    void Fields(KQCommBuffer* buffer) {
        if (!IsInitialized()) return;
        std::uint8_t block[256];
        std::uint16_t length = 0;
        if (!buffer->Decode(&mValue) || (!buffer->DecodeComplete() && !buffer->Decode(block, sizeof block, &length)))
            SetUninitialized();
    }
    std::uint32_t mValue = 0;
};

class FuzzSettings final : public KQQDPNetworkInfo {
public:
    std::int32_t Type() const override { return 4; }
    KQHostPort* CreateHostPort(const KQAddress&) override { return nullptr; }
    KQCommPort* CreateCommPort(const KQAddress&, std::uint16_t) override { return nullptr; }
    KQCommPort* CreateCommPort(const KQAddress&) override { return nullptr; }
};

class FuzzNetwork final : public KQGameNetwork {
public:
    explicit FuzzNetwork(KQNetworkInfo* info) : KQGameNetwork(info, nullptr) {
        RegisterMessageType(3001, &FuzzMessage::Create);
        WendmarkMessageBundle::Register(this);
    }
    void Shutdown() override {}
    bool IsActive() const override { return true; }
    KQGameNetwork* TakeOver(KQGameNetwork* other) override { return other; }
    std::int8_t MachineNetworkID() const override { return kServerNetworkID; }
};

using tavrin::fuzz::FuzzPort;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    FuzzSettings settings;
    FuzzNetwork network(&settings);
    auto* byIdPort = new FuzzPort;
    auto* byAddressPort = new FuzzPort;
    KQConnection byId(&network, byIdPort, 3);
    KQConnection byAddress(&network, byAddressPort, kUnknownNetworkID);
    std::size_t at = 0;
    bool turn = false;
    while (at < size) {
        // A length byte, then that many bytes as one message.
        std::size_t length = data[at++];
        if (length > size - at) length = size - at;
        turn = !turn;
        KQConnection* connection = turn ? &byId : &byAddress;
        FuzzPort* port = turn ? byIdPort : byAddressPort;
        port->Arrive(data + at, static_cast<std::uint16_t>(length));
        at += length;
        gExpectedSource = turn ? 3 : kUnknownNetworkID;
        gExpectAddress = !turn;
        network.ProcessConnection(&connection);
        if (byId.WaitingMessageCount() > KQConnection::kMaxWaitingMessages ||
            byAddress.WaitingMessageCount() > KQConnection::kMaxWaitingMessages)
            std::abort();
    }
    return 0;
}
