/*
 * Runs the client's end of a link to one server over up to three connections: a reliable one, and
 * optional datagram ones for unreliable data and voice. ConnectTo opens the reliable link, but the
 * client counts as connected once SetNetworkSettings has given it a machine ID, and that call also
 * opens the other two. ProcessIncoming and ProcessOutgoing move the data and watch the reliable
 * link's status; when it drops, EndLink tears everything down and reports it. TakeOver moves a
 * running link into another client object without closing it.
 */
#include "transport/endpoints/KQClient.h"

#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "transport/control/KQControlMessages.h"
#include "transport/library/KQTransportClock.h"
#include "transport/library/KQWendmark.h"
#include "transport/network/KQConnection.h"
#include "transport/network/WendmarkMessageBundle.h"
#include "transport/ports/KQPort.h"
#include "transport/settings/KQNetworkInfo.h"

namespace {

// Takes the pointer by reference so that it is null afterwards, which the other methods read as
// "no such connection". A null pointer is accepted.
void DeleteConnection(KQConnection*& connection) {
    if (!connection) return;
    connection->Close();
    delete connection;
    connection = nullptr;
}

}  // namespace

KQClient::KQClient(KQNetworkInfo* info, void* userValue) : KQGameNetwork(info, userValue) {
    if (!IsInitialized()) return;
    RegisterNetworkSettingsMessage::Register(this);
    SetUnreliableLagMessage::Register(this);
    SetDataThrottleMessage::Register(this);
    WendmarkMessageBundle::Register(this);
}

// Frees what is left without calling a disconnection handler. After TakeOver the pointers are
// null, so the connections handed over survive this object.
KQClient::~KQClient() {
    delete mConnection;
    delete mUnreliableConnection;
    delete mVoiceConnection;
}

// ---- state

bool KQClient::IsActive() const {
    if (!IsInitialized() || !mConnection) return false;
    const std::int32_t status = mConnection->Status();
    // An attempt still under way counts as active, which keeps ConnectTo from starting a second
    // one.
    return status == kConnecting || status == kConnected;
}

bool KQClient::IsConnected() const {
    // A reliable link that is up but has no machine ID yet is active, not connected, and the Send
    // methods refuse messages in that state.
    return IsActive() && mConnection->Status() == kConnected && mMachineNetworkID != kUnknownNetworkID;
}

bool KQClient::SupportsUnreliableData() const {
    return IsInitialized() && mServerAllowsUnreliable && mNetworkInfo && mNetworkInfo->SupportsUnreliableData();
}

// ---- the link

bool KQClient::ConnectTo(const KQAddress& address) {
    if (!IsInitialized() || IsActive() || !mNetworkInfo) return false;
    const bool valid = address.IsValidForNetwork(mNetworkInfo->Type());
    KQASSERT_TEXT(valid, "address.IsValidForNetwork( WendmarkNetworkType() )");
    // Clears away what an earlier failed attempt left behind; an active connection was ruled out
    // above.
    DeleteConnection(mConnection);
    mConnection = new (std::nothrow) KQConnection(this, kServerNetworkID);
    if (!mConnection || !valid) return false;
    const bool opened = OverideBufferSize() ? mConnection->OpenReliable(address, OverrideBufferSizeValue())
                                            : mConnection->OpenReliable(address);
    // The failed connection stays in mConnection until the next ConnectTo or the destructor.
    // Failure here is told by the return value, not through HandleConnectionFailure.
    if (!opened) {
        KQChannelText(1, "ConnectTo::KQConnection to ", address, " failed immediately.\n");
        return false;
    }
    return true;
}

void KQClient::Disconnect() {
    // IsConnected is evaluated before EndLink closes anything, so giving up during an attempt is
    // reported as a failed connection, not as a disconnection.
    if (IsActive()) EndLink(IsConnected());
}

