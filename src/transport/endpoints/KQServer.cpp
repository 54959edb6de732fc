/*
 * Runs the accepting end of a game: a fixed table of client slots, each holding one reliable
 * connection, beside shared multicast, unreliable and voice connections. AcceptConnections opens
 * the listening port and the shared connections; after that ProcessIncoming takes in new clients,
 * reads the connections and ends the ones that dropped, and ProcessOutgoing flushes what the send
 * methods left. A network id and a slot index are converted with ClientNetworkID and ClientIndex,
 * so a slot's position is its client's identity. mNumClients must match the number of active
 * slots, because IsActive depends on it and most entry points test IsActive. TakeOver hands the
 * connections to another idle server, and a separate diagnostics port lets one local tool query
 * and adjust the running game.
 */
#include "transport/endpoints/KQServer.h"

#include <new>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "transport/control/KQControlMessages.h"
#include "transport/library/KQWendmark.h"
#include "transport/network/KQConnection.h"
#include "transport/network/WendmarkMessageBundle.h"
#include "transport/ports/KQCommPort.h"
#include "transport/ports/KQPort.h"
#include "transport/settings/KQNetworkInfo.h"

namespace {

// Used for a client's port unless the base class supplies an override size; the diagnostics port
// takes this size regardless of the override.
constexpr std::uint16_t kClientPortBufferSize = 4096;

// Takes the pointer by reference and nulls it, so a slot or shared member never keeps a dangling
// pointer and a second call deletes null, which does nothing.
void DeleteConnection(KQConnection*& connection) {
    delete connection;
    connection = nullptr;
}

// For accepted ports that no KQConnection has taken on: a full game, a failed allocation or a
// refused tool. Null is accepted.
void ClosePort(KQCommPort* port) {
    if (!port) return;
    port->Close();
    delete port;
}

}  // namespace

// ---- construction

KQServer::KQServer(KQNetworkInfo* info, void* userValue) : KQGameNetwork(info, userValue) {
    // Being ready is not yet listening: IsAcceptingConnections also needs mHostPort, which stays
    // unset until AcceptConnections creates it.
    mReadyForConnections = IsInitialized();
    mMulticastEnabled = CanMulticast();
    // True does not claim that the network can do it: IsUnreliableEnabled combines this flag with
    // SupportsUnreliableData at each query.
    mUnreliableEnabled = true;
    RegisterUnreliablePortMessage::Register(this);
    WendmarkMessageBundle::Register(this);
    RequestMetricsMessage::Register(this);
    SetLagMessage::Register(this);
    SetServerCapabilitiesMessage::Register(this);
    SetUnreliableFailureOddsMessage::Register(this);
    DisconnectClientMessage::Register(this);
    SetClientDataThrottleMessage::Register(this);
}

// The listening port goes first and the clients last. CloseAllClients calls no HandleDisconnection
// itself, so a derived class must do its per-client cleanup before destruction reaches this point.
KQServer::~KQServer() {
    delete mHostPort;
    mHostPort = nullptr;
    DeleteConnection(mMulticastConnection);
    DeleteConnection(mUnreliableConnection);
    DeleteConnection(mVoiceConnection);
    delete mDiagnosticHostPort;
    mDiagnosticHostPort = nullptr;
    DeleteConnection(mDiagnosticConnection);
    CloseAllClients();
}

// Closes each connection before ClearClient deletes it. The count is set to zero once at the end
// instead of being lowered per slot, and the disconnection hook is not called from here, unlike in
// EndClient and DisconnectClient.
void KQServer::CloseAllClients() {
    for (std::uint16_t index = 0; index < kMaxServerClients; ++index) {
        KQServerClient& slot = mServerClients[index];
        if (!slot.mActive) continue;
        if (slot.mConnection) slot.mConnection->Close();
        ClearClient(ClientNetworkID(index));
    }
    mNumClients = 0;
}

// ---- state

bool KQServer::IsActive() const {
    // Any one of three things keeps the server active: a listening port, a client, or the
    // diagnostics port. A server that has stopped accepting therefore turns inactive when its last
    // client leaves, unless diagnostics are on.
    return IsInitialized() && (IsAcceptingConnections() || NumClients() != 0 || mDiagnosticsEnabled);
}

bool KQServer::IsAcceptingConnections() const { return IsInitialized() && mReadyForConnections && mHostPort; }

std::uint16_t KQServer::NumClients() const {
#ifndef NDEBUG
    // Debug builds recount the table on each call, so code that changes mActive must bring
    // mNumClients back in step before anything asks for the count or calls IsActive.
    std::uint16_t count = 0;
    for (const KQServerClient& slot : mServerClients) count += slot.mActive ? 1 : 0;
    KQASSERT_TEXT(mNumClients == count, "mNumClients == count");
#endif
    return mNumClients;
}

