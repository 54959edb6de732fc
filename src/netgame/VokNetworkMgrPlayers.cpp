// The players' table and the physical systems' types, filled from the system messages the
// host announces; the text chat relay of the chat master; the lobby assignments that only the
// host may send; the end of a session.
#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "netgame/sets/KQGENetworkSet.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"
#include "state/IVokRulesMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "ui/IKQStringTable.h"

namespace {

// A system or player byte: the senders write it as either 8-bit class (or a wider integer
// that holds a byte).
bool ReadByte(const KQGameMessage* msg, std::uint32_t index, std::uint8_t& value) {
    // Accepts -128 to 255 because the same byte may arrive signed or unsigned. The byte 0xC1 sent
    // as a signed char reads as -63, and the cast below turns it back into 193; 256 or -129 is
    // refused instead of being cut down to a byte.
    std::int64_t wide = 0;
    if (index >= msg->GetPayloadCount() || !VokRulesMgr::PayloadInteger(msg, index, wide) || wide < -128 || wide > 255)
        return false;
    value = static_cast<std::uint8_t>(wide);
    return true;
}

// The leading system byte of a system message, 0 to 63; otherwise one line and false.
bool ReadSystem(const KQGameMessage* msg, KQSystemIDValue& id, const char* handler) {
    std::uint8_t byte = 0;
    if (!ReadByte(msg, 0, byte)) {
        // The message is refused whatever this check returns, so its result is dropped.
        KQHasPayloads(msg, {kClassID_KQChar}, handler);
        return false;
    }
    // Callers use the number as an index into mPhysicalSystemTypes and in system sets, so the
    // range has to be settled before the value leaves here.
    if (!KQSystemID::IsValidID(byte)) {
        KQChannelLine(0, handler, " - system ", static_cast<int>(byte), " out of range, ignored");
        return false;
    }
    id = static_cast<KQSystemIDValue>(byte);
    return true;
}

// Widens byte by byte, with no decoding of multi-byte characters. The step through unsigned char
// stops sign extension: 0xE9 becomes 0x00E9, not 0xFFE9. A null text gives an empty string.
KQUnicodeString Widened(const KQString& text) {
    KQUnicodeString wide;
    for (const char* c = text.CStr(); c && *c; ++c) wide += static_cast<char16_t>(static_cast<unsigned char>(*c));
    return wide;
}

// Null when there is no state manager, or when that manager has no game description; callers test
// the result before counting private players.
VokGameInfo* GameInfo() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    return state ? state->GetGameDescription() : nullptr;
}

// The chat line announcing a player's arrival or departure, from this console's first player.
void SendPlayerNotice(const KQString& name, std::int32_t stringID, KQMessageRoute route) {
    const IVokStateMgr* state = IVokStateMgr::Get();
    // Without a state manager the notice is sent in the name of controller 0.
    const std::uint32_t controller = state ? state->GetFirstActivePlayerNdx() : 0;
    KQUnicodeString text = Widened(name);
    KQUnicodeString notice;
    // If the string table is absent the notice stays empty and the line holds just the player's
    // name.
    if (const IKQStringTable* strings = IKQStringTable::Get()) strings->GetText(stringID, notice);
    text += notice;
    // Builds the same four payloads, in the same order, that IsChat demands: player byte, group
    // type 0, text, chat type 0. A change to one side needs the same change to the other.
    KQSendMessage(kMsgID_LocalTextChat, route, [&](KQGameMessage* chat) {
        chat->AddPayload(IKQSystemDirectory::Get()->GetLocalPlayerID(controller).GetByte());
        chat->AddPayload(static_cast<char>(0));
        chat->AddPayload(text);
        chat->AddPayload(static_cast<char>(0));
    });
}

void SendSessionStatus() {
    KQSendMessage(kMsgID_UpdateOnlineSessionStatus, KQMessageRoute::MasterSendScope0(kSystemChannel_Players),
                  [](KQGameMessage* status) { status->AddPayload(true); });
}

// The flag is true after an arrival and false for other changes:
// HandlePlayerUsingVoiceThroughSpeakers also sends false, although nobody has left.
void SendPlayersListUpdated(bool added, KQMessageRoute route) {
    KQSendMessage(kMsgID_PlayersListUpdated, route, [&](KQGameMessage* updated) { updated->AddPayload(added); });
}

// The four chat payloads: sender player, group type, text, chat type.
constexpr const char* kRawChat = "VokNetworkMgr::HandleRawTextChat";
// Must pass before CopyChat or a typed read of the payloads, since those fetch by position and
// class without a test of their own.
bool IsChat(const KQGameMessage* msg, const char* handler) {
    return KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQChar, kClassID_KQUIStr, kClassID_KQChar}, handler);
}

