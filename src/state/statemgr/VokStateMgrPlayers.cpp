// The local players: one slot and one player record per controller of this console, and
// the messages that change what they control, follow and are called.
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "sim/IVokSimulationMgr.h"
#include "state/IVokRulesMgr.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

// The name a player record takes when its controller joins: empty until the state
// manager is made, then "defPlaya" until "playerName" stores another.
KQUnicodeString gDefaultLocalPlayerName;

// The controllers of this console that the message's destination names, bit i for
// controller i.
std::uint8_t LocalControllersOf(const KQGameMessage* msg) {
    // The low four bits are kept, one per controller: a destination naming controllers 0 and 2 of
    // this console gives binary 0101. A message that names none of them gives 0.
    return msg->GetDestination().GetSystemPlayers(IVokRulesMgr::Get()->GetLocalSystemID()) & 0xF;
}

// The user id of a player who is not signed in: its player id, no flags.
plat::XUID SubstituteUserID(std::uint8_t playerID) { return plat::XUID{playerID, 0}; }

// Sends one local message that carries a byte for each set bit, lowest controller first: mask
// binary 0101 gives the payloads 0 and 2. An empty mask still sends the message, with no payload
// at all, so a receiver must accept an empty list.
void SendControllers(std::uint16_t id, std::uint8_t mask) {
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        for (std::uint8_t c = 0; c < kMaxSplitScreenViews; ++c)
            if (mask & (1u << c)) msg->AddPayload(static_cast<unsigned char>(c));
    });
}

}  // namespace

// Looks at the type of payload 0 first and then checks all three payloads against the matching
// list. A false result leaves the system untouched. The two bytes behind it are verified here too,
// which is what lets the callers read payloads 1 and 2 by index afterwards.
bool VokStateMgr::ReadSystemMessage(KQGameMessage* msg, std::uint8_t& system, const char* processor) {
    // This console's network layer and the master of every console's channel (its
    // promotion of waiting systems) announce systems, as the registrations say; the id
    // comes as a byte or a char.
    const bool asChar = msg->GetPayloadChecked(0, kClassID_KQChar) != nullptr;
    if (!KQHasPayloads(msg, {asChar ? kClassID_KQChar : kClassID_KQUChar, kClassID_KQUChar, kClassID_KQUChar},
                       processor))
        return false;
    system = asChar ? static_cast<std::uint8_t>(msg->GetPayloadChar(0)) : msg->GetPayloadUChar(0);
    return true;
}

// The range test for code about to change something or hand out a reference: it asserts, and also
// returns the result so that the caller can turn away. The const getters below test the range
// themselves and answer with a default instead.
bool VokStateMgr::IsController(std::uint32_t controller) {
    KQASSERT(controller < kMaxSplitScreenViews);
    return controller < kMaxSplitScreenViews;
}

// Clears the slots alone. The player records and mFirstActivePlayer are not touched here;
// DeactivateAllPlayers is what sets the latter back.
void VokStateMgr::ResetPlayerSlots() {
    for (VokLocalPlayerSlot& slot : mSlots) slot.Reset();
}

bool VokStateMgr::IsPlayerActive(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews && mSlots[controller].mActive;
}

// The observer flag counts only while the slot is active. DeactivateAllPlayers leaves mObserver as
// it was, so without the first test a departed player could still read as an observer.
bool VokStateMgr::InObserverMode(std::uint32_t controller) const {
    return IsPlayerActive(controller) && mSlots[controller].mObserver;
}

// Answered from the player record and not from the slot, so it does not depend on the slot being
// active.
bool VokStateMgr::StartedAsObserver(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews && mPlayerInfo[controller].StartedAsObserver();
}

// Does not ask whether the slot is active: the id last stored is returned even after the player
// was deactivated. Only a controller out of range gives the invalid id.
std::uint32_t VokStateMgr::GetAvatarID(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews ? mSlots[controller].mAvatarID : kInvalidGameObjectID;
}

std::uint32_t VokStateMgr::GetFollowedHumanID(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews ? mSlots[controller].mFollowedHumanID : kInvalidGameObjectID;
}

// The result can always index a slot or a record: when nobody is active the answer is 0. A caller
// that must tell "player 0" from "no player" has to ask IsPlayerActive as well.
std::uint8_t VokStateMgr::GetFirstActivePlayerNdx() const {
    return mFirstActivePlayer < kMaxSplitScreenViews ? mFirstActivePlayer : 0;
}