bool KQServer::CanMulticast() const { return mNetworkInfo && mNetworkInfo->CanMulticast(); }
bool KQServer::SupportsSpecificVoiceChannel() const { return mNetworkInfo && mNetworkInfo->SupportsSpecificVoiceChannel(); }
bool KQServer::IsMulticastEnabled() const { return CanMulticast() && mMulticastEnabled; }
bool KQServer::IsUnreliableEnabled() const { return SupportsUnreliableData() && mUnreliableEnabled; }

// Stricter than an occupied slot: the connection must also have reached kConnected. A client that
// is still connecting or already dropped gives false, and so do ids below the first client id or
// beyond either limit on clients.
bool KQServer::IsClient(std::int8_t networkID) const {
    if (!IsActive() || networkID < kBaseClientNetworkID) return false;
    const std::int32_t index = ClientIndex(networkID);
    if (index >= MaxClients() || index >= kMaxServerClients) return false;
    const KQServerClient& slot = mServerClients[index];
    return slot.mActive && slot.mConnection && slot.mConnection->Status() == kConnected;
}

// Checks only the range, so the slot returned may be inactive with a null connection; callers that
// need a live client must ask IsClient first.
const KQServerClient* KQServer::ClientData(std::int8_t clientID) const {
    const std::int32_t index = ClientIndex(clientID);
    if (index < 0 || index >= kMaxServerClients) return nullptr;
    return &mServerClients[index];
}

// Shares the range check of the const lookup. The cast is sound because this method is not const,
// so the slot belongs to an object that may be modified.
KQServerClient* KQServer::Slot(std::int8_t clientID) { return const_cast<KQServerClient*>(ClientData(clientID)); }

void KQServer::DescribeClient(std::int8_t clientID, KQString* text) const {
    if (!KQVERIFY_TEXT(text, "text")) return;
    if (!IsClient(clientID)) {
        text->Set("Non-Client ID");
        return;
    }
    mServerClients[ClientIndex(clientID)].mConnection->Describe(text);
}

// ---- accepting

KQConnection* KQServer::CreateConnection(const KQAddress& address, std::int8_t networkID) {
    KQConnection* connection = OverideBufferSize()
                                   ? new (std::nothrow) KQConnection(this, address, OverrideBufferSizeValue(), networkID)
                                   : new (std::nothrow) KQConnection(this, address, networkID);
    // A connection that was built but cannot be used is dropped here, so callers get either a
    // working connection or null and need no further test.
    if (connection && (!connection->IsInitialized() || !connection->HasCommPort())) DeleteConnection(connection);
    return connection;
}

// The address source is passed as a member pointer so that the three shared connections can use
// one routine. One that is already open is kept and counts as success, which lets
// AcceptConnections run again after StopAcceptingConnections without replacing them.
bool KQServer::OpenSharedConnection(KQConnection** connection, bool (KQNetworkInfo::*address)(KQAddress*) const,
                                    std::int8_t networkID) {
    if (*connection) return true;
    KQAddress at;
    if ((mNetworkInfo->*address)(&at)) *connection = CreateConnection(at, networkID);
    return *connection != nullptr;
}

// Does nothing when already listening. Failure to open the port or a shared connection is only
// logged, so the caller learns the result for new clients from IsAcceptingConnections. The shared
// connections are attempted even when the listening port failed.
void KQServer::AcceptConnections() {
    if (IsAcceptingConnections() || !IsReadyForConnections() || !mNetworkInfo) return;
    KQAddress hostAddress;
    if (mNetworkInfo->GetHostOrderedReliableAddress(&hostAddress)) mHostPort = mNetworkInfo->CreateHostPort(hostAddress);
    // A port object that could not start listening is discarded, since IsAcceptingConnections
    // takes a non-null mHostPort as proof of listening.
    if (mHostPort && !mHostPort->IsInitialized()) {
        delete mHostPort;
        mHostPort = nullptr;
    }
    if (!mHostPort) KQChannelLine(1, "KQServer::AcceptConnections: Unable to listen for connections at ", hostAddress);
    if (CanMulticast() &&
        !OpenSharedConnection(&mMulticastConnection, &KQNetworkInfo::GetMulticastAddress, kOutputOnlyNetworkID))
        KQChannelText(0, "KQServer: Unable to create dedicated multicast channel\n");
    if (KQGameNetwork::SupportsUnreliableData() &&
        !OpenSharedConnection(&mUnreliableConnection, &KQNetworkInfo::GetHostUnreliableAddress, kUnknownNetworkID))
        KQChannelText(0, "KQServer: Unable to create unreliable channel\n");
    if (SupportsSpecificVoiceChannel() &&
        !OpenSharedConnection(&mVoiceConnection, &KQNetworkInfo::GetHostVoiceAddress, kUnknownNetworkID))
        KQChannelText(0, "KQServer: Unable to create dedicated voice channel\n");
}

// Existing clients and the shared connections stay open. mReadyForConnections is left as it is,
// whereas Shutdown clears it.
void KQServer::StopAcceptingConnections() {
    if (!KQVERIFY_TEXT(IsActive(), "IsActive()")) return;
    delete mHostPort;
    mHostPort = nullptr;
}

