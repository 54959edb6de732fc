// The avatar hand-over (request on the master, assignment everywhere, local confirmation),
// observing a soldier, the next and previous team-member and team-leader switches with the
// respawn request of a dead soldier, the spawn-zone view requests and the actor count.
#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "data/character/ActorData.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerIDSet.h"
#include "state/IVokNetworkMgr.h"
#include "sim/objects/ISimHuman.h"
#include "sim/objects/ISimHumanControl.h"
#include "sim/payloads/AssignControlAvatarData.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/avatars/ISimSquadRoster.h"
#include "simulation/camera/SimCamera.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

using Handler = KQGameMessageHandler<VokSimulationMgr>;

// All bits set is also what a signed -1 becomes when cast to unsigned, so ids taken from an
// AssignControlAvatarData can be compared with it directly.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// One row serves both registering and unregistering, so a message added to the table is taken off
// the bus again without further code.
struct AvatarMessage {
    std::uint16_t mID;
    Handler::Method mMethod;
    KQSenderRights mRights = {};  // who besides this console may send it
};
// The three hand-over messages share one handler, which tells them apart by message id. Rows that
// name no rights keep the empty default.
const AvatarMessage kAvatarMessages[] = {
    {kMsgID_RequestControlAvatar, &VokSimulationMgr::HandleNewAvatar, KQSenderRights::HostOrOwner()},
    {kMsgID_AssignControlAvatar, &VokSimulationMgr::HandleNewAvatar, KQSenderRights::Host()},
    {kMsgID_LocalControlAvatar, &VokSimulationMgr::HandleNewAvatar, KQSenderRights::Host()},
    {kMsgID_RequestObserveHuman, &VokSimulationMgr::HandleObserveHuman, KQSenderRights::Owner()},
    {kMsgID_FollowNextTeamLeader, &VokSimulationMgr::HandleFollowNextTeamLeader},
    {kMsgID_FollowLastTeamLeader, &VokSimulationMgr::HandleFollowLastTeamLeader},
    {kMsgID_FollowNextTeamMember, &VokSimulationMgr::HandleFollowNextTeamMember},
    {kMsgID_FollowLastTeamMember, &VokSimulationMgr::HandleFollowLastTeamMember},
    {kMsgID_ObserveNextSpawnZone, &VokSimulationMgr::HandleObserveNextSpawnZone},
    {kMsgID_ObservePrevSpawnZone, &VokSimulationMgr::HandleObservePrevSpawnZone},
    {kMsgID_AllActorsSent, &VokSimulationMgr::HandleAllActorsSent, KQSenderRights::Host()},
};

// An unsigned 32-bit payload of either 32-bit unsigned class.
bool ReadID(const KQGameMessage* msg, std::uint32_t index, std::uint32_t& id) {
    // Senders in this file use both kinds: RequestViewSwitch adds its ids as unsigned int,
    // SendFollowHuman with AddPayloadULong.
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQUInt)) {
        id = load->GetUInt();
        return true;
    }
    if (const KQObject* load = msg->GetPayloadChecked(index, kClassID_KQULong)) {
        id = load->GetULong();
        return true;
    }
    // The caller's id is left as it was, which is why callers start it at kNone.
    return false;
}

// The listed soldier of that id (any object that is not a soldier counts as none).
VokSimController* SoldierOf(std::uint32_t id) {
    if (id == kNone) return nullptr;
    VokSimController* soldier = sim_lookup::GetSimHuman(id);
    // A result other than null has a soldier interface. Callers rely on this and use
    // GetSimHumanInterfaceConst() without testing it again.
    return soldier && soldier->GetSimHumanInterfaceConst() ? soldier : nullptr;
}

// Gives null for a null soldier and for one whose class lacks the control interface, so the result
// has to be tested before use.
ISimHumanControl* ControlOf(VokSimController* soldier) { return dynamic_cast<ISimHumanControl*>(soldier); }

bool IsMultiplayer() { return IVokStateMgr::Get()->InMultiplayerMode(); }

// Guards the requests that one system must decide. A missing system directory counts as not being
// the master, and the caller returns at once on false.
bool OnSimMaster(const char* who) {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const bool master = systems && systems->IsMaster(kSystemChannel_Sim);
    KQASSERT_TEXT(master, "IVokRulesMgr::Get()->IsMaster( kSystemChannel_Sim )");
    if (!master) KQChannelLine(0, who, " - handled on the master of the simulation only, ignored");
    return master;
}

KQSystemIDValue LocalSystem() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems ? systems->GetLocalSystemID() : 0;
}

KQPlayerIDSet OnePlayer(std::uint8_t player) {
    KQPlayerIDSet set;
    set.AddPlayer(KQPlayerID(player));
    return set;
}

KQUnicodeString Wide(const KQString& text) {
    KQUnicodeString wide;
    wide.Set(text.CStr());
    return wide;
}

// The local controller whose avatar the soldier is; kNoLocalPlayer when none.
std::uint32_t PlayerNdxForAvatar(std::uint32_t id) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Inactive controllers are skipped, so an avatar id still stored for one of them does not
    // match. The lowest matching controller wins.
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (state->IsPlayerActive(c) && state->GetAvatarID(c) == id) return c;
    return kNoLocalPlayer;
}