std::uint8_t VokStateMgr::GetControlLayout(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews ? static_cast<std::uint8_t>(mSlots[controller].mOptions.mControllerConfig) : 0;
}

// Both sides must agree: the game description has to allow the indicator, and the player's own
// option has to be on.
bool VokStateMgr::IsThreatIndicatorOn(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews && mLocalGameInfo->IsFlagSet(kGameInfoFlag_ThreatIndicatorAllowed) &&
           mSlots[controller].mOptions.mShowThreatIndicator != 0;
}

bool VokStateMgr::GetVoiceFlag(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews && mSlots[controller].mOptions.mVoiceOverSpeakers != 0;
}

const KQUnicodeString& VokStateMgr::GetDefaultPlayerName() { return gDefaultLocalPlayerName; }

// Null is taken as an empty name. Records of players who have already joined are not renamed,
// since ActivatePlayer reads this name at the moment of joining.
void VokStateMgr::SetDefaultPlayerName(const char16_t* name) { gDefaultLocalPlayerName = name ? name : u""; }

// Joining marks the slot, names the record, gives it a user id and updates the lowest active
// player. Calling it again for an active controller puts the default name back in its record.
void VokStateMgr::ActivatePlayer(std::uint32_t controller) {
    if (!IsController(controller)) return;
    mSlots[controller].mActive = true;
    VokPlayerInfo& record = mPlayerInfo[controller];
    record.SetName(gDefaultLocalPlayerName.CStr());
    // A signed-in player keeps the online id already in the record. The substitute is made from
    // the player id, so it has to be made again when the console's system id changes, as
    // HandleUpdateLocalSystemID does.
    if (!record.IsLoggedInToLive())
        record.GetOnlineUserInfo().SetOnlineUserId(SubstituteUserID(record.GetPlayerID()));
    // Keeps the lowest active controller whatever the order of joining: if 2 joins, then 1, then
    // 3, the value goes 2, 1, 1.
    if (mFirstActivePlayer == kNoLocalPlayer || controller < mFirstActivePlayer)
        mFirstActivePlayer = static_cast<std::uint8_t>(controller);
}

// Only the active flags are cleared; avatar, followed human, observer flag and options stay in the
// slots. The first player must be reset together with the flags, or ActivatePlayer would compare a
// newcomer with someone who has left and keep the old, lower number.
void VokStateMgr::DeactivateAllPlayers() {
    for (VokLocalPlayerSlot& slot : mSlots) slot.mActive = false;
    mFirstActivePlayer = kNoLocalPlayer;
}

std::uint32_t VokStateMgr::GetActivePlayerCount() const {
    std::uint32_t count = 0;
    for (const VokLocalPlayerSlot& slot : mSlots) count += slot.mActive ? 1 : 0;
    return count;
}