void KQServer::ConnectClient() {
    KQCommPort* port = nullptr;
    const std::uint16_t bufferSize = OverideBufferSize() ? OverrideBufferSizeValue() : kClientPortBufferSize;
    if (!mHostPort->ConnectClient(&port, bufferSize) || !port) return;
    // The smaller of the configured limit and the table size bounds the search, so a larger
    // MaxClients cannot index past the slots.
    const std::uint16_t usable = MaxClients() < kMaxServerClients ? MaxClients() : kMaxServerClients;
    std::uint16_t index = 0;
    while (index < usable && mServerClients[index].mActive) ++index;
    // The search stops at the lowest free slot, so ids are reused: with slots 0 and 2 occupied the
    // next client gets slot 1 and the id its former occupant had. Reaching the bound means that no
    // slot is free, and the port is closed because no connection will own it.
    if (index >= usable) {
        KQChannelText(1, "KQServer::ConnectClient: Game Full, discarding connecting user\n");
        ClosePort(port);
        return;
    }
    const std::int8_t clientID = ClientNetworkID(index);
    auto* connection = new (std::nothrow) KQConnection(this, port, clientID);
    if (!connection) {
        WendmarkLocatedLine(__FILE__, __LINE__, "KQServer::ConnectClient: Memory allocation failure\n");
        ClosePort(port);
        return;
    }
    if (!connection->IsInitialized()) {
        WendmarkLocatedLine(__FILE__, __LINE__, "KQServer::ConnectClient: KQConnection creation failed\n");
        delete connection;
        return;
    }
    KQServerClient& slot = mServerClients[index];
    slot.mConnection = connection;
    // The unreliable address is unknown until the client registers it through
    // AssociateUnreliablePort; until then SendUnreliable uses the reliable connection.
    slot.mUnreliableAddress.Reset();
    slot.mUnreliableRegistered = false;
    slot.mActive = true;
    // ApplyBudgetsToAll reached only the connections that existed when the throttle was set, so a
    // later client needs its budget here.
    if (IsThrottlingIO()) ApplyDataBudgets(connection);
    // The client cannot send reliably until it has its id, so the settings are sent before
    // HandleConnection gets a chance to send anything of its own.
    RegisterNetworkSettingsMessage settings(clientID, SupportsUnreliableData());
    connection->Send(&settings);
    // The slot is filled and the count raised before the hook runs, so a hook that calls IsActive,
    // NumClients or ClientData sees a consistent table.
    ++mNumClients;
    HandleConnection(clientID);
}

// ---- the passes

void KQServer::ProcessIncoming() {
    KQGameNetwork::ProcessIncoming();
    if (!IsActive()) return;
    // New clients are taken in before the table is walked, so one accepted now is also processed
    // in this same pass.
    if (IsAcceptingConnections()) {
        mHostPort->CheckForClient();
        // A port that cannot be made leaves its client pending: a bounded number of tries.
        for (std::uint16_t tries = 0; tries <= kMaxServerClients && mHostPort && mHostPort->ClientPending(); ++tries)
            ConnectClient();
    }
    // The starting slot is copied because hooks run during the loop and Shutdown or TakeOver may
    // reset mNextClientIndex. Activity is tested at each step for the same reason.
    const std::uint16_t start = mNextClientIndex;
    std::uint16_t lastSeen = start;
    for (std::uint16_t step = 0; step < kMaxServerClients && IsActive(); ++step) {
        const std::uint16_t index = static_cast<std::uint16_t>((start + step) % kMaxServerClients);
        KQServerClient& slot = mServerClients[index];
        if (!slot.mActive) continue;
        if (!KQVERIFY_TEXT(slot.mConnection, "mServerClients[index].mConnection != NULL")) continue;
        ProcessConnection(&slot.mConnection);
        // A Process may have ended the client already.
        if (slot.mActive && slot.mConnection) {
            const std::int32_t status = slot.mConnection->Status();
            if (status == kConnectionReset || status == kDisconnected) EndClient(index);
        }
        // Moves the starting point so that the same client is not served first each time. With
        // slots 0, 1 and 2 active and a start of 0, the last other active slot is 2; the next pass
        // runs 2, 0, 1 and leaves 1, and the one after runs 1, 2, 0 and leaves 0. A lone client
        // keeps its place. The table is read again because EndClient may just have cleared the
        // slot.
        if (index != start && mServerClients[index].mActive) lastSeen = index;
    }
    // The loop may have ended the last client or run a hook that shut the server down; the stored
    // index must not then be overwritten.
    if (!IsActive()) return;
    mNextClientIndex = lastSeen;
    if (SupportsUnreliableData() && mUnreliableConnection) ProcessConnection(&mUnreliableConnection);
    if (SupportsSpecificVoiceChannel() && mVoiceConnection) ProcessConnection(&mVoiceConnection);
    UpdateDiagnostics();
}