// kMsgID_FollowHuman for one player, by the route.
void SendFollowHuman(std::uint32_t id, std::uint8_t player, KQMessageRoute route) {
    // The player byte holds both system and controller: the controller part becomes the sender
    // index, while the whole byte goes out as payload 1 and as the single destination.
    KQSendMessage(kMsgID_FollowHuman, route, [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(KQPlayerID(player).mControllerIdx);
        out->AddPayloadULong(id);
        out->AddPayload(static_cast<unsigned char>(player));
        out->SetDestinationSet(OnePlayer(player));
    });
}

}  // namespace

// The name an actor shows when no player controls it: its second name, else its name.
KQUnicodeString VokSimulationMgr::AvatarActorName(const VokSimController* soldier) {
    const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
    const ActorData* actor = human ? human->GetActorDataConst() : nullptr;
    // Without actor data the controller's own actor name stands in, so an AI soldier is still
    // given a name from what is known here.
    if (!actor) return Wide(soldier->GetActorName());
    return Wide(actor->GetSecondName().IsEmpty() ? actor->GetName() : actor->GetSecondName());
}

// Empty when there is no network manager or it knows no such player.
KQUnicodeString VokSimulationMgr::AvatarPlayerName(std::uint8_t player) {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    const VokPlayerInfo* info = network ? network->GetPlayerInfo(KQPlayerID(player)) : nullptr;
    return info ? Wide(info->GetDisplayName()) : KQUnicodeString();
}

void VokSimulationMgr::RegisterAvatarHandlers(VokSimulationMgr* self) {
    for (const AvatarMessage& each : kAvatarMessages) Handler::Register(self, each.mID, each.mMethod, each.mRights, 0);
}

// Walks the same table as the registration. With no message manager there is nothing to unregister
// from.
void VokSimulationMgr::UnregisterAvatarHandlers(VokSimulationMgr* self) {
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (!bus) return;
    for (const AvatarMessage& each : kAvatarMessages) bus->UnregisterProcessor(each.mID, self);
}

// Last leg of the hand-over, sent by AssignAvatar on the system the player belongs to.
// ConfirmLocalAvatar takes the controller from the destination set and not from payload 1, so
// without that set it would find no controller and drop the message.
void VokSimulationMgr::SendLocalControlAvatar(std::uint32_t gameObjectID, std::uint8_t player) {
    KQSendMessage(kMsgID_LocalControlAvatar, KQMessageRoute::Send(), [&](KQGameMessage* msg) {
        msg->SetSenderPlayerNdx(KQPlayerID(player).mControllerIdx);
        msg->AddPayloadULong(gameObjectID);
        msg->AddPayload(static_cast<unsigned char>(player));
        // The one player, so that a system with two players gives the soldier to the right one.
        msg->SetDestinationSet(OnePlayer(player));
    });
}

// --- The hand-over

void VokSimulationMgr::HandleNewAvatar(KQGameMessage* msg) {
    if (!msg) return;
    switch (msg->GetMessageID()) {
        case kMsgID_RequestControlAvatar: RequestAvatar(msg); break;
        case kMsgID_AssignControlAvatar: AssignAvatar(msg); break;
        case kMsgID_LocalControlAvatar: ConfirmLocalAvatar(msg); break;
        default: break;
    }
}

// Decides on the master whether a hand-over may happen. No soldier is changed here: a request that
// passes the checks is broadcast as a record, and AssignAvatar makes the change when that record
// arrives.
void VokSimulationMgr::RequestAvatar(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleNewAvatar";
    if (!mAvatarMessages || !OnSimMaster(kWho)) return;
    std::uint32_t newID = kNone;
    std::uint32_t oldID = kNone;
    const KQObject* playerLoad = msg->GetPayloadChecked(0, kClassID_KQUChar);
    if (!playerLoad || !ReadID(msg, 1, newID) || !ReadID(msg, 2, oldID)) {
        KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUInt, kClassID_KQUInt}, kWho);
        return;
    }
    const std::uint8_t player = playerLoad->GetUChar();
    // Only the system the player belongs to asks for that player.
    if (!KQMaySend(msg, KQSenderRight::OwnerOf(player), kWho)) return;
    // Tested after the sender check, so a request from the wrong system is turned away first
    // whether switching is on or off.
    if (!mAvatarSwitchEnabled) {
        KQChannelLine(0, kWho, " - switching soldiers is off, the request of player ", static_cast<int>(player), " is ignored");
        return;
    }
    VokSimController* newAvatar = SoldierOf(newID);
    VokSimController* oldAvatar = SoldierOf(oldID);
    KQASSERT(newAvatar);
    KQASSERT(oldAvatar);
    if (!newAvatar || !oldAvatar) {
        // Names the soldier that is missing: the old one if the new one was found, otherwise the
        // new one, also when both are missing.
        KQChannelLine(0, kWho, " - no soldier ", newAvatar ? oldID : newID, ", ignored");
        return;
    }
    // The soldier given up must be the one the player controls now.
    if (oldAvatar->GetSimHumanInterfaceConst()->GetPlayerID() != player || oldAvatar->IsAIControlled()) {
        KQChannelLine(0, kWho, " - soldier ", oldID, " is not the avatar of player ", static_cast<unsigned>(player),
                      ", ignored");
        return;
    }
    // Of two players asking for the same soldier, the second is refused once the first hand-over
    // has taken effect. A request naming one soldier as both old and new ends here too, since the
    // check above has just established that it is not under AI control.
    if (!newAvatar->IsAIControlled()) {
        KQChannelLine(0, kWho, " - soldier ", newID, " is controlled by a player already, ignored");
        return;
    }
    AssignControlAvatarData* record = AssignControlAvatarData::Create();
    record->SetAvatarPlayerID(player);
    record->SetNewID(static_cast<std::int32_t>(newID));
    record->SetOldID(static_cast<std::int32_t>(oldID));
    // The soldier given up goes back to its actor's name and the one taken gets the player's name.
    // The order, old before new, is the one in which AssignAvatar reads them back.
    if (IsMultiplayer()) record->SetNames(AvatarActorName(oldAvatar), AvatarPlayerName(player));
    KQSendMessage(kMsgID_AssignControlAvatar, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* out) { out->AddPayload(static_cast<KQObject*>(record)); });
    // Gives back the reference from Create once the message has been built and sent; the record
    // must not be touched after this.
    record->Release();
}