// Keeps order and classes as they were, so a copied message passes IsChat again in the next
// handler.
void CopyChat(const KQGameMessage* from, KQGameMessage* to) {
    to->AddPayload(from->GetPayloadUChar(0));
    to->AddPayload(from->GetPayloadChar(1));
    to->AddPayload(from->GetPayloadUIStr(2));
    to->AddPayload(from->GetPayloadChar(3));
}

}  // namespace

// --- Queries

std::int32_t VokNetworkMgr::GetLastPlayerIndex() const {
    // Searches from the top because the table can have holes: a leaving player's slot is reset in
    // place and nothing moves down. With slots 0 and 3 active this returns 3 while GetPlayerCount
    // returns 2, so loops up to this index still have to test IsActive. The -1 for an empty table
    // makes such loops run zero times.
    for (std::int32_t index = kVokNetworkMgrMaxPlayers - 1; index >= 0; --index)
        if (mPlayers[index].IsActive()) return index;
    return -1;
}

std::int32_t VokNetworkMgr::GetPlayerCount() const {
    std::int32_t count = 0;
    for (const KQPlayer& player : mPlayers) count += player.IsActive() ? 1 : 0;
    return count;
}

bool VokNetworkMgr::IsPlayerActiveAt(std::int32_t index) const {
    // The bounds come first, so the -1 that GetPlayerIndex returns for an unknown player is a
    // valid argument here and in the other lookups by index.
    return index >= 0 && index < kVokNetworkMgrMaxPlayers && mPlayers[index].IsActive();
}

VokPlayerInfo* VokNetworkMgr::GetPlayerInfoAt(std::int32_t index) const {
    // Tests the bounds but not whether the slot is active; callers that start from a player ID get
    // that test from GetPlayerIndex.
    return index >= 0 && index < kVokNetworkMgrMaxPlayers ? mPlayers[index].GetPlayerInfo() : nullptr;
}

VokPlayerInfo* VokNetworkMgr::GetPlayerInfo(const KQPlayerID& player) const {
    // An undefined ID counts as a caller's mistake here. Use FindPlayerInfo where the ID comes
    // from a message and may name nobody.
    KQASSERT_TEXT(!player.IsUndefined(), "playerId.mPlayerID != kInvalidPlayerID");
    return GetPlayerInfoAt(GetPlayerIndex(player));
}

VokPlayerInfo* VokNetworkMgr::FindPlayerInfo(std::uint8_t playerID) const {
    // Answers null for the undefined ID before GetPlayerInfo's assertion could matter, which suits
    // bytes taken straight from a payload.
    if (playerID == kPlayerID_Undefined) return nullptr;
    return GetPlayerInfoAt(GetPlayerIndex(KQPlayerID(playerID)));
}

bool VokNetworkMgr::IsUserInSession(const KQXbOnlineUserInfo& user) const {
    for (const KQPlayer& player : mPlayers) {
        if (!player.IsActive()) continue;
        const KQXbOnlineUserInfo& held = player.GetPlayerInfo()->GetOnlineUserInfo();
        // Compares the bytes of the online user ID alone, whereas FindPlayerInfoByUser relies on
        // the equality operator of the whole user record.
        if (std::memcmp(&held.GetOnlineUserId(), &user.GetOnlineUserId(), sizeof(plat::XUID)) == 0) return true;
    }
    return false;
}

std::uint8_t VokNetworkMgr::FindPlayerIDByUser(const KQXbOnlineUserInfo& user) const {
    // The ID is read from the player's record, not from the table slot, and an unknown user gives
    // kPlayerID_Undefined.
    const VokPlayerInfo* info = FindPlayerInfoByUser(user);
    return info ? info->GetPlayerID() : kPlayerID_Undefined;
}

VokPlayerInfo* VokNetworkMgr::FindPlayerInfoByUser(const KQXbOnlineUserInfo& user) const {
    const std::int32_t last = GetLastPlayerIndex();
    for (std::int32_t index = 0; index <= last; ++index) {
        if (!mPlayers[index].IsActive()) continue;
        VokPlayerInfo* info = mPlayers[index].GetPlayerInfo();
        const KQXbOnlineUserInfo& held = info->GetOnlineUserInfo();
        if (held == user) return info;
    }
    return nullptr;
}

std::uint8_t VokNetworkMgr::GetPlayerIDAt(std::int32_t index) const {
    return index >= 0 && index < kVokNetworkMgrMaxPlayers ? mPlayers[index].GetPlayerID() : kPlayerID_Undefined;
}