// Flushes in the order set by the preceding incoming pass. Only a reset ends a client here; a
// plain disconnection is left to ProcessIncoming, which reads the connection before it judges the
// status. The base pass runs even when the server is inactive.
void KQServer::ProcessOutgoing() {
    if (IsActive()) {
        for (std::uint16_t step = 0; step < kMaxServerClients; ++step) {
            const std::uint16_t index = static_cast<std::uint16_t>((mNextClientIndex + step) % kMaxServerClients);
            KQServerClient& slot = mServerClients[index];
            if (!slot.mActive || !slot.mConnection) continue;
            slot.mConnection->Flush();
            if (slot.mConnection->Status() == kConnectionReset) EndClient(index);
        }
        if (CanMulticast() && mMulticastConnection) mMulticastConnection->Flush();
        if (SupportsUnreliableData() && mUnreliableConnection) mUnreliableConnection->Flush();
        if (SupportsSpecificVoiceChannel() && mVoiceConnection) mVoiceConnection->Flush();
    }
    KQGameNetwork::ProcessOutgoing();
}

// The hook runs while the slot is still filled, so it can look up the client's data. The second
// look at mActive prevents a double decrement: with one client, lowering the unsigned count twice
// would wrap it to 65535.
void KQServer::EndClient(std::uint16_t index) {
    const std::int8_t clientID = ClientNetworkID(index);
    HandleDisconnection(clientID);
    if (!mServerClients[index].mActive) return;  // the hook disconnected it itself
    --mNumClients;
    ClearClient(clientID);
}

// ---- clients

void KQServer::ClearClient(std::int8_t clientID) {
    KQServerClient* slot = Slot(clientID);
    if (!slot) return;
    slot->mActive = false;
    DeleteConnection(slot->mConnection);
    slot->mUnreliableAddress.Reset();
    slot->mUnreliableRegistered = false;
    slot->mThrottled = false;
    slot->mThrottleRate = 0;
}

// Ends a connected client on the server's initiative: the connection is closed first, then the
// hook is told, then the slot is cleared. As in EndClient, the slot is tested again after the hook
// so that the count drops once.
void KQServer::DisconnectClient(std::int8_t clientID) {
    if (!KQVERIFY_TEXT(IsActive(), "IsActive()") || !IsClient(clientID)) return;
    KQServerClient& slot = mServerClients[ClientIndex(clientID)];
    slot.mConnection->Close();
    HandleDisconnection(clientID);
    if (!slot.mActive) return;
    --mNumClients;
    ClearClient(clientID);
}

void KQServer::CloseClientInput(std::int8_t clientID) {
    if (!IsClient(clientID)) return;
    mServerClients[ClientIndex(clientID)].mConnection->SetOutputOnly();
}

// Records where a client's datagrams go. The address must suit the network type and lie on the
// same machine as the client's reliable peer, otherwise one client could direct the server's
// traffic to another host. Clients repeat their registration at intervals, so a later call simply
// replaces the address.
void KQServer::AssociateUnreliablePort(std::int8_t networkID, const KQAddress& address) {
    if (!KQVERIFY_TEXT(IsActive() && SupportsUnreliableData(), "IsActive() && SupportsUnreliableData()")) return;
    if (!mNetworkInfo || !address.IsValidForNetwork(mNetworkInfo->Type()) || !IsClient(networkID)) return;
    KQServerClient& slot = mServerClients[ClientIndex(networkID)];
    KQAddress peer;
    if (!slot.mConnection->PeerAddress(&peer)) return;
    if (!KQAddress::AddressesAreFromSameMachine(peer, address)) {
        KQChannelLine(1, "KQSERVER: Attempt to associate ", address, " as the unreliable port for ID ",
                      static_cast<int>(networkID), " address ", peer);
        return;
    }
    slot.mUnreliableAddress = address;
    slot.mUnreliableRegistered = true;
}

// ---- sending

bool KQServer::SendReliable(KQMessage* message, std::int8_t destination) {
    if (!message) return false;
    // Destination 0 is reported as success with nothing sent, so a set that contains it does not
    // stop a send to many; any other id that is not a connected client is a failure.
    // SendUnreliable and SendVoice follow the same rule.
    if (!IsClient(destination)) return destination == 0;
    return mServerClients[ClientIndex(destination)].mConnection->Send(message);
}

bool KQServer::SendUnreliable(KQMessage* message, std::int8_t destination) {
    if (!message) return false;
    if (!IsClient(destination)) return destination == 0;
    KQServerClient& slot = mServerClients[ClientIndex(destination)];
    // All three conditions are needed for a datagram; when one is missing the message still goes
    // out, over the client's reliable connection.
    if (IsUnreliableEnabled() && mUnreliableConnection && slot.mUnreliableRegistered) {
        KQASSERT_TEXT(mUnreliableConnection->IsActive(), "mUnreliableConnection->IsActive()");
        return mUnreliableConnection->Send(slot.mUnreliableAddress, message);
    }
    return slot.mConnection->Send(message);
}

