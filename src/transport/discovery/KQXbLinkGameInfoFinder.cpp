/*
 * Finds games on the local network by broadcast, with a client that asks and a server that
 * answers. The client's SendRequest broadcasts a random nonce and remembers it; the server's
 * Process handler passes timestamp and nonce to SendGameInfo, which broadcasts what the game's
 * builder made. An accepted answer ends in AddOrUpdateGame, and a server's shutdown notice ends in
 * RemoveGame, both keyed by the host's Xbox address. Each side owns one datagram connection, and
 * nothing moves unless ProcessIncoming and ProcessOutgoing are called regularly. The client also
 * owns the records its table points to.
 */
#include "transport/discovery/KQXbLinkGameInfoFinder.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelNetStack.h"
#include "transport/library/KQTransportClock.h"
#include "transport/library/KQWendmark.h"
#include "transport/network/KQConnection.h"
#include "transport/settings/KQNetworkInfo.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

bool NonceMatches(const std::uint8_t* nonce, const std::uint8_t* other, std::uint16_t nonceSize) {
    // The size is asserted but still used as given, so both blocks must hold nonceSize bytes.
    KQASSERT_TEXT(nonceSize == kNonceSize, "nonceSize == kNonceSize");
    return std::memcmp(nonce, other, nonceSize) == 0;
}

namespace {

// Goes through a string stream because the address is formatted by its stream operator.
void AppendAddress(KQString* text, const KQAddress& address) {
    std::ostringstream out;
    out << address;
    *text += out.str().c_str();
}

// Insert, lookup and removal all build their key here, so they agree on what identifies a host.
XNADDRIDX IndexOf(const XNADDR& address) {
    XNADDRIDX index;
    index.address = address;
    return index;
}

// The unreliable connection of a discovery network on its game-info address.
KQConnection* OpenDataConnection(KQNetwork* network, const KQAddress& local) {
    // The result can be null or a connection that failed to open; both constructors test for the
    // two cases.
    auto* connection = new (std::nothrow) KQConnection(network, kUnknownNetworkID);
    KQASSERT_TEXT(connection, "mDataConnection");
    if (connection) connection->OpenDatagram(local);
    return connection;
}

}  // namespace

// ---- RequestXboxGameInfoMessage

RequestXboxGameInfoMessage::RequestXboxGameInfoMessage(std::uint32_t gameID, std::uint32_t timestamp)
    : mTimestamp(timestamp), mGameID(gameID) {
    // A fresh nonce per request object is what lets the client tell its own answers from those to
    // other consoles.
    plat::RandomBytes(mNonce, kNonceSize);
}

bool RequestXboxGameInfoMessage::EncodeFields(KQCommBuffer* buffer) const {
    // The wire order is game, timestamp, nonce, which is not the order the members are declared
    // in; DecodeFields must match this line.
    return buffer->Encode(mGameID) && buffer->Encode(mTimestamp) && buffer->Encode(mNonce, kNonceSize);
}

bool RequestXboxGameInfoMessage::DecodeFields(KQCommBuffer* buffer) {
    return buffer->Decode(&mGameID) && buffer->Decode(&mTimestamp) && KQDecodeExactBlock(buffer, mNonce, kNonceSize);
}

void RequestXboxGameInfoMessage::DescribeFields(KQString* description) const {
    char text[64];
    // The longest text, with a ten-digit timestamp, is 50 characters, so 64 bytes hold it with its
    // terminator.
    std::snprintf(text, sizeof text, "RequestXboxGameInfoMessage: [Timestamp %u]", static_cast<unsigned>(mTimestamp));
    description->Set(text);
    if (Source() == kUnknownNetworkID && KQVERIFY_TEXT(SourceAddress(), "SourceAddress() != NULL")) {
        *description += " from ";
        AppendAddress(description, *SourceAddress());
    }
}