// Carries out the hand-over on each system that receives the record. Either side may be absent,
// marked by an id equal to kNone, and then the other side is still handled.
void VokSimulationMgr::AssignAvatar(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleNewAvatar";
    const auto* avatarData =
        dynamic_cast<const AssignControlAvatarData*>(msg->GetPayloadChecked(0, kClassID_AssignControlAvatarData));
    KQASSERT(avatarData);
    if (!avatarData) {
        KQChannelLine(0, "VokSimulationMgr::HandleNewAvatar - THis is really bad. No AssignCOntrolAvatarData found in "
                         "the message");
        return;
    }
    // The getter fills the byte through a reference, so it starts as undefined in case nothing is
    // written.
    std::uint8_t playerByte = kPlayerID_Undefined;
    avatarData->GetAvatarPlayerID(playerByte);
    const KQPlayerID player(playerByte);
    // The record's ids are signed. A stored -1 becomes 0xFFFFFFFF here, which equals kNone and
    // means that no soldier is named on that side.
    const auto newID = static_cast<std::uint32_t>(avatarData->GetNewID());
    const auto oldID = static_cast<std::uint32_t>(avatarData->GetOldID());
    VokSimController* newAvatar = SoldierOf(newID);
    VokSimController* oldAvatar = SoldierOf(oldID);
    // A named soldier that is not here stops the hand-over: half of it would leave the two
    // soldiers' owners at odds with the other systems.
    if ((newID != kNone && !newAvatar) || (oldID != kNone && !oldAvatar)) {
        KQChannelLine(0, kWho, " - no soldier ", newID != kNone && !newAvatar ? newID : oldID, ", ignored");
        return;
    }
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    const KQSystemIDValue master = systems ? systems->GetMasterSystemID(kSystemChannel_Sim) : 0;
    // Control first, then the owner: an object the AI controls takes its default name with
    // its new owner, one a player controls keeps its own.
    if (newAvatar) {
        // Control is set by controller index, whereas the owner on the next line is the player's
        // system; both come from the same player byte.
        if (ISimHumanControl* control = ControlOf(newAvatar)) control->SetPlayerControlled(player.mControllerIdx);
        newAvatar->SetOwner(player.mSystemID);
        // Sent after control and owner are in place, and just from the player's own system,
        // because the confirmation resets local control state and turns that player's view.
        if (LocalSystem() == player.mSystemID) SendLocalControlAvatar(newID, playerByte);
    }
    if (oldAvatar) {
        if (ISimHumanControl* control = ControlOf(oldAvatar)) control->SetAIControlled();
        // A soldier given back to the AI belongs to the simulation's master, whichever system its
        // former player was on.
        oldAvatar->SetOwner(master);
    }
    KQUnicodeString oldName;
    KQUnicodeString newName;
    // Names are set after both owner changes: the default name an AI soldier takes with its new
    // owner would otherwise replace the one given here.
    if (avatarData->GetNames(oldName, newName)) {
        if (ISimHumanControl* control = newAvatar ? ControlOf(newAvatar) : nullptr) control->SetDisplayName(newName);
        if (ISimHumanControl* control = oldAvatar ? ControlOf(oldAvatar) : nullptr) control->SetDisplayName(oldName);
    }
    // The new soldier takes over the night vision of the old one. The message toggles, so it may
    // go out just when the two differ: old on and new off gives one toggle and ends with on, while
    // both on sends nothing, as a toggle would switch it off.
    if (newAvatar && oldAvatar &&
        newAvatar->GetSimHumanInterfaceConst()->IsNightVisionOn() != oldAvatar->GetSimHumanInterfaceConst()->IsNightVisionOn()) {
        // Every system runs the assignment, so each toggles its own copy once.
        KQSendMessage(kMsgID_ToggleNightVision, KQMessageRoute::SendScope0(kSystemChannel_Sim), [&](KQGameMessage* out) {
            out->AddPayloadULong(newID);
            out->AddPayload(true);
        });
    }
    // Repeats the activation on this system after the change of control. While updates are not
    // active nothing is sent, so a hand-over does not start them.
    if (AreObjectUpdatesActive()) {
        KQSendMessage(kMsgID_ActivateUpdates, KQMessageRoute::SendLocal(), [](KQGameMessage* out) { out->AddPayload(true); });
    }
}

