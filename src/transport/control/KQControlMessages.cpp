/*
 * Carries out the control messages that arrive on a connection and encodes the metrics report. A
 * Process() here first turns the connection into its owning end point, then checks the decoded
 * fields, and only then makes one call on that end point; a failed check leaves the end point as
 * it was. The diagnostics tool's requests act on a KQServer, the settings messages on a KQClient.
 * Decoded fields are as they came from the wire, so their ranges are tested here and not left to
 * the sending constructors. The metrics report walks its own list, and its encoder and decoder
 * must keep the same field order.
 */
#include "transport/control/KQControlMessages.h"

#include <climits>
#include <cstdio>

#include "core/debug/KQDebugger.h"
#include "transport/endpoints/KQClient.h"
#include "transport/endpoints/KQServer.h"
#include "transport/network/KQConnection.h"

// The line goes out before the assertion, which fails on every call, so the message is named even
// where a failed assertion stops the program.
void KQLogUnhandledMessage(const KQMessage& message) {
    KQChannelLine(1, "Process(): No subclass defined to process ", message);
    KQASSERT_TEXT(false, "false");
}

namespace {

// The connection's owner as the end point the message acts on; none (and the assertion)
// for a missing connection or another kind of owner.
template <typename Owner>
Owner* OwnerOf(KQConnection* connection) {
    // Quiet for a null connection: this return comes before the assertion. A null owner, one of
    // another type and one not yet initialized all reach KQVERIFY_TEXT below and give null too, so
    // a caller has one test to make.
    if (!connection) return nullptr;
    auto* owner = dynamic_cast<Owner*>(connection->Network());
    if (!KQVERIFY_TEXT(owner && owner->IsInitialized(), "gameNetwork")) return nullptr;
    return owner;
}

// A lag from the wire, within what a connection stores.
std::int32_t BoundedLag(std::uint32_t lag) {
    // The comparison is made unsigned, before the cast: 4000000000 cast first would become
    // -294967296 and pass as a small lag. Here it gives kMaxLag.
    return lag > static_cast<std::uint32_t>(KQConnection::kMaxLag) ? KQConnection::kMaxLag : static_cast<std::int32_t>(lag);
}

// A field of a request outside what it may hold: the request is dropped with a line.
bool FieldHolds(bool holds, const char* what, const char* field, long value) {
    // Reports and hands the result back, so that checks can be chained with && and ||; the caller
    // must do the return itself.
    if (!holds) KQChannelLine(1, what, ": ignored, ", field, " ", value, " is out of range");
    return holds;
}

// A throttle that lets nothing through would stop the game: an enabled one needs a rate.
bool ThrottleHolds(bool enabled, std::uint16_t rate, const char* what) {
    // (true, 0) fails, (true, 1) holds, and a disabled throttle holds with whatever rate came
    // along.
    return FieldHolds(!enabled || rate > 0, what, "throttle rate", rate);
}

// A client id from the wire that names no client of the server: dropped with a line.
bool NamesClient(const KQServer& server, std::int8_t clientID, const char* what) {
    if (server.IsClient(clientID)) return true;
    KQChannelLine(1, what, ": ignored for non-client ID ", static_cast<int>(clientID));
    return false;
}

}  // namespace

// ---- the diagnostics tool's requests

void RequestMetricsMessage::Process(KQConnection* connection) {
    if (KQServer* server = OwnerOf<KQServer>(connection)) server->ReportMetrics();
}

void SetLagMessage::Process(KQConnection* connection) {
    KQServer* server = OwnerOf<KQServer>(connection);
    // The order matters: the server is tested before it is dereferenced, and the range before the
    // cast below, which therefore cannot overflow. A lag of exactly kMaxLag passes.
    if (!server || !NamesClient(*server, mNetworkID, kName) ||
        !FieldHolds(mLag <= static_cast<std::uint32_t>(KQConnection::kMaxLag), kName, "lag", static_cast<long>(mLag)))
        return;
    server->SetClientLag(mNetworkID, static_cast<std::int32_t>(mLag));
}