KQString VokNetworkMgr::GetPlayerNameAt(std::int32_t index) const {
    // A slot counts as empty here when its system is undefined, not by IsActive. Since a failed
    // GetPlayerIndex gives -1, GetPlayerName returns this same marker text for an unknown player.
    if (index < 0 || index >= kVokNetworkMgrMaxPlayers || mPlayers[index].GetSystemID() == kSystemID_Undefined)
        return KQString("<ERROR>");
    return mPlayers[index].GetName();
}

KQString VokNetworkMgr::GetPlayerName(KQPlayerID player) const { return GetPlayerNameAt(GetPlayerIndex(player)); }

std::int32_t VokNetworkMgr::GetPlayerStateAt(std::int32_t index) const {
    // -1 stands for an index outside the table, and so also for a player ID that GetPlayerIndex
    // cannot find.
    return index >= 0 && index < kVokNetworkMgrMaxPlayers ? mPlayers[index].GetState() : -1;
}

std::int32_t VokNetworkMgr::GetPlayerState(KQPlayerID player) const { return GetPlayerStateAt(GetPlayerIndex(player)); }

KQPlayer* VokNetworkMgr::GetPlayerAt(std::int32_t index) {
    // Returns the slot even when it is inactive. The pointer leads into the table itself, so a
    // later Reset of the slot changes what the caller sees through it.
    return index >= 0 && index < kVokNetworkMgrMaxPlayers ? &mPlayers[index] : nullptr;
}

KQPlayer* VokNetworkMgr::GetPlayer(KQPlayerID player) { return GetPlayerAt(GetPlayerIndex(player)); }

std::int32_t VokNetworkMgr::GetPlayerIndex(KQPlayerID player) const {
    if (player.IsUndefined()) return -1;
    // Inactive slots are skipped, so an ID left in a slot that is no longer in use cannot match.
    for (std::int32_t index = 0; index < kVokNetworkMgrMaxPlayers; ++index)
        if (mPlayers[index].IsActive() && mPlayers[index].GetPlayerID() == player.GetByte()) return index;
    return -1;
}

std::int32_t VokNetworkMgr::GetPlayerIDsOfSystem(KQSystemIDValue system, std::uint8_t ids[4]) const {
    std::int32_t count = 0;
    for (const KQPlayer& player : mPlayers) {
        // Stops at four because the caller's array holds four IDs. Entries past the returned count
        // are left untouched.
        if (count == 4) break;
        // The low six bits of a player ID are its system and the top two tell apart the players of
        // one system. IDs 0x05 and 0x45 (5 and 69) both mask to system 5.
        if (player.IsActive() && (player.GetPlayerID() & 0x3F) == static_cast<std::uint8_t>(system))
            ids[count++] = player.GetPlayerID();
    }
    return count;
}

std::int32_t VokNetworkMgr::CountPlayersOfSystem(KQSystemIDValue system) const {
    std::int32_t count = 0;
    // Uses the same mask as GetPlayerIDsOfSystem but has no limit of four.
    for (const KQPlayer& player : mPlayers)
        if (player.IsActive() && (player.GetPlayerID() & 0x3F) == static_cast<std::uint8_t>(system)) ++count;
    return count;
}

void VokNetworkMgr::ClearPlayers() {
    for (KQPlayer& player : mPlayers) player.Reset();
}

// --- Systems