// Runs for the local player named by the message's destination: it resets the soldier's control
// state and then has that player's view follow the soldier.
void VokSimulationMgr::ConfirmLocalAvatar(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleNewAvatar";
    std::uint32_t id = kNone;
    if (!ReadID(msg, 0, id)) {
        KQHasPayloads(msg, {kClassID_KQULong}, kWho);
        return;
    }
    const KQSystemIDValue local = LocalSystem();
    // The low four bits stand for the controllers of this system, one bit each.
    const std::uint8_t controllers = msg->GetDestination().GetSystemPlayers(local) & 0xF;
    std::uint32_t controller = kNoLocalPlayer;
    // Bits 0010 give controller 1. With several bits set the highest wins, so 0101 gives
    // controller 2; with none set the controller stays kNoLocalPlayer.
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (controllers & (1u << c)) controller = c;
    KQASSERT_TEXT(controller != kNoLocalPlayer, "avatarPlayerID.mPlayerID != kInvalidPlayerID");
    if (controller == kNoLocalPlayer || id == kNone) return;
    KQASSERT_TEXT(!IVokStateMgr::Get()->InObserverMode(controller),
                  "!IVokStateMgr::Get()->InObserverMode(avatarPlayerID.mControllerIdx)");
    VokSimController* obj = SoldierOf(id);
    KQASSERT(obj);
    if (!obj) {
        KQChannelLine(0, kWho, " - no soldier ", id, ", ignored");
        return;
    }
    // The control state is reset before the follow message goes out, so the view turns to a
    // soldier that is ready for its new player.
    if (ISimHumanControl* control = ControlOf(obj)) control->ResetControlState(AreObjectUpdatesActive());
    // The full player byte is rebuilt from the local system and the controller, because the
    // destination bits give just the controller.
    SendFollowHuman(id, KQPlayerID::Make(local, controller).GetByte(), KQMessageRoute::Send());
}

// --- Observing

void VokSimulationMgr::HandleObserveHuman(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleObserveHuman";
    if (!msg || !OnSimMaster(kWho)) return;
    std::uint32_t objID = kNone;
    const KQObject* requesterLoad = msg->GetPayloadChecked(0, kClassID_KQUChar);
    if (!requesterLoad || !ReadID(msg, 1, objID)) {
        KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUInt}, kWho);
        return;
    }
    const std::uint8_t requester = requesterLoad->GetUChar();
    // Payload 0 names the player whose view will move, so the sender is checked against that
    // player before anything is done on its behalf.
    if (!KQMaySend(msg, KQSenderRight::OwnerOf(requester), kWho)) return;
    VokSimController* soldier = SoldierOf(objID);
    if (!soldier) return;
    if (IsMultiplayer()) {
        // In multiplayer a player may watch soldiers of its own company, unless CanObserveAnyone
        // lifts the limit. The companies come from the roster by player id, not from the soldier's
        // team.
        if (!CanObserveAnyone(requester)) {
            const std::uint8_t observee = soldier->GetSimHumanInterfaceConst()->GetPlayerID();
            const std::int32_t requesterCompany = mRoster->GetCompanyOfPlayer(requester);
            const std::int32_t observeeCompany = mRoster->GetCompanyOfPlayer(observee);
            if (requesterCompany != observeeCompany) {
                KQChannelLine(0, "VokSimulationMgr::HandleObserveHuman: System ID ",
                              static_cast<unsigned>(KQPlayerID(requester).mSystemID), " requested to observe human ",
                              objID, " whose owner is SystemID ", static_cast<unsigned>(soldier->GetOwner()),
                              " but they do not share the same company.");
                KQChannelLine(0, "    Requestor: Company = ", requesterCompany);
                KQChannelLine(0, "    Observee:  Company = ", observeeCompany);
                return;
            }
        }
    } else {
        KQASSERT_TEXT(IVokStateMgr::Get()->InObserverMode(soldier->GetSimHumanInterfaceConst()->GetPlayerNdx()),
                      "IVokStateMgr::Get()->InObserverMode(VokObjectMgr::Get()->GetSimHuman(objID)->GetPlayerNdx())");
    }
    // The answer goes to the requester alone. Observing changes neither control nor owner, so no
    // assignment is sent.
    SendFollowHuman(objID, requester, KQMessageRoute::MasterSend(kSystemChannel_Sim));
}

// --- Team-member and team-leader switches