// Tests only what is to be switched on: switching a feature off passes even where the server lacks
// it. The 1 in the logged line is the refused flag, as only a true flag can fail. The qualified
// KQGameNetwork:: call asks the base class's version and passes by any override in KQServer.
void SetServerCapabilitiesMessage::Process(KQConnection* connection) {
    KQServer* server = OwnerOf<KQServer>(connection);
    if (!server) return;
    // What the settings cannot offer is refused, not half-done.
    if (!FieldHolds(!mMulticastEnabled || server->CanMulticast(), kName, "multicast", 1) ||
        !FieldHolds(!mUnreliableEnabled || server->KQGameNetwork::SupportsUnreliableData(), kName, "unreliable data", 1) ||
        !ThrottleHolds(mThrottleEnabled, mThrottleRate, kName))
        return;
    // A rate of 0 can arrive here only with the throttle disabled.
    server->SetServerCapabilities(mMulticastEnabled, mUnreliableEnabled, mThrottleEnabled, mThrottleRate);
}

void SetUnreliableFailureOddsMessage::Process(KQConnection* connection) {
    KQServer* server = OwnerOf<KQServer>(connection);
    // The sending constructor's reset to 0 does not apply to a decoded message, so a value above
    // kMaxFailureOdds is caught here, and dropped rather than stored as 0.
    if (server && FieldHolds(mFailureOdds <= kMaxFailureOdds, kName, "failure odds", mFailureOdds))
        server->SetUnreliableFailureOdds(mFailureOdds);
}

void DisconnectClientMessage::Process(KQConnection* connection) {
    KQServer* server = OwnerOf<KQServer>(connection);
    if (!server || !NamesClient(*server, mClientID, kName)) return;
    KQChannelLine(1, "DisconnectClientMessage: Forced disconnect of ", static_cast<int>(mClientID));
    server->DisconnectClient(mClientID);
}

void SetClientDataThrottleMessage::Process(KQConnection* connection) {
    KQServer* server = OwnerOf<KQServer>(connection);
    // For a known client, (false, 0) reaches UnthrottleClient, while (true, 0) is dropped and
    // leaves the client's present throttle alone.
    if (!server || !NamesClient(*server, mClientID, kName) || !ThrottleHolds(mThrottleEnabled, mThrottleRate, kName))
        return;
    if (mThrottleEnabled) {
        server->ThrottleClient(mClientID, mThrottleRate);
    } else {
        server->UnthrottleClient(mClientID);
    }
}

// ---- the server's reports

ReportMetricsMessage::ReportMetricsMessage(const KQArray<KQConnectionData>& connectionData)
    : mConnectionData(connectionData) {}

bool ReportMetricsMessage::EncodeFields(KQCommBuffer* buffer) const {
    const std::uint32_t count = mConnectionData.Size();
    // Checked in 32 bits before the count is narrowed to 16: 65536 entries would otherwise go out
    // as 0. The largest list that passes has 65534, as 65535 itself is refused.
    if (!KQVERIFY_TEXT(count < USHRT_MAX, "mConnectionData.size() < USHRT_MAX")) return false;
    if (!buffer->Encode(static_cast<std::uint16_t>(count))) return false;
    for (const KQConnectionData& entry : mConnectionData) {
        // DecodeFields reads this same order, so a field added, dropped or moved here must change
        // there too. A failure returns at once, and nothing here takes back what was encoded
        // before it.
        if (!buffer->Encode(entry.networkID) || !buffer->Encode(entry.description) || !entry.metrics.Encode(buffer) ||
            !buffer->Encode(entry.lag) || !buffer->Encode(entry.throttled) || !buffer->Encode(entry.throttleRate))
            return false;
    }
    return true;
}

bool ReportMetricsMessage::DecodeFields(KQCommBuffer* buffer) {
    std::uint16_t count = 0;
    if (!buffer->Decode(&count)) return false;
    // Each entry takes more than one byte: a count beyond what is left fails before any
    // record is made.
    for (std::uint16_t i = 0; i < count; ++i) {
        // A fresh record for each round, added only when all its fields were read: a message cut
        // short in its third record returns false with the first two already added.
        KQConnectionData entry;
        if (buffer->DecodeComplete() || !buffer->Decode(&entry.networkID) || !buffer->Decode(&entry.description) ||
            !entry.metrics.Decode(buffer) || !buffer->Decode(&entry.lag) || !buffer->Decode(&entry.throttled) ||
            !buffer->Decode(&entry.throttleRate))
            return false;
        mConnectionData.Add(entry);
    }
    // A count of 0 comes straight here: a report without connections is valid.
    return true;
}