// Datagrams of many clients arrive on one shared connection, so the sender has to be found from
// its source address. Unreliable traffic is matched with the registered address, voice with the
// voice address derived from the reliable peer. An unmatched source, or a connection other than
// those two, gives kUnknownNetworkID.
std::int8_t KQServer::NetworkIDOfSource(const KQConnection& connection, const KQAddress& source) const {
    const bool unreliable = &connection == mUnreliableConnection;
    if ((!unreliable && &connection != mVoiceConnection) || !mNetworkInfo) return kUnknownNetworkID;
    for (std::uint16_t index = 0; index < kMaxServerClients; ++index) {
        const KQServerClient& slot = mServerClients[index];
        if (!slot.mActive || !slot.mConnection) continue;
        if (unreliable) {
            if (slot.mUnreliableRegistered && slot.mUnreliableAddress == source) return ClientNetworkID(index);
            continue;
        }
        KQAddress peer;
        KQAddress voice;
        if (slot.mConnection->PeerAddress(&peer) && mNetworkInfo->GetServerVoiceAddress(peer, &voice) && voice == source)
            return ClientNetworkID(index);
    }
    return kUnknownNetworkID;
}

bool KQServer::SendVoice(KQMessage* message, std::int8_t destination) {
    if (!message) return false;
    if (!IsClient(destination)) return destination == 0;
    // Without a voice channel, voice follows the unreliable path and its fallback. With one, a
    // failure to open it is final: the message is not rerouted. Passing this test also proves that
    // mNetworkInfo is not null for the lookup below.
    if (!SupportsSpecificVoiceChannel()) return SendUnreliable(message, destination);
    if (!mVoiceConnection) return false;
    KQAddress peer;
    KQAddress voice;
    if (!mServerClients[ClientIndex(destination)].mConnection->PeerAddress(&peer) ||
        !mNetworkInfo->GetServerVoiceAddress(peer, &voice))
        return false;
    return mVoiceConnection->Send(voice, message);
}

namespace {

// The single-destination send for each id in ascending order, up to the first failure.
template <typename Send>
bool SendToEach(const KQDestinationSet& destinations, Send&& send) {
    for (auto it = destinations.Begin(); it != destinations.End(); ++it) {
        // Sends made before the failure are not undone: if id 2 fails in the set 1, 2, 3, client 1
        // has been sent the message and client 3 has not.
        if (!send(*it)) return false;
    }
    return true;
}

}  // namespace

bool KQServer::SendVoiceToAll(KQMessage* message, const KQDestinationSet& destinations) {
    if (!IsActive() || !message) return false;
    return SendToEach(destinations, [&](std::int8_t id) { return SendVoice(message, id); });
}

bool KQServer::SendUnreliableToAll(KQMessage* message, const KQDestinationSet& destinations) {
    if (!IsActive() || !message) return false;
    if (IsMulticastEnabled()) return SendMulticast(message, destinations);
    return SendToEach(destinations, [&](std::int8_t id) { return SendUnreliable(message, id); });
}

bool KQServer::SendMulticast(KQMessage* message, const KQDestinationSet& destinations) {
    if (!IsActive() || !message) return false;
    // Multicast may be enabled while its connection failed to open, so this falls back to single
    // sends. Past this point mNetworkInfo is known to be non-null, because CanMulticast tests it.
    if (!IsMulticastEnabled() || !mMulticastConnection || !mMulticastConnection->IsActive())
        return SendToEach(destinations, [&](std::int8_t id) { return SendUnreliable(message, id); });
    KQArray<KQAddress> peers(1);
    bool failed = false;
    for (auto it = destinations.Begin(); it != destinations.End(); ++it) {
        const std::int8_t id = *it;
        KQAddress peer;
        if (!IsClient(id)) {
            // Id 0 is skipped, but any other id without a connected client spoils the whole send:
            // for 0, 2 and 5 with only client 2 connected, nothing goes out.
            failed = failed || id != 0;
        } else if (mServerClients[ClientIndex(id)].mConnection->PeerAddress(&peer)) {
            peers.Add(peer);
        } else {
            failed = true;
        }
    }
    // The settings form one multicast address of the list's first entry.
    KQAddress group;
    // A set that yields no peer returns false here, whereas SendToEach returns true for an empty
    // set.
    if (failed || peers.Size() == 0 || !mNetworkInfo->GetMulticastPeerAddress(peers[0], &group)) return false;
    return mMulticastConnection->Send(group, message);
}

// ---- the diagnostics tool's orders

void KQServer::SetClientLag(std::int8_t clientID, std::int32_t lag) {
    if (!IsClient(clientID)) return;
    KQServerClient& slot = mServerClients[ClientIndex(clientID)];
    slot.mConnection->SetLag(lag);
    // The client is told to delay its unreliable side by half the value, in whole units: a lag of
    // 75 sets 75 on the server's connection and sends 37. Without a registered unreliable port
    // there is nothing to tell it.
    if (slot.mUnreliableRegistered)
        SendReliableAndDelete(new (std::nothrow) SetUnreliableLagMessage(static_cast<std::uint32_t>(lag / 2)), clientID);
}

