/*
 * Runs the host's side of connections: the transport reports a client, its id is checked against
 * the user range, and the network manager's connection state decides whether the handshake starts,
 * continues or is already done. HandleDisconnection only sets the user's state; the message that
 * removes the system comes from OnClientDisconnected. AddPlayers introduces a console in both
 * directions, first it to everybody and then the existing systems to it, and last hands its
 * records to the network manager. Overrides of AddPlayers call it before they send their own
 * messages.
 */
#include "netgame/endpoints/KQGEServer.h"

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/endpoints/VokLocalSystem.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "netgame/messages/KQGenericMessage.h"
#include "netgame/messages/KQVoiceMessages.h"
#include "netgame/sets/KQGENetworkSet.h"
#include "state/player/VokPlayerInfo.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

constexpr std::int8_t kMaxUsers = 18;

// Bit k for each player with controller k.
std::uint8_t ControllerMask(const std::uint8_t* ids, std::int32_t count) {
    // The controller sits in the top two bits of a player id, so the shift yields 0 to 3. Ids 0x00
    // and 0x80 give bits 0 and 2, a mask of 1 | 4 = 5; a count of 0 gives 0.
    std::uint8_t mask = 0;
    for (std::int32_t i = 0; i < count; ++i) mask = static_cast<std::uint8_t>(mask | (1u << (ids[i] >> 6)));
    return mask;
}

// To one system only, from the master of channel 0.
template <typename Fill>
void SendToSystem(std::uint16_t id, KQSystemIDValue system, Fill&& fill) {
    // The route names the sender, and the destination set on the message narrows it to the one
    // system; fill only has to add the payload.
    KQSendMessage(id, KQMessageRoute::MasterSend(kSystemChannel_All), [&](KQGameMessage* msg) {
        fill(msg);
        msg->SetDestinationSystem(system);
    });
}

}  // namespace

// The registrations need an initialized transport, so a failed initialization leaves the object
// without these message types. Nothing is thrown, so a creator learns of it through
// IsInitialized().
KQGEServer::KQGEServer(KQXboxQDPNetworkInfo* info) : KQServer(info, nullptr) {
    KQASSERT_TEXT(IsInitialized(), "IsInitialized()");
    if (!IsInitialized()) return;
    SetOverrideBufferSize(kKQGEBufferSize);
    KQGenericMessage::Register(this);
    KQClientToClientMessage::Register(this);
    KQGEClientInfoMessage::Register(this);
    KQGEPasswordMessage::Register(this);
    KQGEPlayerInfoMessage::Register(this);
    // Voice from the clients' headsets, to be relayed.
    KQVoiceFromClientMessage::Register(this);
}

KQGEServer::~KQGEServer() { UnregisterMessageType(kMessageType_VoiceFromClient); }

void KQGEServer::HandleConnection(std::int8_t clientID) {
    KQChannelLine(0, "KQGEServer::HandleConnection() got connection ", static_cast<int>(clientID));
    KQGameNetwork::HandleConnection(clientID);
    // User ids index the connection states, 0 to 17. A negative id has to be stopped before the
    // cast to unsigned below, where -1 would become 255.
    if (clientID < 0 || clientID >= kMaxUsers) {
        DisconnectClient(clientID);
        return;
    }
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!netMgr) return;
    const auto user = static_cast<std::uint8_t>(clientID);
    const std::int16_t state = netMgr->GetConnectionState(user);
    // Only a fresh user enters the handshake here. Setting PendingVersion on a user already
    // further along would throw its progress back.
    if (state == kUserConnectState_Unconnected) {
        KQChannelLine(0, "[NETWORKING] Connection received on port ", static_cast<int>(clientID));
        netMgr->SetConnectionState(user, kUserConnectState_PendingVersion, KQArray<KQObject*>());
        return;
    }
    // A user in mid-handshake keeps its state: only a log line is written and the handshake goes
    // on from where it was. Users that were connected before pass on to OnClientSwitched like
    // connected ones.
    if (!netMgr->IsConnected(user) && !netMgr->WasConnected(user)) {
        KQASSERT_TEXT(netMgr->IsConnecting(user), "IsConnecting");
        KQChannelLine(0, "[NETWORKING] Port ", static_cast<int>(clientID), " switched network objects in state ",
                      state);
        return;
    }
    KQASSERT_TEXT(state != kUserConnectState_Disconnected, "state != kUserConnectState_Disconnected");
    OnClientSwitched(clientID);
}

void KQGEServer::HandleDisconnection(std::int8_t clientID) {
    KQASSERT_TEXT(clientID >= 1 && clientID < 64, "(clientID >= kBaseClientNetworkID) && (clientID < kSystemIDCount)");
    KQChannelLine(0, "KQGEServer::HandleDisconnection() got disconnection ", static_cast<int>(clientID));
    KQGameNetwork::HandleDisconnection(clientID);
    KQChannelLine(0, "[NETWORKING] Port ", static_cast<int>(clientID), " disconnected");
    // Ids 18 to 63 pass the assertion but have no user entry, so for them nothing follows the log
    // line.
    if (clientID >= 1 && clientID < kMaxUsers)
        KQGESetConnectionState(static_cast<std::uint8_t>(clientID), kUserConnectState_Disconnected, kDisconnect_Unknown);
}