void RequestXboxGameInfoMessage::Process(KQConnection* connection) {
    if (!KQVERIFY_TEXT(connection, "connection")) return;
    auto* server = dynamic_cast<KQXbLinkGameInfoServer*>(connection->Network());
    if (!KQVERIFY_TEXT(server != nullptr, "server != NULL")) return;
    // A server for game 7 answers requests for 7 or kAnyGID and stays silent for 9. The nonce goes
    // back unchanged, as the client compares it with those it sent.
    if (mGameID == server->GameID() || mGameID == kAnyGID) server->SendGameInfo(mTimestamp, mNonce);
}

// ---- XboxReportServerShutdownMessage

void XboxReportServerShutdownMessage::DescribeFields(KQString* description) const {
    description->Set("XboxReportServerShutdownMessage from ");
    AppendAddress(description, mServerAddress);
}

void XboxReportServerShutdownMessage::Process(KQConnection* connection) {
    if (!connection) return;
    auto* client = dynamic_cast<KQXbLinkGameInfoClient*>(connection->Network());
    if (!KQVERIFY_TEXT(client != nullptr, "client != NULL") || !SourceAddress()) return;
    // The address inside the notice picks the record, not the address the notice came from,
    // because the table is keyed by the server address the answers carried.
    if (mServerAddress.IsXboxAddressKnown()) client->RemoveGame(mServerAddress.XboxAddress());
}

// ---- KQXbLinkGameInfoClient

KQXbLinkGameInfoClient::KQXbLinkGameInfoClient(std::uint32_t gameID, KQNetworkInfo* info, KQMessageCreator answerCreator,
                                               bool sendNow)
    : KQNetwork(info, nullptr), mGameID(gameID) {
    if (!KQVERIFY_TEXT(IsInitialized() && info, "networkInfo")) return;
    info->GetGameInfoAddress(&mLocalAddress);
    info->GetBroadcastAddress(&mBroadcastAddress);
    mDataConnection = OpenDataConnection(this, mLocalAddress);
    // Clearing mInitialized makes IsActive false, which turns the processing passes into no-ops;
    // the destructor still frees the connection.
    if (!mDataConnection || !mDataConnection->IsActive()) {
        KQChannelText(1, "KQXbLinkGameInfoClient: Unable to create send/receive connection\n");
        mInitialized = false;
        return;
    }
    if (KQVERIFY_TEXT(answerCreator, "answerCreator")) RegisterMessageType(kXboxGameInfoMessage, answerCreator);
    XboxReportServerShutdownMessage::Register(this);
    // Comes last because SendRequest needs an open connection, and the handlers are then in place
    // before an answer can be processed.
    if (sendNow) SendRequest();
}

KQXbLinkGameInfoClient::~KQXbLinkGameInfoClient() {
    // The records go with the client even when it was never shut down.
    DeleteGames();
    delete mDataConnection;
    mDataConnection = nullptr;
}

// The map holds plain pointers, so the records are freed by hand. Clearing it afterwards lets the
// destructor run this again after Shutdown without freeing twice.
void KQXbLinkGameInfoClient::DeleteGames() {
    for (auto it = mGames.Begin(); it != mGames.End(); ++it) delete it.GetValue();
    mGames.Clear();
}

bool KQXbLinkGameInfoClient::IsActive() const { return IsInitialized() && mDataConnection && mDataConnection->IsActive(); }

void KQXbLinkGameInfoClient::Shutdown() {
    if (mDataConnection && mDataConnection->HasCommPort()) mDataConnection->Close();
    DeleteGames();
}

void KQXbLinkGameInfoClient::ProcessOutgoing() {
    if (IsActive()) mDataConnection->Flush();
}

void KQXbLinkGameInfoClient::ProcessIncoming() {
    if (IsActive()) ProcessConnection(&mDataConnection);
}