void KQClient::CloseConnections() {
    DeleteConnection(mConnection);
    DeleteConnection(mUnreliableConnection);
    DeleteConnection(mVoiceConnection);
}

void KQClient::ResetState() {
    mMachineNetworkID = kUnknownNetworkID;
    mServerAllowsUnreliable = false;
    mLastRegistrationTime = 0;
    mRegistrationCounter = 0;
}

// The handler runs last, when the connections are gone and the state is reset, so it finds an
// inactive client and may call ConnectTo again. Callers must not use the old connections after
// this returns.
void KQClient::EndLink(bool wasConnected) {
    CloseConnections();
    ResetState();
    ClearDataThrottle();
    if (wasConnected) {
        HandleDisconnection(kServerNetworkID);
    } else {
        HandleConnectionFailure(kServerNetworkID);
    }
}

void KQClient::SetNetworkSettings(std::int8_t clientID, bool serverAllowsUnreliable) {
    mMachineNetworkID = clientID;
    // Must be set before SupportsUnreliableData is asked below, as that reads it.
    mServerAllowsUnreliable = serverAllowsUnreliable;
    mLastRegistrationTime = 0;
    // Starting at the limit makes the next outgoing pass with an unreliable connection look at the
    // clock at once, instead of first counting up from 0.
    mRegistrationCounter = kRegistrationPasses;
    KQASSERT_TEXT(!IsThrottlingIO(), "!IsThrottlingIO()");
    if (SupportsUnreliableData()) OpenUnreliableConnection();
    if (mNetworkInfo && mNetworkInfo->SupportsSpecificVoiceChannel()) OpenVoiceConnection();
    // Called after the datagram connections have been tried, so the handler can already send on
    // them.
    HandleConnection(kServerNetworkID);
}

// Shared by the unreliable and voice channels; the member pointer chooses how the server's port
// address is derived from the reliable link's peer. That link must therefore exist. On failure the
// half-made connection is freed and null returned.
KQConnection* KQClient::OpenServerDatagram(const KQAddress& local,
                                           bool (KQNetworkInfo::*serverAddress)(const KQAddress&, KQAddress*) const,
                                           KQAddress* serverEnd, const char* failure) {
    auto* connection = new (std::nothrow) KQConnection(this, kServerNetworkID);
    const bool opened = connection && (OverideBufferSize() ? connection->OpenDatagram(local, OverrideBufferSizeValue())
                                                            : connection->OpenDatagram(local));
    KQAddress peer;
    if (!opened || !mConnection->PeerAddress(&peer) || !(mNetworkInfo->*serverAddress)(peer, serverEnd)) {
        KQChannelText(0, failure);
        DeleteConnection(connection);
        return nullptr;
    }
    // Data from any other machine than the server's is dropped.
    connection->SetFilter(peer);
    return connection;
}

void KQClient::OpenUnreliableConnection() {
    KQAddress local;
    // A second call keeps the connection already open. If opening fails the pointer stays null and
    // SendUnreliable uses the reliable link.
    if (mUnreliableConnection || !mNetworkInfo->GetLocalUnreliableAddress(&local)) return;
    mUnreliableConnection =
        OpenServerDatagram(local, &KQNetworkInfo::GetServerUnreliableAddress, &mServerUnreliableAddress,
                           "KQClient: Unable to create an unreliable data port, defaulting to reliable mode\n");
}

void KQClient::OpenVoiceConnection() {
    KQAddress local;
    if (mVoiceConnection || !mNetworkInfo->GetHostVoiceAddress(&local)) return;
    mVoiceConnection = OpenServerDatagram(local, &KQNetworkInfo::GetServerVoiceAddress, &mServerVoiceAddress,
                                          "KQClient: Unable to create a voice port\n");
}

void KQClient::SetUnreliableLag(std::int32_t lag) {
    // The lag is not stored, so a value given before the unreliable connection exists has no
    // effect on it later.
    if (IsConnected() && SupportsUnreliableData() && mUnreliableConnection && mUnreliableConnection->IsActive())
        mUnreliableConnection->SetLag(lag);
}