void KQGEServer::DescribeClient(std::int8_t clientID, KQString* text) const {
    KQASSERT_TEXT(clientID >= 1 && clientID < 64, "(clientID >= kBaseClientNetworkID) && (clientID < kSystemIDCount)");
    KQASSERT_TEXT(text, "description");
    if (!text) return;
    KQServer::DescribeClient(clientID, text);
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!netMgr) return;
    // Ids past the users' table are never connected.
    const bool user = clientID >= 1 && clientID < kMaxUsers;
    const auto id = static_cast<std::uint8_t>(clientID);
    if (user && netMgr->IsConnected(id)) {
        // The console's own player: the entry of its system, not of the table's index.
        std::uint8_t players[4];
        // The count can be 0 although the user is connected; text then keeps what the transport
        // wrote.
        if (netMgr->GetPlayerIDsOfSystem(static_cast<KQSystemIDValue>(clientID), players) > 0)
            if (const KQPlayer* player = netMgr->GetPlayer(KQPlayerID(players[0]))) text->Set(player->GetName());
        return;
    }
    text->Set(user && netMgr->IsConnecting(id) ? "[CONNECTING]" : "[DISCONNECTING/UNCONNECTED]");
}

void KQGEServer::OnClientSwitched(std::int8_t clientID) {
    KQChannelLine(0, "[KQGEServer] client ", static_cast<int>(clientID), " switched network objects");
}

void KQGEServer::OnClientDisconnected(std::int8_t clientID) {
    KQChannelLine(0, "[KQGEServer] client ", static_cast<int>(clientID), " disconnected");
    KQSendMessage(kMsgID_RemovePhysicalSystem, KQMessageRoute::MasterSendAll(kSystemChannel_All),
                  [&](KQGameMessage* msg) {
                      msg->AddPayload(static_cast<char>(clientID));
                      msg->AddPayload(static_cast<short>(0));
                      msg->AddPayload(static_cast<short>(1));
                  });
}

void KQGEServer::AddPlayers(std::uint8_t systemID, const KQArray<KQObject*>& playerInfos, bool isLocal) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!netMgr) return;
    // The id is set before any message goes out, so a handler on this console already finds the
    // local system under its new id.
    if (isLocal) VokSetLocalSystemID(systemID);
    KQASSERT_TEXT(!(playerInfos.Size() == 0), "!newPlayersList.IsEmpty()");
    KQArray<VokPlayerInfo*> players;
    std::uint8_t mask = 0;
    // Entries of another class are skipped and add nothing to the mask. Controllers 0 and 3 give 1
    // | 8 = 9; the & 3 keeps the shift within the mask's low four bits.
    for (std::uint32_t i = 0; i < playerInfos.Size(); ++i) {
        auto* record = dynamic_cast<VokPlayerInfo*>(playerInfos.Get(i));
        KQASSERT_TEXT(record, "(dynamic_cast< VokPlayerInfo* > (argument[i]))");
        if (!record) continue;
        // The records name their players by this system from now on.
        record->SetSystemID(systemID);
        players.Add(record);
        mask = static_cast<std::uint8_t>(mask | (1u << (record->GetControllerIdx() & 3)));
    }
    KQSendMessage(kMsgID_AddPhysicalSystem, KQMessageRoute::MasterSendAll(kSystemChannel_All), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<char>(systemID));
        msg->AddPayload(static_cast<short>(isLocal ? kPhysicalSystem_Host : kPhysicalSystem_Client));
        msg->AddPayload(mask);
    });
    // With the stored flag set, the local call ends after its announcement: the loop and
    // AddLocalLogicalSystem below do not run.
    if (isLocal && netMgr->GetStoredFlag()) return;

    // Every other system with players, each once, from the highest index down.
    KQSystemIDSet told = kSystemIDSet_Empty;
    for (std::int32_t index = netMgr->GetLastPlayerIndex(); index >= 0; --index) {
        if (!netMgr->IsPlayerActiveAt(index)) continue;
        const KQPlayer* first = netMgr->GetPlayerAt(index);
        if (!first) continue;
        const KQSystemIDValue system = first->GetSystemID();
        // Each system is handled at its highest active index. With systems 2, 5, 2 at indexes 0 to
        // 2, index 2 announces system 2, index 1 system 5, and index 0 finds 2 in told. The new
        // system itself and ids above the last wire system are left out.
        if (system == systemID || system > kVokLastWireSystem || KQSystemID::SetIncludesID(told, system)) continue;
        told = KQSystemID::GetSetWithID(told, system);
        std::uint8_t ids[4];
        const std::int32_t count = netMgr->GetPlayerIDsOfSystem(system, ids);
        const std::uint8_t scope =
            IKQSystemDirectory::Get()->GetMasterSystemID(kSystemChannel_Players) == system ? kSystemScope_Master
                                                                                           : kSystemScope_Slaves;
        SendToSystem(kMsgID_AddPhysicalSystem, systemID, [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<char>(system));
            msg->AddPayload(static_cast<short>(isLocal ? kPhysicalSystem_Host : kPhysicalSystem_Client));
            msg->AddPayload(ControllerMask(ids, count));
        });
        SendToSystem(kMsgID_AddLogicalSystem, systemID, [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<char>(system));
            msg->AddPayload(kSystemChannel_Players);
            msg->AddPayload(scope);
            msg->AddPayload(netMgr->GetPlayerStateAt(index));
            // Starting at index loses no player: a higher index of the same system would have been
            // reached first and put the system into told. The records follow from the highest
            // index down.
            for (std::int32_t other = index; other >= 0; --other) {
                const KQPlayer* player = netMgr->IsPlayerActiveAt(other) ? netMgr->GetPlayerAt(other) : nullptr;
                if (player && player->GetSystemID() == system)
                    msg->AddPayload(static_cast<KQObject*>(netMgr->GetPlayerInfoAt(other)));
            }
        });
        SendToSystem(kMsgID_AddLogicalSystem, systemID, [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<char>(system));
            msg->AddPayload(kSystemChannel_Chat);
            msg->AddPayload(scope);
        });
    }
    netMgr->AddLocalLogicalSystem(systemID, players);
}