// The client does the throttling when it gets the message; no budget is applied to the server's
// own connection. The slot keeps the values so that ReportMetrics can show them.
void KQServer::ThrottleClient(std::int8_t clientID, std::uint16_t rate) {
    if (!IsClient(clientID)) return;
    KQServerClient& slot = mServerClients[ClientIndex(clientID)];
    slot.mThrottled = true;
    slot.mThrottleRate = rate;
    SendReliableAndDelete(new (std::nothrow) SetDataThrottleMessage(true, rate), clientID);
}

void KQServer::UnthrottleClient(std::int8_t clientID) {
    if (!IsClient(clientID)) return;
    KQServerClient& slot = mServerClients[ClientIndex(clientID)];
    slot.mThrottled = false;
    slot.mThrottleRate = 0;
    SendReliableAndDelete(new (std::nothrow) SetDataThrottleMessage(false, 0), clientID);
}

void KQServer::SetUnreliableFailureOdds(std::uint8_t odds) {
    if (!KQVERIFY_TEXT(SupportsUnreliableData(), "SupportsUnreliableData()")) return;
    if (mUnreliableConnection) mUnreliableConnection->SetFailureOdds(odds);
}

void KQServer::SetServerCapabilities(bool multicastEnabled, bool unreliableEnabled, bool throttle, std::uint16_t rate) {
    KQASSERT_TEXT(!multicastEnabled || CanMulticast(), "CanMulticast()");
    KQASSERT_TEXT(!unreliableEnabled || SupportsUnreliableData(), "SupportsUnreliableData()");
    // Both flags are stored as given, even for a feature the network lacks, because the
    // IsMulticastEnabled and IsUnreliableEnabled queries test support again.
    mMulticastEnabled = multicastEnabled;
    mUnreliableEnabled = unreliableEnabled;
    if (throttle) {
        SetDataThrottle(rate);
    } else if (IsThrottlingIO()) {
        ClearDataThrottle();
    }
}

void KQServer::ApplyBudgetsToAll() {
    for (KQConnection* shared : {mMulticastConnection, mUnreliableConnection, mVoiceConnection}) ApplyDataBudgets(shared);
    for (KQServerClient& slot : mServerClients)
        if (slot.mActive) ApplyDataBudgets(slot.mConnection);
}

void KQServer::SetDataThrottle(std::uint16_t rate) {
    // The base class must take the new rate first, since ApplyBudgetsToAll then spreads the
    // current settings over the open connections. ClearDataThrottle keeps the same order.
    KQGameNetwork::SetDataThrottle(rate);
    ApplyBudgetsToAll();
}

void KQServer::ClearDataThrottle() {
    KQGameNetwork::ClearDataThrottle();
    ApplyBudgetsToAll();
}

// ---- shutting down and handing over

void KQServer::Shutdown() {
    if (!KQVERIFY_TEXT(IsInitialized(), "IsInitialized()")) return;
    delete mHostPort;
    mHostPort = nullptr;
    // Clearing this along with the port, the clients and diagnostics leaves none of the conditions
    // that IsActive looks for.
    mReadyForConnections = false;
    DeleteConnection(mMulticastConnection);
    DeleteConnection(mUnreliableConnection);
    DeleteConnection(mVoiceConnection);
    CloseAllClients();
    mNextClientIndex = 0;
    mMulticastEnabled = CanMulticast();
    mUnreliableEnabled = SupportsUnreliableData();
    // DeactivateDiagnosticsPort verifies that diagnostics are on, so it is called only when they
    // are.
    if (mDiagnosticsEnabled) DeactivateDiagnosticsPort();
}