ReportServerCapabilitiesMessage::ReportServerCapabilitiesMessage(bool multicastCapable, bool multicastEnabled,
                                                                 bool unreliableCapable, bool unreliableEnabled,
                                                                 bool throttling, std::uint16_t throttleRate)
    : mMulticastCapable(multicastCapable), mMulticastEnabled(multicastEnabled), mUnreliableCapable(unreliableCapable),
      mUnreliableEnabled(unreliableEnabled), mThrottling(throttling), mThrottleRate(throttleRate) {
    // Enabled implies capable: capable but not enabled is fine, the reverse trips the assertion.
    // The fields are already set by now, so the check changes nothing in the message.
    KQASSERT_TEXT(!multicastEnabled || multicastCapable, "multicastCapable");
    KQASSERT_TEXT(!unreliableEnabled || unreliableCapable, "unreliableTransmissionCapable");
}

// Odds above the maximum mean no simulated loss, not the highest: kMaxFailureOdds is kept, one
// more becomes 0.
SetUnreliableFailureOddsMessage::SetUnreliableFailureOddsMessage(std::uint8_t failureOdds)
    : mFailureOdds(failureOdds > kMaxFailureOdds ? 0 : failureOdds) {}

ReportUnreliableFailureOddsMessage::ReportUnreliableFailureOddsMessage(std::uint8_t failureOdds)
    : mFailureOdds(failureOdds > kMaxFailureOdds ? 0 : failureOdds) {}

// ---- between the server and its clients

void SetUnreliableLagMessage::Process(KQConnection* connection) {
    // Too large a lag is cut to kMaxLag, where SetLagMessage would be refused, so the client still
    // gets a lag.
    if (KQClient* client = OwnerOf<KQClient>(connection)) client->SetUnreliableLag(BoundedLag(mLag));
}

void SetDataThrottleMessage::Process(KQConnection* connection) {
    KQClient* client = OwnerOf<KQClient>(connection);
    // A dropped message leaves the client's throttle as it was; it does not clear it.
    if (!client || !ThrottleHolds(mThrottleEnabled, mThrottleRate, kName)) return;
    if (mThrottleEnabled) {
        client->SetDataThrottle(mThrottleRate);
    } else {
        client->ClearDataThrottle();
    }
}

// Makes the same checks as OwnerOf, but against the KQGameNetwork base, so it is not tied to the
// server class.
void RegisterUnreliablePortMessage::Process(KQConnection* connection) {
    if (!connection) return;
    auto* network = dynamic_cast<KQGameNetwork*>(connection->Network());
    if (!KQVERIFY_TEXT(network && network->IsInitialized(), "gameNetwork")) return;
    if (!network->SupportsUnreliableData()) return;
    // The creator builds this message only from an address; the server checks the id and
    // that the address is on its client's machine.
    if (!SourceAddress()) return;
    network->AssociateUnreliablePort(mNetworkID, *SourceAddress());
}

void RegisterUnreliablePortMessage::DescribeFields(KQString* description) const {
    char text[80];
    // The fixed text takes 51 characters and the id at most 4 (-128), so 56 of the 80 bytes are
    // used with the terminator.
    std::snprintf(text, sizeof text, "RegisterUnreliablePortMessage object: Network ID - %d", static_cast<int>(mNetworkID));
    description->Set(text);
}

void RegisterNetworkSettingsMessage::Process(KQConnection* connection) {
    KQClient* client = OwnerOf<KQClient>(connection);
    if (!client) return;
    if (client->MachineNetworkID() != kUnknownNetworkID) {
        // Configured once: a second one would open a second unreliable connection.
        KQChannelLine(1, "RegisterNetworkSettingsMessage: ignored, the client's ID is already ",
                      static_cast<int>(client->MachineNetworkID()));
        return;
    }
    // The range is half open: with room for 4 clients, the base id + 3 is the last one taken. The
    // cast keeps the sum in int, the type mClientID is promoted to.
    if (mClientID < kBaseClientNetworkID || mClientID >= kBaseClientNetworkID + static_cast<int>(kMaxServerClients)) {
        KQChannelLine(1, "RegisterNetworkSettingsMessage: ignored, no client ID ", static_cast<int>(mClientID));
        return;
    }
    client->SetNetworkSettings(mClientID, mServerAllowsUnreliable);
}

void RegisterNetworkSettingsMessage::DescribeFields(KQString* description) const {
    char text[112];
    // The longest case, -128 with FALSE, takes 101 characters and the terminator, within the 112
    // bytes.
    std::snprintf(text, sizeof text,
                  "RegisterNetworkSettingsMessage object: Client ID - %d Server Allows Unreliable Transmission - %s",
                  static_cast<int>(mClientID), mServerAllowsUnreliable ? "TRUE" : "FALSE");
    description->Set(text);
}
