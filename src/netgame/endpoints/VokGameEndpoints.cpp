/*
 * Gives each screen its own end point by adding message registrations or a special AddPlayers to
 * the common server and client. An AddPlayers override lets the base class announce the physical
 * systems first, then sends the logical systems for the simulation and finally the new system's
 * player state. The overrides differ in who is told about the existing systems, on which channel
 * the new one is placed and which state it gets. The Create functions share one signature, so a
 * caller can choose an end point by function pointer.
 */
#include "netgame/endpoints/VokGameEndpoints.h"

#include <new>

#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/messages/VokMsgFamily.h"
#include "netgame/players/KQPlayer.h"
#include "state/IVokStateMgr.h"

namespace {

// The simulation events both sides of the action exchange, in their order.
void RegisterActionEvents(KQNetwork* network) {
    // Shared by VokActionServer and VokActionClient, so both ends accept the same events. An event
    // added for one end alone would not be registered on the other.
    VokMsg_UpdateSimHuman::Register(network);
    VokMsg_UpdateSimVehicle::Register(network);
    VokMsg_ControllerFiredWeapon::Register(network);
    VokMsg_ControllerStartedShooting::Register(network);
    VokMsg_ControllerStoppedShooting::Register(network);
    VokMsg_ControllerThrewItem::Register(network);
    VokMsg_GunshotHitController::Register(network);
    VokMsg_GunshotHitWorld::Register(network);
    VokMsg_GunshotMissed::Register(network);
    VokMsg_HumanDamaged::Register(network);
    VokMsg_RigidBodyDamaged::Register(network);
    VokMsg_WorldDamaged::Register(network);
}

// Each system id of the network manager's players once, in index order, the highest
// index included.
template <typename Announce>
void ForEachAnnouncedSystem(Announce&& announce) {
    VokNetworkMgr* netMgr = VokNetworkMgr::Get();
    if (!netMgr) return;
    std::uint64_t announced = 0;
    for (std::int32_t index = 0; index <= netMgr->GetLastPlayerIndex(); ++index) {
        if (!netMgr->IsPlayerActiveAt(index)) continue;
        const KQPlayer* player = netMgr->GetPlayerAt(index);
        // Ids from 64 up have no bit in announced, and a shift by 64 or more would be undefined.
        if (!player || player->GetSystemID() >= 64) continue;
        // Players of systems 0, 0 and 3 take announced from 1 to 1 | 8 = 9, and announce runs once
        // for 0 and once for 3. The one is 64 bits wide because an int could not be shifted to the
        // higher ids.
        const std::uint64_t bit = std::uint64_t{1} << player->GetSystemID();
        if (announced & bit) continue;
        announced |= bit;
        announce(player->GetSystemID());
    }
}

std::uint8_t MasterValue(KQSystemIDValue system) {
    return IKQSystemDirectory::Get()->GetMasterSystemID(kSystemChannel_Sim) == system ? kSystemScope_Master
                                                                                      : kSystemScope_Slaves;
}

void SendAddLogicalSystem(KQMessageRoute route, KQSystemIDValue system, std::uint8_t channel, std::uint8_t scope,
                          KQSystemIDValue only = kSystemID_Undefined) {
    KQSendMessage(kMsgID_AddLogicalSystem, route, [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<char>(system));
        msg->AddPayload(channel);
        msg->AddPayload(scope);
        if (only != kSystemID_Undefined) msg->SetDestinationSystem(only);
    });
}

void SendPlayerState(KQSystemIDValue system, std::int32_t state) {
    KQSendMessage(kMsgID_SetPlayerState, KQMessageRoute::MasterSendAll(kSystemChannel_All), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<char>(system));
        msg->AddPayload(state);
    });
}

// 1 for a system in the simulation's players, else 5 (one still loading).
std::uint8_t ActionChannel(KQSystemIDValue system) {
    const KQSystemIDSet sim = IKQSystemDirectory::Get()->GetSystemIDSet(kSystemChannel_Sim, kSystemScope_All);
    return KQSystemID::SetIncludesID(sim, system) ? 1 : 5;
}

template <typename Endpoint>
KQGameNetwork* Make(KQXboxQDPNetworkInfo* info) {
    // Null means the allocation failed. A non-null end point can still be uninitialized, because
    // its constructor shows that through IsInitialized() and not by throwing.
    return new (std::nothrow) Endpoint(info);
}

}  // namespace