// Moves the live game into another initialised but inactive server and returns the network to use
// from now on. A null, a different kind of network or an active server leaves this one in charge
// and returns it. On success this object stays alive but empty, and the caller still owns it.
KQGameNetwork* KQServer::TakeOver(KQGameNetwork* otherNetwork) {
    if (otherNetwork == this) return this;
    auto* other = dynamic_cast<KQServer*>(otherNetwork);
    if (!KQVERIFY_TEXT(other && other->IsInitialized() && !other->IsActive(),
                       "otherServer && otherServer->IsInitialized() && !otherServer->IsActive()"))
        return this;
    HandleSwitchFromBegin();
    other->HandleSwitchToBegin();
    TakeOverState(other);

    // An inactive target can still hold a port or shared connections from earlier use, so each is
    // deleted before its pointer is overwritten.
    delete other->mHostPort;
    other->mHostPort = mHostPort;
    other->mReadyForConnections = mReadyForConnections;
    mHostPort = nullptr;
    mReadyForConnections = false;

    KQConnection** mine[] = {&mMulticastConnection, &mUnreliableConnection, &mVoiceConnection};
    KQConnection** theirs[] = {&other->mMulticastConnection, &other->mUnreliableConnection, &other->mVoiceConnection};
    for (int i = 0; i < 3; ++i) {
        delete *theirs[i];
        *theirs[i] = *mine[i];
        *mine[i] = nullptr;
        if (*theirs[i]) {
            (*theirs[i])->SetOwner(other);
            if (other->IsThrottlingIO()) other->ApplyDataBudgets(*theirs[i]);
        }
    }
    other->mMulticastEnabled = mMulticastEnabled;
    other->mUnreliableEnabled = mUnreliableEnabled;
    mMulticastEnabled = CanMulticast();
    mUnreliableEnabled = SupportsUnreliableData();

    other->mDiagnosticsEnabled = mDiagnosticsEnabled;
    other->mDiagnosticAddress = mDiagnosticAddress;
    delete other->mDiagnosticHostPort;
    other->mDiagnosticHostPort = mDiagnosticHostPort;
    delete other->mDiagnosticConnection;
    other->mDiagnosticConnection = mDiagnosticConnection;
    // A connection keeps a pointer to its owning network; without this change it would go on
    // referring to the server it has left.
    if (other->mDiagnosticConnection) other->mDiagnosticConnection->SetOwner(other);
    mDiagnosticsEnabled = false;
    mDiagnosticAddress.Reset();
    mDiagnosticHostPort = nullptr;
    mDiagnosticConnection = nullptr;

    CheckDestination(other);

    other->mNumClients = 0;
    other->mNextClientIndex = mNextClientIndex;
    for (std::uint16_t index = 0; index < kMaxServerClients; ++index) {
        KQServerClient& from = mServerClients[index];
        // The target is inactive and so has no clients, which is why its slots can be overwritten
        // without freeing a connection.
        KQServerClient& to = other->mServerClients[index];
        to.mActive = from.mActive;
        to.mConnection = from.mConnection;
        to.mUnreliableAddress = from.mUnreliableAddress;
        to.mUnreliableRegistered = from.mUnreliableRegistered;
        if (to.mConnection) {
            to.mConnection->SetOwner(other);
            if (other->IsThrottlingIO()) other->ApplyDataBudgets(to.mConnection);
        }
        // Must come before ClearClient, which deletes whatever the slot still points to and would
        // destroy the connection just handed over.
        from.mConnection = nullptr;
        ClearClient(ClientNetworkID(index));
        if (to.mActive) {
            // Counted before the hook, as in ConnectClient. The new owner is told of each client
            // as if it had just connected, though no settings message is sent because the ids stay
            // the same.
            ++other->mNumClients;
            other->HandleConnection(ClientNetworkID(index));
        }
    }
    KQASSERT_TEXT(other->mNumClients == mNumClients, "otherServer->mNumClients == mNumClients");
    mNumClients = 0;
    mNextClientIndex = 0;
    other->HandleSwitchToEnd();
    HandleSwitchFromEnd();
    return other;
}

// ---- diagnostics

void KQServer::ActivateDiagnosticsPort() {
    if (!KQVERIFY_TEXT(IsInitialized() && !mDiagnosticsEnabled, "IsInitialized() && !mDiagnosticsEnabled")) return;
    // Only a network type that offers a diagnostics address listens for a tool.
    if (!mNetworkInfo->SupportsDiagnostics()) return;
    KQAddress address;
    if (mNetworkInfo->GetDiagnosticsAddress(&address)) mDiagnosticHostPort = mNetworkInfo->CreateHostPort(address);
    if (mDiagnosticHostPort && !mDiagnosticHostPort->IsInitialized()) {
        delete mDiagnosticHostPort;
        mDiagnosticHostPort = nullptr;
    }
    if (!mDiagnosticHostPort) {
        KQChannelLine(1, "ActivateDiagnosticsPort: Unable to listen for connections at ", address);
        return;
    }
    // Set only once the port is listening, because this flag alone is enough to make IsActive
    // true.
    mDiagnosticsEnabled = true;
    mDiagnosticAddress = address;
    KQChannelLine(1, "ActivateDiagnosticsPort: Listening for a diagnostics tool at ", address);
}

void KQServer::DeactivateDiagnosticsPort() {
    if (!KQVERIFY_TEXT(mDiagnosticsEnabled, "mDiagnosticsEnabled")) return;
    delete mDiagnosticHostPort;
    mDiagnosticHostPort = nullptr;
    DeleteConnection(mDiagnosticConnection);
    mDiagnosticAddress.Reset();
    mDiagnosticsEnabled = false;
}