bool VokSimulationMgr::CheckRespawn(VokSimController* soldier) {
    // True means that the button press has been spent on a respawn, and the caller must not switch
    // soldiers as well. A living soldier gives false, and the switch goes on.
    if (!soldier || !soldier->IsDead()) return false;
    const std::uint32_t id = soldier->GetGameObjectID();
    KQChannelLine(0, "***Dead and thinking about respawn. Dead guy ID: ", id);
    // The rules must allow the respawn and the soldier must belong to a local player. A dead
    // soldier that fails either test leaves the press free for a switch.
    if (!mRoster->CanRespawn(id) || !soldier->IsLocalPlayerControlled()) return false;
    ISimHumanControl* control = ControlOf(soldier);
    // Further presses while waiting still count as spent: they send no second request and do not
    // move the view away.
    if (control && control->IsRespawnRequested()) return true;
    KQChannelLine(0, "***Respawning*** Dead guy ID: ", id);
    // One request per death: the soldier clears the mark when it comes back.
    if (control) control->SetRespawnRequested(true);
    KQSendMessage(kMsgID_RespawnRequest, KQMessageRoute::SendScope2(kSystemChannel_Sim),
                  [&](KQGameMessage* out) { out->AddPayload(static_cast<unsigned int>(id)); });
    return true;
}

// Asks the master for the switch and changes nothing here. The payload order must match the
// readers: HandleObserveHuman takes the player and the new id, RequestAvatar also the old id as
// payload 2.
void VokSimulationMgr::RequestViewSwitch(std::uint32_t newID, std::uint32_t oldID, std::uint32_t controller) {
    const std::uint8_t player = KQPlayerID::Make(LocalSystem(), controller).GetByte();
    // Observer mode is read at this moment, so a player whom FollowTeamMember has just made an
    // observer sends the observe request and not the control request.
    const bool observer = IVokStateMgr::Get()->InObserverMode(controller);
    KQSendMessage(observer ? kMsgID_RequestObserveHuman : kMsgID_RequestControlAvatar,
                  KQMessageRoute::SendScope2(kSystemChannel_Sim), [&](KQGameMessage* out) {
                      out->SetSenderPlayerNdx(static_cast<std::uint8_t>(controller));
                      out->AddPayload(static_cast<unsigned char>(player));
                      out->AddPayload(static_cast<unsigned int>(newID));
                      if (!observer) out->AddPayload(static_cast<unsigned int>(oldID));
                  });
}

bool VokSimulationMgr::IsSwitchCandidate(std::uint32_t company, std::uint32_t platoon, std::uint32_t team,
                                         std::uint32_t member, bool aiOnly, std::uint32_t& id) const {
    if (mRoster->GetMemberState(company, platoon, team, member) != ISimSquadRoster::kMemberInPlay) return false;
    const std::int32_t memberID = mRoster->GetMemberID(company, platoon, team, member);
    // A negative id marks a slot without a soldier, and the cast below would turn it into a huge
    // one.
    if (memberID < 0) return false;
    // A soldier to be taken over must be present here and under AI control. For mere watching the
    // roster's word is enough, and the soldier is not looked up.
    if (aiOnly) {
        const VokSimController* soldier = SoldierOf(static_cast<std::uint32_t>(memberID));
        if (!soldier || !soldier->IsAIControlled()) return false;
    }
    // Written on success alone, so a failed test leaves the caller's id untouched and the search
    // can simply go on.
    id = static_cast<std::uint32_t>(memberID);
    return true;
}

