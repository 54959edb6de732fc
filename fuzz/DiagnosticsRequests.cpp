// Arbitrary bytes as what a diagnostics tool sends on a server's diagnostics connection: each
// chunk arrives as one message on the tool's port and the server's passes read, build and
// process it with one client in its table. Nothing the tool sends may take the server past
// its table, a connection past its lag or loss odds, or the throttle to a rate of nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "TransportFuzzPort.h"
#include "transport/endpoints/KQServer.h"
#include "transport/network/KQConnection.h"

namespace {

using tavrin::fuzz::FuzzPort;
using tavrin::fuzz::FuzzSettings;

class FuzzServer final : public KQServer {
public:
    using KQServer::KQServer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    FuzzSettings settings;
    FuzzServer server(&settings, nullptr);
    server.AcceptConnections();
    server.ProcessIncoming();  // takes the one client
    server.ActivateDiagnosticsPort();
    if (!server.IsDiagnosticsEnabled() || !settings.LastHostPort()) std::abort();
    tavrin::fuzz::FuzzHostPort* toolHost = settings.LastHostPort();
    server.ProcessIncoming();  // takes the tool
    FuzzPort* tool = toolHost->Offered();
    if (!tool || !server.DiagnosticConnection()) std::abort();

    tavrin::fuzz::ByteReader in(data, size);
    while (in.More() && server.DiagnosticConnection()) {
        // A length byte, then the message's bytes.
        const std::size_t length = in.Byte();
        std::uint8_t bytes[256] = {};
        for (std::size_t i = 0; i < length; ++i) bytes[i] = in.Byte();
        tool->Arrive(bytes, static_cast<std::uint16_t>(length));
        server.ProcessIncoming();
        server.ProcessOutgoing();
        if (server.NumClients() > kMaxServerClients) std::abort();
        if (const KQConnection* shared = server.UnreliableConnection(); shared && shared->FailureOdds() > kMaxFailureOdds)
            std::abort();
        if (const KQServerClient* client = server.ClientData(1);
            client && client->mConnection && client->mConnection->Lag() > KQConnection::kMaxLag)
            std::abort();
        if (server.IsThrottlingIO() && server.ThrottleRate() == 0) std::abort();
    }
    return 0;
}