void KQServer::ConnectDiagnostics() {
    KQCommPort* port = nullptr;
    if (!mDiagnosticHostPort->ConnectClient(&port, kClientPortBufferSize) || !port) {
        WendmarkLocatedLine(__FILE__, __LINE__, "KQServer::ConnectDiagnostics: Connect Client call failed\n");
        return;
    }
    // One tool at a time: a second is accepted and closed at once, so that it does not stay
    // waiting on the port.
    if (mDiagnosticConnection) {
        ClosePort(port);
        return;
    }
    // The tool disturbs the game at will: only one on this machine is taken.
    KQAddress peer;
    plat::Ipv4Endpoint end{};
    // The tests run in this order so that the address bytes are read only after a successful
    // conversion. A first byte of 127 is the IPv4 loopback block; a peer starting with 10, or one
    // that has no IPv4 form, is refused.
    if (!port->PeerAddress(&peer) || !peer.ToSocketAddress(&end) || end.address.bytes[0] != 127) {
        KQChannelLine(1, "KQServer::ConnectDiagnostics: Refused a tool at ", peer, ", not on this machine");
        ClosePort(port);
        return;
    }
    mDiagnosticConnection = new (std::nothrow) KQConnection(this, port, kDiagnosticNetworkID);
    if (!mDiagnosticConnection) {
        WendmarkLocatedLine(__FILE__, __LINE__, "KQServer::ConnectDiagnostics: Memory allocation failure\n");
        ClosePort(port);
        return;
    }
    if (!mDiagnosticConnection->IsInitialized()) {
        WendmarkLocatedLine(__FILE__, __LINE__, "KQServer::ConnectDiagnostics: Connection creation failed\n");
        DeleteConnection(mDiagnosticConnection);
        return;
    }
    // The tool is given its id in the same way as a client, with unreliable data declined, so its
    // traffic stays on this connection. The settings go first, then the current state of the
    // server.
    RegisterNetworkSettingsMessage settings(kDiagnosticNetworkID, false);
    mDiagnosticConnection->Send(&settings);
    ReportServerCapabilitiesMessage capabilities(CanMulticast(), IsMulticastEnabled(), SupportsUnreliableData(),
                                                 IsUnreliableEnabled(), IsThrottlingIO(), ThrottleRate());
    mDiagnosticConnection->Send(&capabilities);
    if (SupportsUnreliableData() && mUnreliableConnection) {
        ReportUnreliableFailureOddsMessage odds(mUnreliableConnection->FailureOdds());
        mDiagnosticConnection->Send(&odds);
    }
}

void KQServer::UpdateDiagnostics() {
    if (!IsActive() || !mDiagnosticsEnabled || !mDiagnosticHostPort) return;
    // A tool that has gone frees the port for the next one.
    if (mDiagnosticConnection && !mDiagnosticConnection->IsActive()) DeleteConnection(mDiagnosticConnection);
    mDiagnosticHostPort->CheckForClient();
    for (std::uint16_t tries = 0; tries <= kMaxServerClients && mDiagnosticHostPort && mDiagnosticHostPort->ClientPending();
         ++tries)
        ConnectDiagnostics();
    // No tool is the usual case, and it ends the pass here. The pointer is tested again after
    // ProcessConnection because an order from the tool may run code that removes the connection.
    if (!mDiagnosticConnection || !mDiagnosticConnection->IsActive()) return;
    ProcessConnection(&mDiagnosticConnection);
    if (!mDiagnosticConnection) return;
    const std::int32_t status = mDiagnosticConnection->Status();
    if (status == kConnectionReset || status == kDisconnected) {
        DeleteConnection(mDiagnosticConnection);
    } else {
        // The tool's output is flushed here, at the end of the incoming pass, since the loop in
        // ProcessOutgoing covers only the client slots and shared connections.
        mDiagnosticConnection->Flush();
    }
}

void KQServer::ReportMetrics() {
    if (!KQVERIFY_TEXT(IsActive() && mDiagnosticsEnabled && mDiagnosticConnection && mDiagnosticConnection->IsActive(),
                       "mDiagnosticConnection->IsActive()"))
        return;
    KQArray<KQConnectionData> entries(1);
    // Shared connections belong to no single client, so they are listed under kOutputOnlyNetworkID
    // with a fixed description. Connections without metrics are still listed, with the entry's
    // default values.
    auto shared = [&entries](const KQConnection* connection, const char* text) {
        if (!connection || !connection->IsActive()) return;
        KQConnectionData entry;
        entry.networkID = kOutputOnlyNetworkID;
        entry.description.Set(text);
        if (const KQCommMetrics* metrics = connection->Metrics()) entry.metrics = *metrics;
        entry.lag = static_cast<std::uint32_t>(connection->Lag());
        entries.Add(entry);
    };
    shared(mMulticastConnection, "Multicast Output Connection");
    shared(mUnreliableConnection, "Unreliable Transmission Output Connection");
    for (std::uint16_t index = 0; index < kMaxServerClients; ++index) {
        const KQServerClient& slot = mServerClients[index];
        if (!slot.mActive || !slot.mConnection) continue;
        KQConnectionData entry;
        entry.networkID = ClientNetworkID(index);
        // A slot that is occupied but not connected is still reported; its description then reads
        // "Non-Client ID", because DescribeClient relies on IsClient.
        DescribeClient(entry.networkID, &entry.description);
        if (const KQCommMetrics* metrics = slot.mConnection->Metrics()) entry.metrics = *metrics;
        entry.lag = static_cast<std::uint32_t>(slot.mConnection->Lag());
        entry.throttled = slot.mThrottled;
        entry.throttleRate = slot.mThrottleRate;
        entries.Add(entry);
    }
    ReportMetricsMessage report(entries);
    mDiagnosticConnection->Send(&report);
}
