// Arbitrary bytes delivered as received messages of every source kind (the diagnostics
// connection, a client id, the server, a sender known by address) through the registries of
// a server with one client, a client, and the two discovery networks, each message then
// processed on a connection of its network. Nothing a peer sends may take the server past
// its table, give the client an id outside it, or fill the discovery table past its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "FuzzSupport.h"
#include "TransportFuzzPort.h"
#include "core/streams/KQCommBuffer.h"
#include "transport/discovery/GameInfoMessage.h"
#include "transport/discovery/KQXbLinkGameInfoFinder.h"
#include "transport/endpoints/KQClient.h"
#include "transport/endpoints/KQServer.h"
#include "transport/network/KQConnection.h"
#include "transport/network/KQRawMessage.h"
#include "transport/ports/KQPort.h"
#include "transport/settings/KQQDPNetworkInfo.h"

namespace {

using tavrin::fuzz::FuzzPort;
using tavrin::fuzz::FuzzSettings;
using tavrin::fuzz::Own;

// The game's answer class: it hands itself to the discovery client.
class FuzzAnswer final : public XboxGameInfoMessage {
public:
    using XboxGameInfoMessage::XboxGameInfoMessage;
    KQMessage* Clone() const override { return new (std::nothrow) FuzzAnswer(*this); }
    void Process(KQConnection* connection) override { AcceptInto(connection->Network()); }
    static KQMessage* Create(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
        if (source != kUnknownNetworkID || !address) {
            delete address;
            return nullptr;
        }
        return new (std::nothrow) FuzzAnswer(address, buffer);
    }
};

XboxGameInfoMessage* BuildAnswer(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize],
                                 const KQAddress& server, const XNKEY& key, const XNKID& keyID) {
    return new (std::nothrow) FuzzAnswer(7, {}, {}, timestamp, server, key, keyID, nonce);
}

class FuzzServer final : public KQServer {
public:
    using KQServer::KQServer;
};

class FuzzClient final : public KQClient {
public:
    using KQClient::KQClient;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    FuzzSettings settings;
    FuzzServer server(&settings, nullptr);
    server.AcceptConnections();
    server.ProcessIncoming();  // takes the one client
    FuzzClient client(&settings, nullptr);
    client.ConnectTo(Own(kQDPOrderedReliable, 254));
    KQXbLinkGameInfoClient finder(7, &settings, &FuzzAnswer::Create, true);
    KQXbLinkGameInfoServer host(7, &BuildAnswer, &settings);
    KQNetwork* networks[] = {&server, &client, &finder, &host};
    KQConnection* connections[4];
    for (int i = 0; i < 4; ++i) connections[i] = new KQConnection(networks[i], new FuzzPort, kUnknownNetworkID);
    const std::int8_t sources[] = {kDiagnosticNetworkID, 1, kServerNetworkID, kUnknownNetworkID};
    KQAddress sender = Own(kQDPUnreliable, 9);
    sender.SetWithTypeAndLogicalPort(KQAddress(kQDPRaw, kAnyLogicalPort, plat::Ipv4Endpoint{{{127, 0, 0, 2}}, 1000}),
                                     kQDPUnreliable, 9);

    tavrin::fuzz::ByteReader in(data, size);
    while (in.More()) {
        // A selector byte (network, source kind), a length byte, then the message's bytes.
        const std::uint8_t selector = in.Byte();
        std::size_t length = in.Byte();
        std::uint8_t bytes[256] = {};
        for (std::size_t i = 0; i < length; ++i) bytes[i] = in.Byte();
        const int target = selector & 3;
        const std::int8_t source = sources[(selector >> 2) & 3];
        KQCommBuffer buffer;
        buffer.Set(bytes, static_cast<std::uint16_t>(length), true);
        KQRawMessage raw;
        if (source == kUnknownNetworkID) {
            raw.Set(sender, buffer);
        } else {
            raw.Set(source, buffer);
        }
        if (KQMessage* message = raw.Decode(networks[target]->Registry())) {
            message->Process(connections[target]);
            delete message;
        }
        // What a bundle queued, then each network's passes.
        networks[target]->ProcessConnection(&connections[target]);
        for (KQNetwork* network : networks) {
            network->ProcessIncoming();
            network->ProcessOutgoing();
        }
        const std::int8_t id = client.MachineNetworkID();
        if (server.NumClients() > kMaxServerClients || finder.GetGames().GetCount() > KQXbLinkGameInfoClient::kMaxGames ||
            (id != kUnknownNetworkID && (id < 1 || id > static_cast<int>(kMaxServerClients))))
            std::abort();
    }
    for (KQConnection* connection : connections) delete connection;
    finder.Shutdown();
    host.Shutdown();
    return 0;
}