// Searches the rest of the own team, then the other teams in a ring, then the remaining part of
// the own team, and stops at the first candidate. For member 2 of 4 in team 1 of 3, forward tries
// member 3, teams 2 and 0, then members 0 and 1; backward tries members 1 and 0, teams 0 and 2
// from their last members down, then member 3.
bool VokSimulationMgr::FindTeamMember(std::uint32_t& id, bool aiOnly, std::uint32_t controller, bool forward) const {
    const std::uint8_t player = KQPlayerID::Make(LocalSystem(), controller).GetByte();
    // Multiplayer observers are not tied to one platoon, so their search walks the controller list
    // instead of the roster.
    if (IsMultiplayer() && IVokStateMgr::Get()->InObserverMode(controller))
        return forward ? FindNextObservee(id, !CanObserveAnyone(player), controller)
                       : FindPrevObservee(id, !CanObserveAnyone(player), controller);
    // The search starts from the soldier in view, which need not be the player's avatar.
    const SimCamera* camera = GetSimCamera(controller);
    const IVokSimController* target = camera ? camera->GetTarget() : nullptr;
    KQASSERT_TEXT(target, "target != NULL");
    const ISimHuman* human = target ? target->GetSimHumanInterfaceConst() : nullptr;
    // All four numbers are cast to unsigned below, where a -1 would become 4294967295, so a
    // soldier without a full place in the roster ends the search here.
    if (!human || target->GetTeam() < 0 || human->GetPlatoonID() < 0 || human->GetFireTeamID() < 0 ||
        human->GetMemberIndex() < 0)
        return false;
    const auto company = static_cast<std::uint32_t>(target->GetTeam());
    const auto platoon = static_cast<std::uint32_t>(human->GetPlatoonID());
    const auto team = static_cast<std::uint32_t>(human->GetFireTeamID());
    const auto own = static_cast<std::uint32_t>(human->GetMemberIndex());
    const std::uint32_t members = mRoster->GetMemberCount(company, platoon, team);
    const std::uint32_t teams = mRoster->GetFireTeamCount(company, platoon);
    const auto test = [&](std::uint32_t t, std::uint32_t m) { return IsSwitchCandidate(company, platoon, t, m, aiOnly, id); };
    if (forward) {
        for (std::uint32_t m = own + 1; m < members; ++m)
            if (test(team, m)) return true;
        if (teams > 1) {
            // The walk ends on coming back to the own team. The test team < teams is needed for
            // that: with team 5 of 2, t would go 0, 1, 0, 1 and never equal 5.
            for (std::uint32_t t = (team + 1) % teams; t != team && team < teams; t = (t + 1) % teams)
                for (std::uint32_t m = 0, n = mRoster->GetMemberCount(company, platoon, t); m < n; ++m)
                    if (test(t, m)) return true;
        }
        for (std::uint32_t m = 0; m < own && m < members; ++m)
            if (test(team, m)) return true;
        return false;
    }
    // The start is capped at the member count in case the own index lies beyond it. The count is
    // compared before it is lowered, so member 0 is still tried and the loop ends without
    // wrapping.
    for (std::uint32_t m = own < members ? own : members; m-- > 0;)
        if (test(team, m)) return true;
    if (teams > 1) {
        // Adding teams first keeps the unsigned value from going below zero. For team 0 of 3, (0 +
        // 3 - 1) % 3 gives 2, whereas 0 - 1 would wrap to 4294967295, which modulo 3 is 0 again.
        for (std::uint32_t t = (team + teams - 1) % teams; t != team && team < teams; t = (t + teams - 1) % teams)
            for (std::uint32_t m = mRoster->GetMemberCount(company, platoon, t); m-- > 0;)
                if (test(t, m)) return true;
    }
    // Stops above the own index: with 4 members and own 2, member 3 is tried and 2 is not.
    for (std::uint32_t m = members; m-- > own + 1;)
        if (test(team, m)) return true;
    return false;
}

bool VokSimulationMgr::FindNextTeamMember(std::uint32_t& id, bool aiOnly, std::uint32_t controller) const {
    return FindTeamMember(id, aiOnly, controller, true);
}

bool VokSimulationMgr::FindPrevTeamMember(std::uint32_t& id, bool aiOnly, std::uint32_t controller) const {
    return FindTeamMember(id, aiOnly, controller, false);
}

// Walks the controller list in a ring from the soldier being watched and returns the next living
// one that qualifies. Unlike FindTeamMember it sets the id to kNone at the start, so a failed
// search loses the caller's value.
bool VokSimulationMgr::FindObservee(std::uint32_t& id, bool sameCompany, std::uint32_t controller, bool forward) const {
    id = kNone;
    const IVokStateMgr* state = IVokStateMgr::Get();
    // The followed soldier is the starting point, the camera's target the second choice. With
    // neither, the walk begins at an end of the list.
    const VokSimController* observed = SoldierOf(state->GetFollowedHumanID(controller));
    if (!observed) {
        const SimCamera* camera = GetSimCamera(controller);
        const IVokSimController* target = camera ? camera->GetTarget() : nullptr;
        observed = target ? SoldierOf(target->GetGameObjectID()) : nullptr;
    }
    std::int32_t company = observed ? observed->GetTeam() : ISimSquadRoster::kNoCompany;
    // Nobody is being watched, so the requesting player's own company sets the limit.
    if (!observed) company = mRoster->GetCompanyOfPlayer(KQPlayerID::Make(LocalSystem(), controller).GetByte());
    // mHead and mTail only bound the list and are no controllers to return. An empty list has
    // mHead followed directly by mTail.
    const VokSimController* end = &mTail;
    const VokSimController* first = mHead.GetNext();
    if (first == end) return false;
    // A controller without a next link is not in the list and cannot be stepped from, so it is
    // treated like having no start.
    const VokSimController* start = observed && observed->GetNext() ? observed : nullptr;
    // Steps one place and jumps over the bounding ends. In a list A, B, C, forward from C gives A
    // and backward from A gives C; from null it gives A or C by direction.
    const auto step = [&](const VokSimController* c) -> const VokSimController* {
        if (forward) {
            const VokSimController* next = c ? c->GetNext() : first;
            return next == end ? first : next;
        }
        const VokSimController* prev = c ? c->GetPrev() : end->GetPrev();
        return prev == &mHead ? end->GetPrev() : prev;
    };
    const VokSimController* c = step(start);
    // With start B in A, B, C the walk visits C and A and stops on reaching B. With no start, c
    // never equals null, and the count of controllers ends the walk after one round.
    for (std::uint32_t guard = CountControllers(); guard > 0 && c != start; --guard, c = step(c)) {
        if (!c->IsSimHuman() || c->IsDead()) continue;
        const ISimHuman* human = c->GetSimHumanInterfaceConst();
        if (!human || c->GetTeam() < 0 || human->GetPlatoonID() < 0 || human->GetFireTeamID() < 0) continue;
        const KQString name = mRoster->GetFireTeamName(static_cast<std::uint32_t>(c->GetTeam()),
                                                       static_cast<std::uint32_t>(human->GetPlatoonID()),
                                                       static_cast<std::uint32_t>(human->GetFireTeamID()));
        // Just soldiers whose fire team's name contains one of these two parts can be watched;
        // others are passed over whatever their company.
        if (!name.Contains("_Alpha") && !name.Contains("_Bravo")) continue;
        if (sameCompany && c->GetTeam() != company) continue;
        id = c->GetGameObjectID();
        return true;
    }
    return false;
}

