/*
 * Runs the client's end of the connection to the game's host. The constructor registers the
 * message types the client exchanges, and the connection callbacks then move the host's entry in
 * the network manager between unconnected, pending version and disconnected. The remaining
 * callbacks turn network events into game messages sent locally, so game code hears of them
 * through its ordinary handlers.
 */
#include "netgame/endpoints/KQGEClient.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/endpoints/KQGEServer.h"
#include "netgame/endpoints/VokLocalSystem.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "netgame/messages/KQGenericMessage.h"
#include "netgame/messages/KQVoiceMessages.h"
#include "netgame/sets/KQGENetworkSet.h"
#include "state/IVokStateMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

// The host's connection state is kept under this user number, which is separate from the network
// ID kServerNetworkID that the callbacks receive.
constexpr std::uint8_t kServerUser = 255;

void Disconnected(std::int32_t reason) { KQGESetConnectionState(kServerUser, kUserConnectState_Disconnected, reason); }

void SendShortLocally(std::uint16_t id, std::int16_t value) {
    // The cast sets the payload's type, which handlers of these messages must read as a short.
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) { msg->AddPayload(static_cast<short>(value)); });
}

}  // namespace

KQGEClient::KQGEClient(KQXboxQDPNetworkInfo* info) : KQClient(info, nullptr) {
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    // A constructor returns no result, so a failed start leaves an object with no message types
    // registered by this class; its creator can tell by IsInitialized().
    if (!IsInitialized()) return;
    SetOverrideBufferSize(kKQGEBufferSize);
    KQGenericMessage::Register(this);
    KQClientToClientMessage::Register(this);
    KQGEServerInfoMessage::Register(this);
    KQGEPasswordRequestMessage::Register(this);
    KQGEDisconnectionMessage::Register(this);
    KQGEConnectionAcceptedMessage::Register(this);
    // Voice the host relays from the other players.
    KQVoiceToClientMessage::Register(this);
}

KQGEClient::~KQGEClient() { UnregisterMessageType(kMessageType_VoiceToClient); }

void KQGEClient::HandleConnection(std::int8_t networkID) {
    KQASSERT_TEXT(networkID == kServerNetworkID, "whichConnection == kServerNetworkID");
    KQChannelLine(0, "KQGEClient::HandleConnection() got connection ", static_cast<int>(networkID));
    KQGameNetwork::HandleConnection(networkID);
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!netMgr || networkID != kServerNetworkID) return;
    KQASSERT_TEXT(netMgr->WasConnected(kServerUser) == false,
                  "VokNetworkMgr::Get()->WasConnected( whichConnection ) == false");
    const std::int16_t state = netMgr->GetConnectionState(kServerUser);
    // Only an unconnected entry may begin the handshake. In any other state the event is logged
    // and the state stays, so a repeated connection does not restart a handshake under way.
    if (state != kUserConnectState_Unconnected) {
        KQChannelLine(0, "[NETWORKING] Port ", static_cast<int>(kServerUser), " switched network objects in state ",
                      state);
        return;
    }
    KQChannelLine(0, "[NETWORKING] Connection established on port ", static_cast<int>(kServerUser));
    netMgr->SetConnectionState(kServerUser, kUserConnectState_PendingVersion, KQArray<KQObject*>());
}

void KQGEClient::HandleDisconnection(std::int8_t networkID) {
    KQChannelLine(0, "KQGEClient::HandleDisconnection() got disconnection ", static_cast<int>(networkID));
    KQGameNetwork::HandleDisconnection(networkID);
    KQASSERT_TEXT(networkID == kServerNetworkID, "whichConnection == kServerNetworkID");
    // The callback brings no reason, so Unknown is recorded; a connection that never came up gets
    // its own reason in HandleConnectionFailure.
    Disconnected(kDisconnect_Unknown);
}

void KQGEClient::HandleConnectionFailure(std::int8_t networkID) {
    KQClient::HandleConnectionFailure(networkID);
    KQASSERT_TEXT(networkID == kServerNetworkID, "whichConnection == kServerNetworkID");
    Disconnected(kDisconnect_ConnectionFailure);
}

void KQGEClient::AddPhysicalSystem(std::uint8_t systemID, const KQArray<KQObject*>&, bool isLocal) {
    // The host is announced with all four port bits set. The local system gets one bit per active
    // player: ports 0 and 2 give 1 | 4 = 5, and without a state manager the mask is 0.
    std::uint8_t mask = 15;
    if (isLocal) {
        // Set before the message goes out, so that its handlers can already compare systemID with
        // the local one.
        VokSetLocalSystemID(systemID);
        mask = 0;
        if (const IVokStateMgr* state = IVokStateMgr::Get())
            for (std::uint32_t port = 0; port < 4; ++port)
                if (state->IsPlayerActive(port)) mask = static_cast<std::uint8_t>(mask | (1u << port));
    }
    KQSendMessage(kMsgID_AddPhysicalSystem, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        // Where char is signed, an ID above 127 becomes negative here, so a reader must convert it
        // back to an unsigned byte.
        msg->AddPayload(static_cast<char>(systemID));
        msg->AddPayload(static_cast<short>(isLocal ? kPhysicalSystem_Client : kPhysicalSystem_Host));
        msg->AddPayload(mask);
    });
}

// Only announces the failure to the game; unlike HandleConnectionFailure, it leaves the host's
// connection state alone.
void KQGEClient::OnConnectFailed(std::int16_t reason) { SendShortLocally(kMsgID_UserConnectFailed, reason); }

void KQGEClient::OnDisconnected(std::int16_t reason) { SendShortLocally(kMsgID_UserDisconnected, reason); }