void VokSetupServer::AddPlayers(std::uint8_t systemID, const KQArray<KQObject*>& playerInfos, bool isLocal) {
    KQGEServer::AddPlayers(systemID, playerInfos, isLocal);
    const auto all = KQMessageRoute::MasterSendAll(kSystemChannel_All);
    // Everybody, not just the new console, is sent the systems in the table, all on channel 1.
    ForEachAnnouncedSystem([&](KQSystemIDValue c) { SendAddLogicalSystem(all, c, 1, MasterValue(c)); });
    SendAddLogicalSystem(all, systemID, 1, isLocal ? kSystemScope_Master : kSystemScope_Slaves);
    const IVokStateMgr* state = IVokStateMgr::Get();
    const bool autoServe = state && state->IsLaunchFlagSet(kLaunchFlag_AutoServe);
    const bool master = IKQSystemDirectory::Get()->GetMasterSystemID(kSystemChannel_Sim) == systemID;
    // The state is 5 only when the launch flag is set and this system is the master of the
    // simulation's channel; a missing state manager counts as a clear flag and gives 1.
    SendPlayerState(systemID, autoServe && master ? 5 : 1);
}

KQGameNetwork* VokSetupServer::Create(KQXboxQDPNetworkInfo* info) { return Make<VokSetupServer>(info); }

VokActionServer::VokActionServer(KQXboxQDPNetworkInfo* info) : KQGEServer(info) {
    if (IsInitialized()) RegisterActionEvents(this);
}

void VokActionServer::AddPlayers(std::uint8_t systemID, const KQArray<KQObject*>& playerInfos, bool isLocal) {
    KQGEServer::AddPlayers(systemID, playerInfos, isLocal);
    // Only the new console is told of the systems in the table, each on channel 1 or 5 by whether
    // it is in the simulation already. The new system is then announced to everybody on 5 without
    // asking ActionChannel.
    ForEachAnnouncedSystem([&](KQSystemIDValue c) {
        SendAddLogicalSystem(KQMessageRoute::MasterSend(kSystemChannel_All), c, ActionChannel(c), MasterValue(c),
                             systemID);
    });
    SendAddLogicalSystem(KQMessageRoute::MasterSendAll(kSystemChannel_All), systemID, 5,
                         isLocal ? kSystemScope_Master : kSystemScope_Slaves);
    SendPlayerState(systemID, 2);
}

KQGameNetwork* VokActionServer::Create(KQXboxQDPNetworkInfo* info) { return Make<VokActionServer>(info); }

void VokReviewServer::AddPlayers(std::uint8_t systemID, const KQArray<KQObject*>& playerInfos, bool isLocal) {
    KQGEServer::AddPlayers(systemID, playerInfos, isLocal);
    const auto all = KQMessageRoute::MasterSendAll(kSystemChannel_All);
    // As in the lobby everybody is told, but a system not in the simulation's set goes out on
    // channel 5; the new one is placed on 1 directly.
    ForEachAnnouncedSystem([&](KQSystemIDValue c) { SendAddLogicalSystem(all, c, ActionChannel(c), MasterValue(c)); });
    SendAddLogicalSystem(all, systemID, 1, isLocal ? kSystemScope_Master : kSystemScope_Slaves);
    SendPlayerState(systemID, 1);
}

KQGameNetwork* VokReviewServer::Create(KQXboxQDPNetworkInfo* info) { return Make<VokReviewServer>(info); }

KQGameNetwork* LocalSplitScreen::Create(KQXboxQDPNetworkInfo* info) { return Make<LocalSplitScreen>(info); }

VokSetupClient::VokSetupClient(KQXboxQDPNetworkInfo* info) : KQGEClient(info) {
    if (IsInitialized()) VokMsg_DownloadData::Register(this);
}

VokSetupClient::~VokSetupClient() { UnregisterMessageType(kVokMsgType_DownloadData); }

KQGameNetwork* VokSetupClient::Create(KQXboxQDPNetworkInfo* info) { return Make<VokSetupClient>(info); }

VokActionClient::VokActionClient(KQXboxQDPNetworkInfo* info) : KQGEClient(info) {
    if (!IsInitialized()) return;
    RegisterActionEvents(this);
    // Respawns and object creation and deletion are registered on the client's end;
    // VokActionServer adds just the shared events.
    VokMsg_RespawnHuman::Register(this);
    VokMsg_DeleteGameObject::Register(this);
    VokMsg_CreateGameObject::Register(this);
}

KQGameNetwork* VokActionClient::Create(KQXboxQDPNetworkInfo* info) { return Make<VokActionClient>(info); }