bool VokSimulationMgr::FindNextObservee(std::uint32_t& id, bool sameCompany, std::uint32_t controller) const {
    return FindObservee(id, sameCompany, controller, true);
}

bool VokSimulationMgr::FindPrevObservee(std::uint32_t& id, bool sameCompany, std::uint32_t controller) const {
    return FindObservee(id, sameCompany, controller, false);
}

// Serves both directions. It works out what the press means in this order: a respawn, a switch of
// control to an AI soldier, or a change of the soldier being watched.
void VokSimulationMgr::FollowTeamMember(KQGameMessage* msg, bool forward) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleFollowNextTeamMember";
    if (!msg) return;
    std::uint32_t followed = kNone;
    const KQObject* ignore = msg->GetPayloadChecked(1, kClassID_KQBool);
    // The id in payload 0 has to be present but decides nothing further: the soldier is taken from
    // the sender's camera.
    if (!ReadID(msg, 0, followed) || !ignore) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQBool}, kWho);
        return;
    }
    const std::uint32_t whichController = msg->GetSenderPlayerNdx();
    KQASSERT_TEXT(whichController < kMaxSplitScreenViews, "whichController < kMaxSplitScreenViews");
    // A true in payload 1 tells the handler to leave the press alone.
    if (whichController >= kMaxSplitScreenViews || ignore->GetBool()) return;
    SimCamera* camera = GetSimCamera(whichController);
    IVokSimController* target = camera ? camera->GetTarget() : nullptr;
    KQASSERT_TEXT(target, "target != NULL");
    VokSimController* soldier = target ? SoldierOf(target->GetGameObjectID()) : nullptr;
    if (!soldier) return;
    const std::uint32_t oldID = soldier->GetGameObjectID();
    // Comes before the search, since a dead soldier about to respawn must keep its player.
    if (CheckRespawn(soldier)) return;
    IVokStateMgr* state = IVokStateMgr::Get();
    std::uint32_t found = kNone;
    bool have = false;
    // The view is on the player's own avatar, so a switch means taking control, and the first
    // search accepts AI soldiers alone.
    if (state->GetAvatarID(whichController) == oldID) {
        KQASSERT_TEXT(state->InObserverMode(whichController) == false,
                      "IVokStateMgr::Get()->InObserverMode(whichController) == false");
        have = forward ? FindNextTeamMember(found, true, whichController) : FindPrevTeamMember(found, true, whichController);
        // A dead avatar with no AI soldier left to take makes its player an observer. This has to
        // precede the second search and the request, as both ask for the observer mode.
        if (!have && soldier->IsDead() && state->IsPlayerActive(whichController)) state->SetPlayerObserving(whichController);
    }
    // Reached when watching another soldier or when no AI soldier was found. Soldiers under a
    // player's control are accepted now.
    if (!have)
        have = forward ? FindNextTeamMember(found, false, whichController) : FindPrevTeamMember(found, false, whichController);
    if (have) RequestViewSwitch(found, oldID, whichController);
}

void VokSimulationMgr::HandleFollowNextTeamMember(KQGameMessage* msg) { FollowTeamMember(msg, true); }
void VokSimulationMgr::HandleFollowLastTeamMember(KQGameMessage* msg) { FollowTeamMember(msg, false); }