void VokNetworkMgr::HandleAddLogicalSystem(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleAddLogicalSystem";
    // Players are entered in three steps: the message is checked and limited to the players
    // channel, the records are matched to the system's controllers, and each accepted record gets
    // a slot, a name and its announcements. A bad record is skipped without giving up the rest.
    KQSystemIDValue id = 0;
    if (!ReadSystem(msg, id, kWho)) return;
    // ReadSystem accepts more than one integer class for the first payload, so its actual class is
    // put into the expected list; this call then really tests the payloads behind it.
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    // Has to come before the check for four payloads: the chat announcement from
    // AddLocalLogicalSystem ends after the scope and carries neither state nor players.
    if (msg->GetPayloadUChar(1) != kSystemChannel_Players) return;
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQUChar, kClassID_KQUChar, kClassID_KQInt},
                       kWho))
        return;
    // One bit per controller of this system that has a player. The directory must already know the
    // system's players, because a mask of 0 makes the loop below take no record at all.
    const std::uint8_t controllers =
        IKQSystemDirectory::Get()->GetPlayerIDSet(kSystemChannel_All, kSystemScope_All).GetSystemPlayers(id) & 0xF;
    const std::int32_t state = msg->GetPayloadInt(3);
    std::uint32_t next = 4;
    std::int32_t flagged = 0;
    // Counts the set bits; the total decides further down whether names need a number.
    for (std::uint32_t c = 0; c < 4; ++c) flagged += (controllers >> c) & 1;
    std::int32_t number = 0;
    // Two cursors run here: c walks the controllers, next walks the payloads and moves only on a
    // set bit. With the mask 0101, controller 0 takes payload 4 and controller 2 takes payload 5.
    // The loop also ends when the records run out before the bits do.
    for (std::uint32_t c = 0; c < 4 && next < msg->GetPayloadCount(); ++c) {
        if (((controllers >> c) & 1) == 0) continue;
        // Counted before the record is examined, so a refused record still uses up its number and
        // the players after it keep theirs.
        ++number;
        // The cast gives null for an object of another class. The cursor has moved on by then,
        // which is why the report below subtracts one.
        auto* info = dynamic_cast<VokPlayerInfo*>(msg->GetPayload(next++));
        if (!info) {
            KQChannelLine(0, kWho, " - payload ", next - 1, " of system ", static_cast<int>(id),
                          " is not a player record, ignored");
            continue;
        }
        std::int32_t index = info->GetNetManagerIndex();
        // A record without an index takes the lowest free slot, and the choice is written back
        // into the record. A record that already names a slot must get exactly that one; if it is
        // taken or outside the table, the player is refused and not placed elsewhere.
        if (index == kInvalidPlayerIndex) {
            index = -1;
            for (std::int32_t free = 0; free < kVokNetworkMgrMaxPlayers && index < 0; ++free)
                if (!mPlayers[free].IsActive()) index = free;
            // Still negative means that the search found no inactive slot.
            if (index < 0) {
                KQASSERT_TEXT(false, "playerIdx != kInvalidPlayerIndex");
                KQChannelLine(0, kWho, " - the players' table is full, a player of system ", static_cast<int>(id),
                              " is not added");
                continue;
            }
            info->SetNetManagerIndex(static_cast<std::uint8_t>(index));
        } else if (index >= kVokNetworkMgrMaxPlayers || mPlayers[index].IsActive()) {
            KQChannelLine(0, kWho, " - player index ", index, " of system ", static_cast<int>(id),
                          " is out of range or in use, player refused");
            continue;
        }
        KQPlayer& player = mPlayers[index];
        player.SetSystemID(id);
        player.SetPlayerInfo(info);
        player.SetState(state);
        // From here on the code works with the record the slot returns, so the name change and the
        // flag test apply to what the table holds.
        VokPlayerInfo* held = player.GetPlayerInfo();
        // Players who share a console are told apart by their number, starting at 1. A lone player
        // keeps the name unchanged.
        if (flagged > 1) held->MakeUniqueName(static_cast<std::uint32_t>(number));
        // Counterpart of PrivatePlayerLeft in HandleRemoveLogicalSystem; both depend on the same
        // flag, so changing one without the other would upset the count.
        if (held->IsFlagSet(kPlayerFlag_Private))
            if (VokGameInfo* game = GameInfo()) game->PrivatePlayerJoined();
        if (IsOnlineGame()) {
            if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get()) {
                // The mute state is kept per listener, so the new player is brought up to date for
                // all four local controllers.
                for (std::uint32_t local = 0; local < 4; ++local) online->UpdatePlayerMute(local, held->GetPlayerID());
                online->AddUserToUIXPlayerList(player.GetListItem());
            }
        }
        // Comes after MakeUniqueName so that the chat line shows the name the player ends up with.
        SendPlayerNotice(held->GetDisplayName(), kStringID_PlayerJoined, KQMessageRoute::MasterSendScope0(kSystemChannel_All));
    }
    // Sent once per message after the loop, even if all the records were refused.
    SendPlayersListUpdated(true, KQMessageRoute::SendLocal());
    SendSessionStatus();
}