// The mask is built from zero, so whatever the caller passed in is lost. With slots 0 and 3 active
// the result is 1 + 8 = 9.
void VokStateMgr::GetActivePlayerMask(std::uint8_t& mask) const {
    mask = 0;
    for (std::uint8_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (mSlots[c].mActive) mask |= static_cast<std::uint8_t>(1u << c);
}

// An inactive or out of range controller gives kPlayerID_Undefined, so the caller gets no id of a
// record nobody is using.
void VokStateMgr::GetPlayerID(std::uint8_t& playerID, std::uint32_t controller) const {
    playerID = IsPlayerActive(controller) ? mPlayerInfo[controller].GetPlayerID() : kPlayerID_Undefined;
}

// The lowest matching slot wins, and inactive slots are searched too. A caller must compare the
// result with kNoLocalPlayer before using it as an index.
std::uint8_t VokStateMgr::FindPlayerByAvatar(std::uint32_t id) const {
    for (std::uint8_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (mSlots[c].mAvatarID == id) return c;
    return kNoLocalPlayer;
}

std::uint8_t VokStateMgr::FindPlayerByFollowedHuman(std::uint32_t id) const {
    for (std::uint8_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (mSlots[c].mFollowedHumanID == id) return c;
    return kNoLocalPlayer;
}

// Sets the flag without telling anyone. ActivateObserverMode makes the same change and also sends
// the message.
void VokStateMgr::SetPlayerObserving(std::uint32_t controller) {
    KQASSERT(IsPlayerActive(controller) && "IsPlayerActive( avatarNdx )");
    if (IsPlayerActive(controller)) mSlots[controller].mObserver = true;
}

// The flag is set before the message goes out, so a receiver that asks InObserverMode while
// handling it already sees the new state. An inactive controller changes nothing and sends
// nothing.
void VokStateMgr::ActivateObserverMode(std::uint32_t controller) {
    KQASSERT(IsPlayerActive(controller));
    if (!IsPlayerActive(controller)) return;
    mSlots[controller].mObserver = true;
    SendControllers(kMsgID_ActivateObserverMode, static_cast<std::uint8_t>(1u << controller));
}

void VokStateMgr::DeactivateObserverMode(std::uint32_t controller) {
    KQASSERT(IsPlayerActive(controller));
    if (!IsPlayerActive(controller)) return;
    mSlots[controller].mObserver = false;
    SendControllers(kMsgID_DeactivateObserverMode, static_cast<std::uint8_t>(1u << controller));
}

// Names all four controllers, whether or not a player has joined on them.
void VokStateMgr::ActivateAllControllers() { SendControllers(kMsgID_ActivateController, 0xF); }

// The two messages together name each of the four controllers exactly once: mask binary 0010
// activates 1 and deactivates 0, 2 and 3. The inversion sets the higher bits as well, so it is cut
// back to four.
void VokStateMgr::SendControllerMessages(std::uint8_t activeMask) {
    SendControllers(kMsgID_ActivateController, activeMask);
    SendControllers(kMsgID_DeactivateController, static_cast<std::uint8_t>(~activeMask & 0xF));
}

void VokStateMgr::ActivateControllersOfActivePlayers() {
    std::uint8_t mask = 0;
    GetActivePlayerMask(mask);
    SendControllerMessages(mask);
}

// Exclusive: the controllers of all other players are deactivated. If the given player is not
// active the mask is 0, and all four controllers are deactivated.
void VokStateMgr::ActivateControllerOfPlayer(std::uint32_t controller) {
    if (!IsController(controller)) return;
    SendControllerMessages(IsPlayerActive(controller) ? static_cast<std::uint8_t>(1u << controller) : 0);
}

bool VokStateMgr::IsPlayerSignedInToLive(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews && mPlayerInfo[controller].IsLoggedInToLive();
}

bool VokStateMgr::IsPlayerLiveGuest(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews && mPlayerInfo[controller].GetOnlineUserInfo().IsOnlineGuest();
}

// Works on the flag in the online user information, which is separate from the logged-in state
// IsPlayerSignedInToLive reports. Any value other than 0 becomes 0.
void VokStateMgr::TogglePlayerOnlineFlag(std::uint32_t controller) {
    if (!IsController(controller)) return;
    KQXbOnlineUserInfo& user = mPlayerInfo[controller].GetOnlineUserInfo();
    user.SetOnline(user.IsOnline() == 0 ? 1 : 0);
}

std::uint8_t VokStateMgr::GetPlayerOnlineFlag(std::uint32_t controller) const {
    return controller < kMaxSplitScreenViews ? mPlayerInfo[controller].GetOnlineUserInfo().IsOnline() : 0;
}

// A reference has to refer to something, so a controller out of range gets the options of slot 0
// after the assertion. Writing through the result then changes player 0.
VokPlayerOptions& VokStateMgr::GetPlayerOptions(std::uint32_t controller) {
    return mSlots[IsController(controller) ? controller : 0].mOptions;
}

VokPlayerInfo& VokStateMgr::GetLocalPlayerInfo(std::uint32_t controller) {
    return mPlayerInfo[IsController(controller) ? controller : 0];
}

// Unlike the overload above there is no fallback: the caller must pass a player of this console
// whose slot is active. The conditions are only asserted, and the index is then used as it is.
VokPlayerInfo& VokStateMgr::GetLocalPlayerInfo(KQPlayerID player) {
    KQASSERT_TEXT(player.mSystemID == IVokRulesMgr::Get()->GetLocalSystemID(),
                  "player.mSystemID == VokRulesMgr::Get()->GetLocalSystemID()");
    KQASSERT_TEXT(IsPlayerActive(player.mControllerIdx), "IsPlayerActive( player.mControllerIdx )");
    return mPlayerInfo[player.mControllerIdx];
}

// The simulation is asked last, once the cheap answers are used up: single player, an observer, or
// a missing simulation all give false.
bool VokStateMgr::IsPlayerDeadInMultiplayer(std::uint32_t controller) const {
    if (InSinglePlayerMode()) return false;
    KQASSERT(InMultiplayerMode());
    if (!IsController(controller) || InObserverMode(controller)) return false;
    // A controller that follows no human is reported as not dead, without asking the simulation.
    if (mSlots[controller].mFollowedHumanID == kInvalidGameObjectID) return false;
    const IVokSimulationMgr* sim = IVokSimulationMgr::Get();
    return sim && sim->IsLocalControllerDead(controller);
}

// --- Processors.

void VokStateMgr::OnReset(KQGameMessage* msg) {
    // All four records are reset, active or not. A name given at launch goes to every one of them;
    // otherwise each takes the name from its own slot's options.
    const KQSystemIDValue local = IVokRulesMgr::Get()->GetLocalSystemID();
    for (std::uint32_t i = 0; i < kMaxSplitScreenViews; ++i)
        mPlayerInfo[i].ResetForSinglePlayer(local,
                                            mPlayerNameGiven ? mLaunchPlayerName : mSlots[i].mOptions.GetPlayerName());
}

// Every local controller in the destination gets the same avatar, and the others keep theirs. The
// message therefore has to be addressed to players; the payload holds nothing but the avatar id.
void VokStateMgr::HandleLocalControlAvatar(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleLocalControlAvatar";
    if (!KQHasPayloads(msg, {kClassID_KQULong}, kWho)) return;
    const std::uint32_t avatar = msg->GetPayloadULong(0);
    const std::uint8_t controllers = LocalControllersOf(msg);
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (controllers & (1u << c)) mSlots[c].mAvatarID = avatar;
}

// Only the lowest local controller in the destination is changed: one addressed to controllers 1
// and 3 sets the followed human of 1. HandleLocalControlAvatar, in contrast, serves all that are
// named.
void VokStateMgr::HandleFollowHuman(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleFollowHuman";
    if (!KQHasPayloads(msg, {kClassID_KQULong}, kWho)) return;
    const std::uint8_t controllers = LocalControllersOf(msg);
    std::uint32_t controllerNdx = 0;
    while (controllerNdx < kMaxSplitScreenViews && !(controllers & (1u << controllerNdx))) ++controllerNdx;
    KQASSERT(controllerNdx < kMaxSplitScreenViews);
    if (controllerNdx < kMaxSplitScreenViews) mSlots[controllerNdx].mFollowedHumanID = msg->GetPayloadULong(0);
}

void VokStateMgr::HandleUpdateLocalSystemID(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleUpdateLocalSystemID";
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, kWho)) return;
    const std::uint8_t system = msg->GetPayloadUChar(0);
    // Tested before the cast to the system id type, so that no record can take a number the player
    // sets are unable to store.
    if (!KQPlayerIDSet::IsStorableID(system)) {
        KQWriteChannel0("VokStateMgr::HandleUpdateLocalSystemID - system id out of range, ignored\n");
        return;
    }
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c) {
        if (!mSlots[c].mActive) continue;
        VokPlayerInfo& record = mPlayerInfo[c];
        record.SetSystemID(static_cast<KQSystemIDValue>(system));
        // Has to follow SetSystemID: the substitute user id is the player id, and that changes
        // with the system.
        if (!record.IsLoggedInToLive())
            record.GetOnlineUserInfo().SetOnlineUserId(SubstituteUserID(record.GetPlayerID()));
    }
}