// Like FollowTeamMember, but moves to another fire team of the platoon and does not try the
// soldiers of the own team.
void VokSimulationMgr::FollowTeamLeader(KQGameMessage* msg, bool forward) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleFollowNextTeamLeader";
    KQASSERT_TEXT(false, "0");
    if (!msg) return;
    std::uint32_t followed = kNone;
    const KQObject* ignore = msg->GetPayloadChecked(1, kClassID_KQBool);
    if (!ReadID(msg, 0, followed) || !ignore) {
        KQHasPayloads(msg, {kClassID_KQULong, kClassID_KQBool}, kWho);
        return;
    }
    if (ignore->GetBool()) return;
    // Here the controller is found from the avatar id in payload 0, not from the message's sender.
    const std::uint32_t controller = PlayerNdxForAvatar(followed);
    KQASSERT_TEXT(controller != kNoLocalPlayer, "playerNdx != kInvalidPlayerNdx");
    if (controller == kNoLocalPlayer) return;
    SimCamera* camera = GetSimCamera(controller);
    IVokSimController* target = camera ? camera->GetTarget() : nullptr;
    KQASSERT_TEXT(target, "target != NULL");
    VokSimController* soldier = target ? SoldierOf(target->GetGameObjectID()) : nullptr;
    if (!soldier || CheckRespawn(soldier)) return;
    const std::uint32_t oldID = soldier->GetGameObjectID();
    std::uint32_t found = kNone;
    bool have = false;
    const std::uint8_t player = KQPlayerID::Make(LocalSystem(), controller).GetByte();
    if (IsMultiplayer() && IVokStateMgr::Get()->InObserverMode(controller)) {
        have = forward ? FindNextObservee(found, !CanObserveAnyone(player), controller)
                       : FindPrevObservee(found, !CanObserveAnyone(player), controller);
    } else {
        const ISimHuman* human = soldier->GetSimHumanInterfaceConst();
        // These become unsigned roster indices below. The soldier interface needs no test, because
        // SoldierOf returns no soldier without one.
        if (soldier->GetTeam() < 0 || human->GetPlatoonID() < 0 || human->GetFireTeamID() < 0) return;
        const auto company = static_cast<std::uint32_t>(soldier->GetTeam());
        const auto platoon = static_cast<std::uint32_t>(human->GetPlatoonID());
        const auto team = static_cast<std::uint32_t>(human->GetFireTeamID());
        const std::uint32_t teams = mRoster->GetFireTeamCount(company, platoon);
        // With a single team there is nowhere to go, and a team number outside the count would
        // keep the ring below from closing.
        if (teams > 1 && team < teams) {
            // From team 2 of 3, forward tries teams 0 and 1, backward 1 and 0.
            for (std::uint32_t t = forward ? (team + 1) % teams : (team + teams - 1) % teams; !have && t != team;
                 t = forward ? (t + 1) % teams : (t + teams - 1) % teams) {
                // The direction affects the order of the teams alone. Within a team the
                // lowest-numbered member in play under AI control is taken, whether or not it
                // leads the team.
                for (std::uint32_t m = 0, n = mRoster->GetMemberCount(company, platoon, t); !have && m < n; ++m)
                    have = IsSwitchCandidate(company, platoon, t, m, true, found);
            }
        }
    }
    if (have) RequestViewSwitch(found, oldID, controller);
}

void VokSimulationMgr::HandleFollowNextTeamLeader(KQGameMessage* msg) { FollowTeamLeader(msg, true); }
void VokSimulationMgr::HandleFollowLastTeamLeader(KQGameMessage* msg) { FollowTeamLeader(msg, false); }

// --- Spawn-zone views and the actor count

void VokSimulationMgr::ObserveSpawnZone(KQGameMessage* msg, bool next) {
    if (!msg) return;
    KQChannelLine(0, next ? "Hey! Got an observe next spawn zone!" : "Hey! Got an observe previous spawn zone!");
    const std::uint8_t controller = msg->GetSenderPlayerNdx();
    if (controller >= kMaxSplitScreenViews) return;
    // The request carries the avatar of the sending controller, so each split-screen player asks
    // for its own soldier.
    const std::uint32_t avatar = IVokStateMgr::Get()->GetAvatarID(controller);
    KQSendMessage(kMsgID_RequestViewOfSpawnZone, KQMessageRoute::SendScope2(kSystemChannel_Sim), [&](KQGameMessage* out) {
        out->SetSenderPlayerNdx(controller);
        out->AddPayload(static_cast<unsigned int>(avatar));
        out->AddPayload(next);
    });
}

void VokSimulationMgr::HandleObserveNextSpawnZone(KQGameMessage* msg) { ObserveSpawnZone(msg, true); }
void VokSimulationMgr::HandleObservePrevSpawnZone(KQGameMessage* msg) { ObserveSpawnZone(msg, false); }

void VokSimulationMgr::HandleAllActorsSent(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokSimulationMgr::HandleAllActorsSent";
    if (!msg) return;
    if (!KQHasPayloads(msg, {kClassID_KQUShort}, kWho)) return;
    // Stored before the test for zero, so an empty scene also replaces an earlier count.
    mAwareControllerCount = msg->GetPayloadUShort(0);
    if (mAwareControllerCount == 0) {
        KQChannelLine(0, "VokSimulationMgr: No actors are in the scene");
        return;
    }
    // Awareness is reset after the new count is stored and before the soldiers look up their actor
    // data.
    if (mAwarenessMgr) mAwarenessMgr->Reset();
    FindHumanActorData();
}

void VokSimulationMgr::FindHumanActorData() {
    // Soldiers without the control interface are skipped.
    for (VokSimController* soldier : mSoldiers)
        if (ISimHumanControl* control = ControlOf(soldier)) control->FindActorData();
}

// Keeps the setting in the manager and passes it to the cameras that exist now; empty slots are
// skipped.
void VokSimulationMgr::SetCameraOverride(bool on) {
    mCameraOverride = on;
    for (SimCamera* camera : mSimCamera) {
        if (!camera) continue;
        camera->SetOverride(on);
        // A reset is asked for on switching the override on. Switching it off leaves the camera to
        // carry on from its present state.
        if (on) camera->RequestReset();
    }
}