void VokNetworkMgr::HandleRemoveLogicalSystem(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleRemoveLogicalSystem";
    KQSystemIDValue id = 0;
    if (!ReadSystem(msg, id, kWho)) return;
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQUChar}, kWho)) return;
    std::uint8_t ids[4] = {};
    // The IDs are collected first because the steps below look the players up by ID again, and the
    // slots have to stay filled until the last of them.
    const std::int32_t count = GetPlayerIDsOfSystem(id, ids);
    if (msg->GetPayloadUChar(1) != kSystemChannel_Players) return;
    // One line per system, spoken by the master of the players channel and naming the first player
    // found, even if several leave together. A system with no players in the table gives no line.
    if (IKQSystemDirectory::Get()->IsMaster(kSystemChannel_Players) && count > 0)
        SendPlayerNotice(GetPlayerName(KQPlayerID(ids[0])), kStringID_PlayerLeft, KQMessageRoute::PostLocal());
    for (std::int32_t i = 0; i < count; ++i) {
        KQPlayer* player = GetPlayer(KQPlayerID(ids[i]));
        if (!player) continue;
        // Needs the slot's list item, so it must run before the Reset further down.
        if (IsOnlineGame())
            if (IKQXboxOnlineMgr* online = IKQXboxOnlineMgr::Get())
                online->MoveUserToDepartedOnUIXPlayerList(player->GetListItem());
        // Gives back what PrivatePlayerJoined counted on arrival; the flag is in the player's
        // record and has to be read while the slot still holds it.
        if (player->GetPlayerInfo()->IsFlagSet(kPlayerFlag_Private))
            if (VokGameInfo* game = GameInfo()) game->PrivatePlayerLeft();
    }
    // Issued before the slots are reset, while the leaving players are still in the table. Code
    // that reacts to it must not take the table as already emptied.
    SendPlayersListUpdated(false, KQMessageRoute::SendLocal());
    // A second pass, kept apart so that no slot is cleared before the update above. The lookup is
    // repeated and may find nothing, hence the test.
    for (std::int32_t i = 0; i < count; ++i)
        if (KQPlayer* player = GetPlayer(KQPlayerID(ids[i]))) player->Reset();
    SendSessionStatus();
}

void VokNetworkMgr::HandleAddPhysicalSystem(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleAddPhysicalSystem";
    KQSystemIDValue id = 0;
    if (!ReadSystem(msg, id, kWho)) return;
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQShort}, kWho)) return;
    // ReadSystem has limited the index to 0 to 63. The stored type is what later makes the system
    // known to RemovePhysicalSystemIfKnown.
    mPhysicalSystemTypes[id] = msg->GetPayloadShort(1);
}

void VokNetworkMgr::HandleRemovePhysicalSystem(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleRemovePhysicalSystem";
    KQSystemIDValue id = 0;
    if (!ReadSystem(msg, id, kWho)) return;
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQShort, kClassID_KQShort}, kWho)) return;
    // -1 marks a system as unknown, so further requests to remove it send nothing.
    mPhysicalSystemTypes[id] = -1;
    // A system that has gone can no longer answer. Taking it out of the pending sets of all
    // channels lets UpdateSynch end a wait early: if it was the last one missing, the set is now
    // empty and the deadline no longer matters.
    for (VokSynchRecord& record : mSync) record.mPending = KQSystemID::GetSetWithoutID(record.mPending, id);
    // What follows concerns this console's own removal from the game; the removal of another
    // system ends here.
    if (id != IKQSystemDirectory::Get()->GetLocalSystemID()) return;
    const std::int16_t reason = msg->GetPayloadShort(2);
    // The connection receives just the low byte of the reason, while mLocalRemovalReason below
    // keeps the full 16-bit value.
    if (mNetworkSet) mNetworkSet->Disconnect(static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(reason));
    mLocalRemovalReason = reason;
    mLocalSystemRemoved = true;
}

void VokNetworkMgr::HandleAddPlayer(KQGameMessage* msg) {
    // The system, its type and an argument: nothing of it is kept.
    KQHasPayloads(msg, {kClassID_KQChar, kClassID_KQShort}, "VokNetworkMgr::HandleAddPlayer");
}

void VokNetworkMgr::HandleRemovePlayer(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleRemovePlayer";
    KQSystemIDValue id = 0;
    if (!ReadSystem(msg, id, kWho)) return;
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQShort}, kWho)) return;
    // The host removes anyone; a console removes only itself.
    if (msg->GetSender() != id && !KQMaySend(msg, KQSenderRight::MasterOf(kSystemChannel_Sim), kWho)) return;
    // No table is touched here. This request becomes a kMsgID_RemovePhysicalSystem message, and
    // the bookkeeping is done where that is handled.
    RemovePhysicalSystemIfKnown(id, msg->GetPayloadShort(1));
}

void VokNetworkMgr::RemovePhysicalSystemIfKnown(KQSystemIDValue system, std::int16_t reason) {
    const std::int16_t type = GetPhysicalSystemType(system);
    // Absorbs repeats. EndSession and UpdateSynch send one request per player, so a console with
    // two players is named twice; once its type is back to -1, the second request stops here.
    if (type == -1) return;
    // HandleRemovePhysicalSystem reads these by position: system, type, reason. The reason must
    // stay third and 16 bits wide.
    KQSendMessage(kMsgID_RemovePhysicalSystem, KQMessageRoute::SendScope2(kSystemChannel_All), [&](KQGameMessage* remove) {
        remove->AddPayload(static_cast<char>(system));
        remove->AddPayload(type);
        remove->AddPayload(reason);
    });
}