// Gives a record only when three tests pass in turn: the payload is a byte, the sender holds the
// right of that player's owner, and the player is on this console. Null covers all failures alike,
// and a player of another console is an ordinary case that the callers simply ignore.
VokPlayerInfo* VokStateMgr::LocalRecordOf(KQGameMessage* msg, const char* processor) {
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, processor)) return nullptr;
    const KQPlayerID player(msg->GetPayloadUChar(0));
    if (!KQMaySend(msg, KQSenderRight::OwnerOf(player.GetByte()), processor)) return nullptr;
    if (player.mSystemID != IVokRulesMgr::Get()->GetLocalSystemID()) return nullptr;
    return &mPlayerInfo[player.mControllerIdx];
}

void VokStateMgr::HandlePlayerAddedVoiceDevice(KQGameMessage* msg) {
    VokPlayerInfo* record = LocalRecordOf(msg, "VokStateMgr::HandlePlayerAddedVoiceDevice");
    if (!record) return;
    // The two settings move together: a voice device takes the voice off the speakers, and its
    // removal in the next handler puts it back on them.
    record->SetVoiceDevicePresent(true);
    record->SetVoiceThroughSpeakers(false);
}

void VokStateMgr::HandlePlayerRemovedVoiceDevice(KQGameMessage* msg) {
    VokPlayerInfo* record = LocalRecordOf(msg, "VokStateMgr::HandlePlayerRemovedVoiceDevice");
    if (!record) return;
    record->SetVoiceDevicePresent(false);
    record->SetVoiceThroughSpeakers(true);
}