void KQClient::SetServerLag(std::int32_t lag) {
    if (mConnection) mConnection->SetLag(lag);
}

void KQClient::HandleConnectionFailure(std::int8_t networkID) {
    if (!WendmarkMessageLogging()) return;
    KQAddress address;
    if (mNetworkInfo) mNetworkInfo->GetLocalOrderedReliableAddress(&address);
    KQChannelLine(1, "KQClient::HandleConnectionFailure for ", address, " connection ", static_cast<int>(networkID));
}

// ---- sending

bool KQClient::SendReliable(KQMessage* message, std::int8_t destination) {
    if (!message || !IsConnected() || destination != kServerNetworkID) return false;
    return mConnection->Send(message);
}

bool KQClient::SendUnreliable(KQMessage* message, std::int8_t destination) {
    if (!message || !IsConnected() || destination != kServerNetworkID) return false;
    // Without a datagram connection the message still goes out, over the reliable link.
    if (mUnreliableConnection) return mUnreliableConnection->Send(mServerUnreliableAddress, message);
    return mConnection->Send(message);
}

bool KQClient::SendVoice(KQMessage* message, std::int8_t destination) {
    if (!message || !IsConnected() || destination != kServerNetworkID) return false;
    // Three cases: with no separate voice channel, voice takes the unreliable path and its
    // fallback; with one that failed to open, the message is refused; otherwise it goes to the
    // server's voice address.
    if (!mNetworkInfo->SupportsSpecificVoiceChannel()) return SendUnreliable(message, kServerNetworkID);
    if (!mVoiceConnection) return false;
    return mVoiceConnection->Send(mServerVoiceAddress, message);
}

// ---- the passes

void KQClient::ProcessIncoming() {
    KQGameNetwork::ProcessIncoming();
    if (!IsActive()) return;
    const std::int32_t before = mConnection->Status();
    ProcessConnection(&mConnection);
    // The pointer is tested again because handling a message can end the link and clear it.
    if (mConnection && mConnection->Status() != before) {
        switch (mConnection->Status()) {
            case kConnected: break;
            case kConnectionReset:
            // The machine ID tells whether the link had been complete. IsConnected would be false
            // by now, since the status has already changed. The return matters: EndLink has
            // deleted the connections used below.
            case kDisconnected: EndLink(mMachineNetworkID != kUnknownNetworkID); return;
            case kConnectionFailed: EndLink(false); return;
            default: KQASSERT_TEXT(false, "false"); break;
        }
    }
    // Asked afresh, as the messages just processed may have completed the link or ended it.
    if (!IsConnected()) return;
    if (SupportsUnreliableData() && mUnreliableConnection) ProcessConnection(&mUnreliableConnection);
    if (mNetworkInfo->SupportsSpecificVoiceChannel() && mVoiceConnection) ProcessConnection(&mVoiceConnection);
}

void KQClient::ProcessOutgoing() {
    if (IsActive() && mConnection->Status() == kConnected) {
        mConnection->Flush();
        const std::int32_t status = mConnection->Status();
        // Flushing can reveal a lost link, so the status is read again here and not left for the
        // next incoming pass.
        if (status == kConnectionReset || status == kDisconnected) {
            EndLink(mMachineNetworkID != kUnknownNetworkID);
        } else {
            KQASSERT_TEXT(status == kConnected, "false");
        }
    }
    if (IsConnected() && SupportsUnreliableData() && mUnreliableConnection) {
        // Counting passes spares reading the clock each time: after kRegistrationPasses counted
        // passes the next one checks it, and a registration goes out if
        // kRegistrationIntervalSeconds have gone by since the last.
        if (mRegistrationCounter < kRegistrationPasses) {
            ++mRegistrationCounter;
        } else {
            const std::int32_t now = KQTransportSeconds();
            if (now - mLastRegistrationTime >= kRegistrationIntervalSeconds) {
                RegisterUnreliablePortMessage registration(mMachineNetworkID);
                const bool sent = SendUnreliable(&registration, kServerNetworkID);
                KQASSERT_TEXT(sent, "sendResult");
                mLastRegistrationTime = now;
            }
            mRegistrationCounter = 0;
        }
        // Comes after the registration so that the message can leave in the same pass.
        mUnreliableConnection->Flush();
    }
    if (IsConnected() && mNetworkInfo->SupportsSpecificVoiceChannel() && mVoiceConnection) mVoiceConnection->Flush();
    KQGameNetwork::ProcessOutgoing();
}