void VokNetworkMgr::HandleSetPlayerState(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleSetPlayerState";
    KQASSERT_TEXT(msg->GetMessageID() == kMsgID_SetPlayerState, "msg->GetMessageID() == kMsgID_SetPlayerState");
    KQSystemIDValue id = 0;
    if (!ReadSystem(msg, id, kWho)) return;
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQInt}, kWho)) return;
    const std::int32_t state = msg->GetPayloadInt(1);
    const std::int32_t last = GetLastPlayerIndex();
    // The state belongs to the system, so a console with two players has both slots changed. Slots
    // of other systems and holes in the table are passed over.
    for (std::int32_t index = 0; index <= last; ++index)
        if (mPlayers[index].IsActive() && mPlayers[index].GetSystemID() == id) mPlayers[index].SetState(state);
}

// --- Text chat

void VokNetworkMgr::HandleLocalTextChat(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleLocalTextChat";
    if (!IsChat(msg, kWho)) return;
    // Nothing is shown at this point. The line goes to the chat channel as raw chat, and
    // HandleRawTextChat decides who receives it.
    KQSendMessage(kMsgID_RawTextChat, KQMessageRoute::SendScope2(kSystemChannel_Chat),
                  [&](KQGameMessage* raw) { CopyChat(msg, raw); });
}

void VokNetworkMgr::HandleRawTextChat(KQGameMessage* msg) {
    if (!IsChat(msg, kRawChat)) return;
    // This is the player named in the payload, who need not belong to the system that sent the
    // message: a relayed line keeps its first author.
    const KQPlayerID sender(msg->GetPayloadUChar(0));
    // Two senders are acceptable: the console that owns the player, with a fresh line, and the
    // chat master, which passes on lines of other players.
    if (!KQMaySend(msg, {KQSenderRight::OwnerOf(sender.GetByte()), KQSenderRight::MasterOf(kSystemChannel_Chat)},
                   kRawChat))
        return;
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    // The master works out the recipients and relays. On any other console the line has already
    // been through that and drops to the last statement to be shown.
    if (rules->IsMaster(kSystemChannel_Chat)) {
        if (sender.IsUndefined() || (sender.GetByte() & 0x3F) > kVokLastWireSystem) {
            KQChannelLine(0, kRawChat, " - sender player ", static_cast<int>(sender.GetByte()), " out of range, dropped");
            return;
        }
        KQPlayerIDSet recipients =
            IVokRulesMgr::Get()->GetChatDestinationSet(sender, msg->GetPayloadChar(1), msg->GetPayloadChar(3) != 0);
        // A destination set without the author means that the line may not be sent at all, so it
        // is dropped whole.
        if (!recipients.IncludesPlayer(sender)) return;
        // Takes out one player and not the console: a second player on the author's system remains
        // a recipient.
        recipients.RemovePlayer(sender);
        const KQSystemIDValue local = rules->GetLocalSystemID();
        const auto senderSystem = static_cast<KQSystemIDValue>(sender.GetByte() & 0x3F);
        // Must be worked out before RemoveSystem below erases this console from the set. Example:
        // the author is on system 3, the master is system 0 and the set covers 0, 3 and 5. The
        // line is then shown here, and the relay goes to 5 and to any other player on 3.
        const bool deliverLocally =
            senderSystem != local && KQSystemID::SetIncludesID(recipients.GetSystemIDSet(), local);
        // Keeps the relay from coming back to this console as another raw chat message.
        recipients.RemoveSystem(local);
        if (!recipients.IsEmpty()) {
            KQSendMessage(kMsgID_RawTextChat, KQMessageRoute::MasterSend(kSystemChannel_Chat), [&](KQGameMessage* relay) {
                CopyChat(msg, relay);
                relay->SetDestinationSet(recipients);
            });
        }
        // Reached on the master when the line was written here or when nobody here is among the
        // recipients.
        if (!deliverLocally) return;
    }
    KQSendMessage(kMsgID_RemoteTextChat, KQMessageRoute::SendLocal(), [&](KQGameMessage* shown) { CopyChat(msg, shown); });
}

// --- The lobby

bool VokNetworkMgr::FromLobbyMaster(const KQGameMessage* msg, const char* refusal) const {
    // Tests the system the message came from, not a player in its payload. The lobby handlers call
    // this first, before they read any payload.
    const KQSystemIDValue sender = msg->GetSender();
    if (sender == IKQSystemDirectory::Get()->GetMasterSystemID(kSystemChannel_Sim)) return true;
    // While a journal is played back, its messages come from the playback system and would
    // otherwise fail the test against the master.
    if (IsJournalPlayActive() && sender == static_cast<KQSystemIDValue>(mJournalPlaySystemID)) return true;
    KQChannelLine(0, refusal);
    return false;
}