void VokStateMgr::HandlePlayerUsingVoiceOverSpeakers(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandlePlayerUsingVoiceOverSpeakers";
    // LocalRecordOf looks at the player byte alone, so the bool has to be checked here before it
    // is read.
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQBool}, kWho)) return;
    VokPlayerInfo* record = LocalRecordOf(msg, kWho);
    // Stricter than the two device handlers: the player's slot must also be active.
    if (!record || !IsPlayerActive(record->GetControllerIdx())) return;
    record->SetVoiceThroughSpeakers(msg->GetPayloadBool(1));
}

void VokStateMgr::HandleAddLogicalSystem(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleAddLogicalSystem";
    std::uint8_t system = 0;
    if (!ReadSystemMessage(msg, system, kWho)) return;
    const std::uint8_t channel = msg->GetPayloadUChar(1);
    const std::uint8_t scope = msg->GetPayloadUChar(2);
    if (channel == kSystemChannel_Players) {
        mRefreshPlayerCount = true;
        // Names are numbered only when the system added is this console and it has more than one
        // player. The numbers follow the active players, not the slots: with slots 0 and 2 active
        // they are 1 and 2. A single player's name is left alone.
        if (system == static_cast<std::uint8_t>(IVokRulesMgr::Get()->GetLocalSystemID()) && GetActivePlayerCount() > 1) {
            std::uint32_t number = 0;
            for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
                if (mSlots[c].mActive) mPlayerInfo[c].MakeUniqueName(++number);
        }
    }
    // A console that joins after the mission takes the host's phase.
    if (channel == kSystemChannel_Sim && scope == 3 && InPostActionPhase() && InMultiplayerServerMode())
        SyncState(kSystemChannel_Sim, true, false, false, false);
}

void VokStateMgr::HandleRemoveLogicalSystem(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleRemoveLogicalSystem";
    std::uint8_t system = 0;
    if (!ReadSystemMessage(msg, system, kWho)) return;
    // The count is not worked out here; the flag only asks for it to be refreshed.
    if (msg->GetPayloadUChar(1) == kSystemChannel_Players) mRefreshPlayerCount = true;
}

void VokStateMgr::HandleServerJoinableStateUpdate(KQGameMessage* msg) {
    static const char* const kWho = "VokStateMgr::HandleServerJoinableStateUpdate";
    if (!KQHasPayloads(msg, {kClassID_KQInt}, kWho)) return;
    // The low 16 bits of the int are kept, so -1 is stored as 65535.
    const auto value = static_cast<std::uint16_t>(msg->GetPayloadInt(0) & 0xFFFF);
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (mSlots[c].mActive) mPlayerInfo[c].GetOnlineUserInfo().SetJoinableState(value);
}

void VokStateMgr::HandleXboxLogoffComplete(KQGameMessage* msg) {
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c) {
        // Records of inactive slots are left alone. For the others both the user information and
        // the separate logged-in flag are cleared, and it is this flag that ActivatePlayer and
        // HandleUpdateLocalSystemID consult before storing a substitute id.
        if (!mSlots[c].mActive) continue;
        mPlayerInfo[c].GetOnlineUserInfo().Clear();
        mPlayerInfo[c].SetLoggedInToLive(false);
    }
}