// ---- throttling

void KQClient::SetDataThrottle(std::uint16_t rate) {
    KQGameNetwork::SetDataThrottle(rate);
    // The voice connection is left out, so the throttle does not change its budget. The base call
    // goes first so that the budgets are applied after the rate is set.
    for (KQConnection* connection : {mConnection, mUnreliableConnection}) ApplyDataBudgets(connection);
}

void KQClient::ClearDataThrottle() {
    KQGameNetwork::ClearDataThrottle();
    for (KQConnection* connection : {mConnection, mUnreliableConnection}) ApplyDataBudgets(connection);
}

// ---- shutting down and handing over

void KQClient::Shutdown() {
    // Unlike Disconnect, this closes the link without calling a disconnection or failure handler.
    if (!IsActive()) return;
    CloseConnections();
    ResetState();
}

// Returns the network that holds the link afterwards: the other one on success, this one when the
// other is not an initialised KQClient or already has a reliable or unreliable connection.
KQGameNetwork* KQClient::TakeOver(KQGameNetwork* otherNetwork) {
    if (otherNetwork == this) return this;
    auto* other = dynamic_cast<KQClient*>(otherNetwork);
    if (!KQVERIFY_TEXT(other && other->IsInitialized() && !other->mConnection && !other->mUnreliableConnection,
                       "otherClient && !otherClient->mConnection && !otherClient->mUnreliableConnection"))
        return this;
    HandleSwitchFromBegin();
    other->HandleSwitchToBegin();
    TakeOverState(other);
    // The check above does not cover a voice connection, so one the target still has is freed
    // before its pointer is overwritten.
    delete other->mVoiceConnection;
    other->mConnection = mConnection;
    other->mUnreliableConnection = mUnreliableConnection;
    other->mVoiceConnection = mVoiceConnection;
    for (KQConnection* connection : {other->mConnection, other->mUnreliableConnection, other->mVoiceConnection})
        if (connection) connection->SetOwner(other);
    other->mMachineNetworkID = mMachineNetworkID;
    other->mServerAllowsUnreliable = mServerAllowsUnreliable;
    other->mLastRegistrationTime = mLastRegistrationTime;
    other->mRegistrationCounter = mRegistrationCounter;
    other->mServerUnreliableAddress = mServerUnreliableAddress;
    other->mServerVoiceAddress = mServerVoiceAddress;
    if (other->IsThrottlingIO())
        for (KQConnection* connection : {other->mConnection, other->mUnreliableConnection}) other->ApplyDataBudgets(connection);
    // Both objects hold the same pointers at this point; clearing them here leaves one owner and
    // prevents a second delete.
    mConnection = nullptr;
    mUnreliableConnection = nullptr;
    mVoiceConnection = nullptr;
    ResetState();
    mServerUnreliableAddress.Reset();
    mServerVoiceAddress.Reset();
    CheckDestination(other);
    // The target did not go through SetNetworkSettings, so it is told of the connection here. An
    // attempt still under way is not announced.
    if (other->IsConnected()) other->HandleConnection(kServerNetworkID);
    other->HandleSwitchToEnd();
    HandleSwitchFromEnd();
    return other;
}