void VokNetworkMgr::HandleMPTeamAssignment(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleMPTeamAssignment";
    if (!FromLobbyMaster(msg, "VokNetworkMgr::HandleMPTeamAssignment - Only server should send this")) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQInt}, kWho)) return;
    VokPlayerInfo* info = FindPlayerInfo(msg->GetPayloadUChar(0));
    // A player who is not in the table, perhaps because he has just left, is passed over without a
    // report.
    if (!info) return;
    const std::int32_t squad = msg->GetPayloadInt(1);
    // Both ends are allowed values, including kPlayerSquad_None for a player without a squad.
    if (squad < kPlayerSquad_Blue || squad > kPlayerSquad_None) {
        KQChannelLine(0, kWho, " - squad ", squad, " out of range, ignored");
        return;
    }
    info->SetSquad(squad);
}

void VokNetworkMgr::HandlePlatoonLeaderVoteAssignment(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandlePlatoonLeaderVoteAssignment";
    if (!FromLobbyMaster(msg, "VokNetworkMgr::HandlePlatoonLeaderVoteAssignment - Only server should send this")) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    VokPlayerInfo* voter = FindPlayerInfo(msg->GetPayloadUChar(0));
    const VokPlayerInfo* chosen = FindPlayerInfo(msg->GetPayloadUChar(1));
    // Both players must still be in the table. If the chosen one is gone, the voter's earlier vote
    // stays as it is.
    if (voter && chosen) voter->SetPlatoonLeaderVote(KQPlayerID(chosen->GetPlayerID()));
}

void VokNetworkMgr::HandleObserverModeAssignment(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleObserverModeAssignment";
    if (!FromLobbyMaster(msg, "VokNetworkMgr::HandleObserverModeAssignment - Only server should send this")) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQBool}, kWho)) return;
    if (VokPlayerInfo* info = FindPlayerInfo(msg->GetPayloadUChar(0))) info->SetStartedAsObserver(msg->GetPayloadBool(1));
}

void VokNetworkMgr::HandlePlayerReadyAssign(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandlePlayerReadyAssign";
    if (!FromLobbyMaster(msg, "VokNetworkMgr::HandlePlayerReadyAssign - Only server should send this")) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQBool}, kWho)) return;
    if (VokPlayerInfo* info = FindPlayerInfo(msg->GetPayloadUChar(0))) info->SetReady(msg->GetPayloadBool(1));
}

void VokNetworkMgr::HandlePlayerNameUpdate(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandlePlayerNameUpdate";
    if (!FromLobbyMaster(msg, "VokNetworkMgr:: - Only server should send this")) return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQStr}, kWho)) return;
    VokPlayerInfo* info = FindPlayerInfo(msg->GetPayloadUChar(0));
    if (!info) return;
    const char* name = msg->GetPayloadString(1);
    // The count stops one past the limit, so an overlong text is not read to its end. A name of
    // exactly kMaxUpdatedNameLength characters is accepted, one more is refused, and nothing is
    // shortened. An empty name has length 0 and passes.
    std::uint32_t length = 0;
    while (name && name[length] && length <= VokPlayerInfo::kMaxUpdatedNameLength) ++length;
    if (!name || length > VokPlayerInfo::kMaxUpdatedNameLength) {
        KQChannelLine(0, kWho, " - name longer than ", VokPlayerInfo::kMaxUpdatedNameLength, " characters, ignored");
        return;
    }
    info->SetName(name);
}

void VokNetworkMgr::HandlePlayerUsingVoiceThroughSpeakers(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandlePlayerUsingVoiceThroughSpeakers";
    if (!FromLobbyMaster(msg, "VokNetworkMgr::HandlePlayerUsingVoiceThroughSpeakers - Only server should send this"))
        return;
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQBool}, kWho)) return;
    VokPlayerInfo* info = FindPlayerInfo(msg->GetPayloadUChar(0));
    if (!info) return;
    info->SetVoiceThroughSpeakers(msg->GetPayloadBool(1));
    // The list of players is unchanged, but what it shows about one of them is not, so the same
    // update is sent with the flag false.
    SendPlayersListUpdated(false, KQMessageRoute::MasterSendScope0(kSystemChannel_Players));
}