void KQXbLinkGameInfoClient::SendRequest() {
    if (!KQVERIFY_TEXT(IsActive(), "IsActive()")) return;
    RequestXboxGameInfoMessage request(mGameID, KQTransportMs());
    std::memcpy(mLastNonce, request.Nonce(), kNonceSize);
    // The nonces form a ring. Requests 1 to 16 fill slots 0 to 15; request 17 overwrites slot 0
    // and mNumRecent stays at 16, so request 1 is forgotten.
    std::memcpy(mRecentNonces[mNextRecent], request.Nonce(), kNonceSize);
    mNextRecent = (mNextRecent + 1) % kRememberedRequests;
    if (mNumRecent < kRememberedRequests) ++mNumRecent;
    const bool sendResult = mDataConnection->Send(mBroadcastAddress, &request);
    KQASSERT_TEXT(sendResult, "sendResult");
    // From here the flag means "changed since this request", so a caller that wants earlier
    // changes must look before sending again.
    mGamesChanged = false;
}

bool KQXbLinkGameInfoClient::IsRecentNonce(const std::uint8_t (&nonce)[kNonceSize]) const {
    // The bound is mNumRecent, not the array size, so slots that no request has filled yet are not
    // compared.
    for (std::int32_t i = 0; i < mNumRecent; ++i)
        if (NonceMatches(nonce, mRecentNonces[i], kNonceSize)) return true;
    return false;
}

void KQXbLinkGameInfoClient::AddOrUpdateGame(std::uint32_t gameID, const KQAddress& serverAddress, const XNKEY& key,
                                             const XNKID& keyID) {
    const XNADDRIDX index = IndexOf(serverAddress.XboxAddress());
    GameInformationData* information = nullptr;
    // A known host is updated in place and needs no room, so with 64 games in the table refreshes
    // still work while new hosts are turned away.
    if (!mGames.Lookup(index, information) || !information) {
        if (mGames.GetCount() >= kMaxGames) {
            // Logged once, not per answer; RemoveGame arms the message again when it makes room.
            if (!mTableFullLogged) KQChannelLine(1, "KQXbLinkGameInfoClient: game table full, answer ignored");
            mTableFullLogged = true;
            return;
        }
        information = new (std::nothrow) GameInformationData;
        if (!KQVERIFY_TEXT(information != nullptr, "information != NULL")) return;
        mGames.Insert(index, information);
    }
    information->gameID = gameID;
    information->serverAddress = serverAddress;
    information->key = key;
    information->keyID = keyID;
    // Set for a refresh with identical data too, so the flag does not prove that a value differs.
    mGamesChanged = true;
}

void KQXbLinkGameInfoClient::RemoveGame(const XNADDR& address) {
    const XNADDRIDX index = IndexOf(address);
    GameInformationData* information = nullptr;
    // An unknown address leaves both flags alone, so a repeated notice does not report a change.
    if (!mGames.Lookup(index, information)) return;
    delete information;
    mGames.Remove(index);
    mTableFullLogged = false;
    mGamesChanged = true;
}

bool KQXbLinkGameInfoClient::HasGame(const XNADDR& address) const {
    GameInformationData* information = nullptr;
    return mGames.Lookup(IndexOf(address), information);
}

// Returns the live table, not a copy. The records stay the client's, and pointers taken from it
// end with RemoveGame, Shutdown or the destructor.
const KQGameInfoTable& KQXbLinkGameInfoClient::GetGames() {
    mGamesChanged = false;
    return mGames;
}

// ---- KQXbLinkGameInfoServer

KQXbLinkGameInfoServer::KQXbLinkGameInfoServer(std::uint32_t gameID, KQGameInfoBuilder infoBuilder, KQNetworkInfo* info)
    : KQNetwork(info, nullptr), mGameID(gameID), mInfoBuilder(infoBuilder) {
    if (!KQVERIFY_TEXT(IsInitialized() && info, "networkInfo")) return;
    KQASSERT_TEXT(infoBuilder, "infoBuilder");
    info->GetGameInfoAddress(&mLocalAddress);
    info->GetHostOrderedReliableAddress(&mServerAddress);
    info->GetBroadcastAddress(&mBroadcastAddress);
    // The keys are copied once, here. A session registered later is not noticed, and the answers
    // would go on carrying the members' initial values.
    if (auto* console = dynamic_cast<KQXboxQDPNetworkInfo*>(info); console && console->IsXboxHostSessionRegistered()) {
        mHostKey = console->GetHostKey();
        mHostKeyID = console->GetHostKeyId();
    }
    mDataConnection = OpenDataConnection(this, mLocalAddress);
    if (!mDataConnection || !mDataConnection->IsActive()) {
        KQChannelText(1, "KQXbLinkGameInfoServer: Unable to create send/receive connection\n");
        mInitialized = false;
        return;
    }
    KQASSERT_TEXT(mGameID != kAnyGID, "mGameID != kAnyGID");
    if (mGameID == kAnyGID) {
        mInitialized = false;
        return;
    }
    // Registered last, so a server that failed one of the checks above handles no requests.
    RequestXboxGameInfoMessage::Register(this);
}

KQXbLinkGameInfoServer::~KQXbLinkGameInfoServer() {
    delete mDataConnection;
    mDataConnection = nullptr;
}

bool KQXbLinkGameInfoServer::IsActive() const { return IsInitialized() && mDataConnection && mDataConnection->IsActive(); }

std::uint32_t KQXbLinkGameInfoServer::GameID() const {
    KQASSERT_TEXT(mGameID != kAnyGID, "mGameID != kAnyGID");
    return mGameID;
}

void KQXbLinkGameInfoServer::ProcessOutgoing() {
    if (IsActive()) mDataConnection->Flush();
}

void KQXbLinkGameInfoServer::ProcessIncoming() {
    if (IsActive()) ProcessConnection(&mDataConnection);
}

void KQXbLinkGameInfoServer::SendGameInfo(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize]) {
    if (!KQVERIFY_TEXT(IsActive(), "IsActive()") || !mInfoBuilder) return;
    // The builder returns a new message that is deleted below whether or not the send succeeds, so
    // it must not hand out a shared or static one.
    XboxGameInfoMessage* message = mInfoBuilder(timestamp, nonce, mServerAddress, mHostKey, mHostKeyID);
    if (!KQVERIFY_TEXT(message, "message")) return;
    const bool sendResult = mDataConnection->Send(mBroadcastAddress, message);
    KQASSERT_TEXT(sendResult, "sendResult");
    delete message;
}

// Hands the notice to the connection without flushing it; Shutdown runs the output passes that let
// it leave.
void KQXbLinkGameInfoServer::BroadcastShutdown() {
    KQASSERT_TEXT(NetworkInfo(), "NetworkInfo()");
    if (!KQVERIFY_TEXT(IsInitialized(), "IsInitialized()") || !mDataConnection) return;
    XboxReportServerShutdownMessage notice(mServerAddress);
    const bool result = mDataConnection->Send(mBroadcastAddress, &notice);
    KQASSERT_TEXT(result, "result");
}

void KQXbLinkGameInfoServer::Shutdown() {
    if (IsActive()) {
        mDataConnection->SetOutputOnly();
        BroadcastShutdown();
        // Ends as soon as the queue is empty and gives up after 100 passes, so a blocked port
        // cannot hang the shutdown. The passes follow each other without a wait.
        for (int pass = 0; pass < kShutdownFlushes && mDataConnection->HasQueuedOutput(); ++pass) ProcessOutgoing();
        if (mDataConnection->HasQueuedOutput())
            WendmarkLocatedLine(__FILE__, __LINE__, "Shutdown:: Unable to broadcast server unavailable message\n");
    }
    // Outside the test above, so a connection that is no longer active is closed as well.
    if (mDataConnection) mDataConnection->Close();
}