void VokNetworkMgr::HandleKickPlayer(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandleKickPlayer";
    if (!FromLobbyMaster(msg, "VokNetworkMgr::HandleKickPlayer - Only server should send this")) return;
    // The rules manager names the kicked system in a char; either byte form is taken.
    if (msg->GetPayloadCount() == 0 ||
        (!msg->GetPayloadChecked(0, kClassID_KQChar) && !msg->GetPayloadChecked(0, kClassID_KQUChar))) {
        KQHasPayloads(msg, {kClassID_KQChar}, kWho);
        return;
    }
    KQSystemIDValue system = 0;
    // Adds the range test that the class check above does not make.
    if (!ReadSystem(msg, system, kWho)) return;
    const auto id = static_cast<char>(system);
    // The kick is an ordinary removal with its own reason. HandleRemovePlayer carries it on, and
    // the players' slots are not cleared here.
    KQSendMessage(kMsgID_RemovePlayer, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim), [&](KQGameMessage* remove) {
        remove->AddPayload(id);
        remove->AddPayload(kRemoveReason_Kicked);
    });
    // The removal leaves the kicked console out of every later send, its own removal among
    // them: the host ends its connection, which tells it why.
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    // The second test keeps the host from disconnecting itself if its own system is named.
    if (systems->IsMaster(kSystemChannel_Sim) && system != systems->GetLocalSystemID())
        Disconnect(static_cast<std::uint8_t>(system), static_cast<std::uint8_t>(kDisconnect_Ejected));
}

void VokNetworkMgr::HandlePasswordReply(KQGameMessage* msg) {
    static constexpr const char* kWho = "VokNetworkMgr::HandlePasswordReply";
    // The null test must come first, since the class is asked of the set itself. A host's set has
    // another class and is refused as well.
    if (!mNetworkSet || mNetworkSet->GetClassID() != kClassID_KQGEClientSet) {
        KQChannelLine(0, "VokNetworkMgr::HandlePasswordReply - mNetworkSet is not a client");
        return;
    }
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQStr}, kWho)) return;
    mNetworkSet->SendPassword(msg->GetPayloadUChar(0), msg->GetPayloadString(1));
}

// --- Sessions

void VokNetworkMgr::EndSession() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state) return;
    // A host asks for the removal of the other consoles and then closes the session. A client asks
    // just for its own removal. In neither mode nothing is sent.
    if (state->InMultiplayerServerMode()) {
        const KQSystemIDValue master = IKQSystemDirectory::Get()->GetMasterSystemID(kSystemChannel_Sim);
        for (const KQPlayer& player : mPlayers) {
            const KQSystemIDValue system = player.GetSystemID();
            // An undefined system is an empty slot. The host's own system is left out so that it
            // does not remove itself along with its clients.
            if (system == kSystemID_Undefined || system == master) continue;
            KQSendMessage(kMsgID_RemovePlayer, KQMessageRoute::MasterSendScope0(kSystemChannel_Sim),
                          [&](KQGameMessage* remove) {
                              remove->AddPayload(static_cast<char>(system));
                              remove->AddPayload(kRemoveReason_HostEnded);
                          });
        }
        // Follows the removal requests and goes to this console alone.
        KQSendMessage(kMsgID_MultiplayerSessionClosed, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
    } else if (state->InMultiplayerClientMode()) {
        KQSendMessage(kMsgID_RemovePlayer, KQMessageRoute::SendLocal(), [](KQGameMessage* remove) {
            // Names the local system, because HandleRemovePlayer lets a console remove itself
            // without the master's right.
            remove->AddPayload(static_cast<char>(IKQSystemDirectory::Get()->GetLocalSystemID()));
            remove->AddPayload(kRemoveReason_PlayerLeft);
        });
    }
}

void VokNetworkMgr::AddLocalLogicalSystem(KQSystemIDValue system, const KQArray<VokPlayerInfo*>& players) {
    const std::uint8_t scope =
        IKQSystemDirectory::Get()->GetMasterSystemID(kSystemChannel_All) == system ? kSystemScope_Master : kSystemScope_Slaves;
    // The system is announced twice, once per channel. This first message carries the state and
    // the player records; the second, for chat, stops after the scope.
    KQSendMessage(kMsgID_AddLogicalSystem, KQMessageRoute::MasterSendAll(kSystemChannel_All), [&](KQGameMessage* add) {
        add->AddPayload(static_cast<char>(system));
        add->AddPayload(kSystemChannel_Players);
        add->AddPayload(scope);
        // The starting state, which HandleAddLogicalSystem reads as an int at position 3; the
        // player records begin at position 4.
        add->AddPayload(0);
        // The records must be in ascending order of controller and leave no gaps, because the
        // handler hands them out to the set controller bits in that order.
        for (std::uint32_t i = 0; i < players.Size(); ++i) add->AddPayload(static_cast<KQObject*>(players[i]));
    });
    KQSendMessage(kMsgID_AddLogicalSystem, KQMessageRoute::MasterSendAll(kSystemChannel_All), [&](KQGameMessage* add) {
        add->AddPayload(static_cast<char>(system));
        add->AddPayload(kSystemChannel_Chat);
        add->AddPayload(scope);
    });
}
