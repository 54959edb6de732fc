// The rules manager's book of systems: which system is master of each channel and which
// players belong to each channel and scope, as consoles and controllers come and go.
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "state/IVokNetworkMgr.h"
#include "state/rules/VokRulesMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

void LogDropped(const char* processor, const char* reason, std::int32_t value) {
    KQChannelLine(0, processor, " - ", reason, " ", value, ", message dropped");
}

// Adds each player of from to the set (a union would replace a system's players).
void AddEveryPlayer(const KQPlayerIDSet& from, KQPlayerIDSet& set) {
    for (KQSystemIDValue s = 0; s < kPlayerIDSetSystemCount; ++s)
        for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
            if (from.HasPlayer(s, c)) set.AddPlayer(KQPlayerID::Make(static_cast<std::uint8_t>(s), c));
}

// Having no network manager counts as having no connection. The state manager must exist.
bool IsOnServerWithConnection() {
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    return IVokStateMgr::Get()->InMultiplayerServerMode() && network && network->HasActiveConnection();
}

}  // namespace

// An index out of range gives an empty set. The result is a copy, so changing it leaves the book
// as it is.
KQPlayerIDSet VokRulesMgr::GetPlayerIDSet(std::uint8_t channel, std::uint8_t scope) const {
    if (channel >= kSystemChannelCount || scope >= kSystemScopeCount) return KQPlayerIDSet();
    return mPlayerIDSets[channel][scope];
}

KQPlayerIDSet VokRulesMgr::GetLocalPlayerSet() const {
    KQPlayerIDSet set;
    const IVokStateMgr* state = IVokStateMgr::Get();
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
        if (state->IsPlayerActive(c)) set.AddPlayer(GetLocalPlayerID(c));
    // With no controller active, the console stands in with all four, one bit each in 0xF, so its
    // set is not empty before anyone has pressed a button.
    if (set.IsEmpty()) set.SetSystemPlayers(GetLocalSystemID(), 0xF);
    return set;
}

// The set of channel All and scope All is the reference for which players a system has. The other
// channels are filled from it.
KQPlayerIDSet VokRulesMgr::GetSystemPlayerSet(KQSystemIDValue id) const {
    return KQPlayerIDSet::ExtractSystem(mPlayerIDSets[kSystemChannel_All][kSystemScope_All], id);
}

// The slaves are asked and not the whole channel, because the channel's master is in it without
// waiting for anything.
bool VokRulesMgr::HasWaitingSystems() const {
    return !mPlayerIDSets[kSystemChannel_Waiting][kSystemScope_Slaves].IsEmpty();
}

// Indexes the table unchecked, so channel and scope must already be in range.
void VokRulesMgr::MergeInto(std::uint8_t channel, std::uint8_t scope, const KQPlayerIDSet& set) {
    KQPlayerIDSet& target = mPlayerIDSets[channel][scope];
    target = KQPlayerIDSet::Union(target, set);
}

void VokRulesMgr::RemoveSystemPlayers(std::uint8_t channel, std::uint8_t scope, KQSystemIDValue id) {
    for (std::uint32_t c = 0; c < kMaxSplitScreenViews; ++c)
        mPlayerIDSets[channel][scope].RemovePlayer(KQPlayerID::Make(static_cast<std::uint8_t>(id), c));
}

// Puts the console back to standing alone: it is system 0, master of every channel, with no
// slaves. The id is stored first because the local player set is built from it.
void VokRulesMgr::ResetSystems() {
    StoreLocalSystemID(0);
    const KQPlayerIDSet local = GetLocalPlayerSet();
    for (std::uint8_t channel = 0; channel < kSystemChannelCount; ++channel) {
        mMasterSystemID[channel] = GetLocalSystemID();
        mPlayerIDSets[channel][kSystemScope_Local] = local;
        mPlayerIDSets[channel][kSystemScope_Master] = local;
        mPlayerIDSets[channel][kSystemScope_All] = local;
        mPlayerIDSets[channel][kSystemScope_Slaves].Clear();
    }
}

// Moves this console's players to a new system id. Going from 0 to 3, the players of 0 leave the
// All and Local scopes of every channel and come back under 3 in channel All alone; the other
// channels follow with ApplyAddLogicalSystem. Master ids and master scopes stay as they are.
void VokRulesMgr::SetLocalSystemID(KQSystemIDValue id) {
    if (!KQPlayerIDSet::IsStorableID(id)) {
        LogDropped("VokRulesMgr::SetLocalSystemID", "system id out of range", id);
        return;
    }
    // Player ids contain the system id, so the old ones have to go while GetLocalSystemID still
    // returns the old value.
    for (std::uint8_t channel = 0; channel < kSystemChannelCount; ++channel) {
        RemoveSystemPlayers(channel, kSystemScope_All, GetLocalSystemID());
        RemoveSystemPlayers(channel, kSystemScope_Local, GetLocalSystemID());
    }
    StoreLocalSystemID(id);
    const KQPlayerIDSet local = GetLocalPlayerSet();
    MergeInto(kSystemChannel_All, kSystemScope_All, local);
    MergeInto(kSystemChannel_All, kSystemScope_Local, local);
    // Sent after the sets are rebuilt, so whoever handles it finds the new id and players in
    // place.
    KQSendMessage(kMsgID_UpdateLocalSystemID, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned char>(id));
    });
}

// Makes a system the master of one channel. Only that channel's master id changes, but the player
// sets are brought up to date in every channel.
void VokRulesMgr::SetMaster(KQSystemIDValue id, const KQPlayerIDSet& masterPlayers, std::uint8_t channel) {
    if (!KQPlayerIDSet::IsMemberID(id) || channel >= kSystemChannelCount) {
        LogDropped("VokRulesMgr::SetMaster", "system id or channel out of range", id);
        return;
    }
    // The system must already be known in channel All, and masterPlayers may hold players of that
    // system alone.
    KQASSERT(KQSystemID::SetIncludesID(GetSystemIDSet(kSystemChannel_All, kSystemScope_All), id));
    KQASSERT(masterPlayers.GetSystemIDSet() == KQSystemID::GetSetWithID(kSystemIDSet_Empty, id));
    mMasterSystemID[channel] = id;
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) {
        // The system's old players go before the new ones are merged, so a player missing from
        // masterPlayers does not stay behind.
        RemoveSystemPlayers(c, kSystemScope_Master, id);
        RemoveSystemPlayers(c, kSystemScope_All, id);
        MergeInto(c, kSystemScope_Master, masterPlayers);
        MergeInto(c, kSystemScope_All, masterPlayers);
        RemoveSystemPlayers(c, kSystemScope_Slaves, id);
        if (id == GetLocalSystemID()) MergeInto(c, kSystemScope_Local, masterPlayers);
    }
}

// Takes the id from the first payload, as a signed or an unsigned char. On false a line has been
// logged and id is unchanged, so callers simply return.
bool VokRulesMgr::ReadSystemID(KQGameMessage* msg, KQSystemIDValue& id, const char* processor) {
    std::int32_t value;
    if (msg->GetPayloadChecked(0, kClassID_KQChar)) {
        // Whether plain char is signed depends on the platform. The cast makes the byte 0xFE read
        // as -2 on all of them.
        value = static_cast<signed char>(msg->GetPayloadChar(0));
    } else if (msg->GetPayloadChecked(0, kClassID_KQUChar)) {
        value = msg->GetPayloadUChar(0);
    } else {
        // The malformed-message line, once per id.
        KQHasPayloads(msg, {kClassID_KQChar}, processor);
        return false;
    }
    // The journal's pseudo systems join and leave as consoles do.
    if (!KQPlayerIDSet::IsMemberID(value)) {
        LogDropped(processor, "system id out of range", value);
        return false;
    }
    id = static_cast<KQSystemIDValue>(value);
    return true;
}

// --- System messages.

void VokRulesMgr::HandleAddPhysicalSystem(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAddPhysicalSystem";
    // The host announces the other consoles to a joining one.
    KQSystemIDValue id = 0;
    if (!ReadSystemID(msg, id, kWho)) return;
    if (msg->GetPayloadCount() < 3) return;  // known, with no players yet
    // The first two payloads are compared with their own classes, so in effect only the third is
    // tested: it must be an unsigned char, the mask of players.
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), msg->GetPayload(1)->GetClassID(), kClassID_KQUChar}, kWho))
        return;
    // One bit for each of four controllers; higher bits are cut off, so 0x13 becomes 0x3,
    // controllers 0 and 1.
    const std::uint8_t mask = msg->GetPayloadUChar(2) & 0xF;
    if (mask == 0) return;
    KQPlayerIDSet set;
    set.SetSystemPlayers(id, mask);
    // The system is now known, but belongs to no other channel until a logical add names one.
    MergeInto(kSystemChannel_All, kSystemScope_All, set);
}

void VokRulesMgr::HandleAddLogicalSystem(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleAddLogicalSystem";
    KQSystemIDValue id = 0;
    if (!ReadSystemID(msg, id, kWho)) return;
    // ReadSystemID has already accepted the id in either of its two classes, so its own class is
    // passed back and only channel and scope are tested.
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    const std::uint8_t channel = msg->GetPayloadUChar(1);
    const std::uint8_t scope = msg->GetPayloadUChar(2);
    if (channel >= kSystemChannelCount || scope >= kSystemScopeCount) {
        LogDropped(kWho, "channel or scope out of range for system", id);
        return;
    }
    ApplyAddLogicalSystem(id, channel, scope);
}

// Gives the system the players it has in channel All, then files them under the channel. Scope
// Master makes it the master; any other scope, Local and All included, enters it as a slave.
void VokRulesMgr::ApplyAddLogicalSystem(KQSystemIDValue id, std::uint8_t channel, std::uint8_t scope) {
    if (!KQSystemID::SetIncludesID(GetSystemIDSet(kSystemChannel_All, kSystemScope_All), id)) {
        // Joins a channel before the console was known: it takes no players.
        LogDropped("VokRulesMgr::HandleAddLogicalSystem", "system not connected, added without players:", id);
    }
    KQPlayerIDSet set;
    set.SetSystemPlayers(id, mPlayerIDSets[kSystemChannel_All][kSystemScope_All].GetSystemPlayers(id));
    if (scope == kSystemScope_Master) {
        // SetMaster asserts that the system is known, so an unknown one gets only the master id
        // and its set without players.
        if (KQSystemID::SetIncludesID(GetSystemIDSet(kSystemChannel_All, kSystemScope_All), id)) {
            SetMaster(id, set, channel);
        } else {
            mMasterSystemID[channel] = id;
            MergeInto(channel, kSystemScope_Master, set);
        }
    } else {
        MergeInto(channel, kSystemScope_Slaves, set);
        // A slave of any channel is also listed as a slave in channel All.
        MergeInto(kSystemChannel_All, kSystemScope_Slaves, set);
    }
    MergeInto(channel, kSystemScope_All, set);
    // The local scope is rebuilt from the active controllers and not from the message's system, so
    // it fits this console's present state.
    if (id == GetLocalSystemID()) mPlayerIDSets[channel][kSystemScope_Local] = GetLocalPlayerSet();
    if (IsOnServerWithConnection()) MarkJoinableStateDirty();
}

void VokRulesMgr::HandleRemoveLogicalSystem(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRemoveLogicalSystem";
    KQSystemIDValue id = 0;
    if (!ReadSystemID(msg, id, kWho)) return;
    if (!KQHasPayloads(msg, {msg->GetPayload(0)->GetClassID(), kClassID_KQUChar, kClassID_KQUChar}, kWho)) return;
    const std::uint8_t channel = msg->GetPayloadUChar(1);
    if (channel >= kSystemChannelCount || msg->GetPayloadUChar(2) >= kSystemScopeCount) {
        LogDropped(kWho, "channel or scope out of range for system", id);
        return;
    }
    // The scope was checked but is not passed on, since removal clears the system from all scopes
    // of the channel.
    ApplyRemoveLogicalSystem(id, channel);
}

// Takes a system out of one channel. Every console updates its sets; the invitations, session
// status and simulation below concern only a connected host.
void VokRulesMgr::ApplyRemoveLogicalSystem(KQSystemIDValue id, std::uint8_t channel) {
    const KQPlayerIDSet players = GetSystemPlayerSet(id);
    // Both sets are copies made before the loop. For channel All the loop empties the very set
    // they come from, and LeaveSimulation still needs to know who was in the channel.
    const KQPlayerIDSet removed = KQPlayerIDSet::ExtractSystem(mPlayerIDSets[channel][kSystemScope_All], id);
    for (std::uint8_t scope = 0; scope < kSystemScopeCount; ++scope) {
        // Subtract changes its second argument: the players are taken out of the channel's set.
        KQPlayerIDSet::Subtract(players, mPlayerIDSets[channel][scope]);
        // A system that took no players leaves as a whole.
        if (players.IsEmpty()) mPlayerIDSets[channel][scope].RemoveSystem(id);
    }
    if (!IsOnServerWithConnection()) return;
    MarkJoinableStateDirty();
    const auto system = static_cast<std::uint8_t>(id);
    if (channel == kSystemChannel_Players) {
        const std::uint32_t released = RemoveInvitationsOf(system);
        // Each invitation released gives back one private slot, so two invitations open two public
        // ones.
        if (VokStateMgr* state = VokStateMgr::Get(); state && released > 0) {
            for (std::uint32_t i = 0; i < released; ++i) state->GetLocalGameInfo().MovePrivateSlotToPublic();
        }
        // Called outside the condition below, where a released invitation would short-circuit the
        // test and skip the call.
        const bool answered = FreeAnsweredInvitation(system);
        if (released > 0 || answered) {
            KQSendMessage(kMsgID_UpdateOnlineSessionStatus, KQMessageRoute::SendLocal(), [&](KQGameMessage* status) {
                status->AddPayload(true);
            });
        }
    }
    // Only the master of the simulation cleans up after a leaver, and not when the leaver is that
    // master.
    if (channel == kSystemChannel_Sim && IsMaster(kSystemChannel_Sim) && id != mMasterSystemID[kSystemChannel_Sim])
        LeaveSimulation(id, removed);
}

void VokRulesMgr::LeaveSimulation(KQSystemIDValue id, const KQPlayerIDSet& players) {
    // The leaving console's server access goes back to the host, its platoons get new
    // leaders, and it is no longer among the dead or the observers.
    if (HoldsServerAccess(id)) ReleaseServerAccess(id, 0);
    for (std::uint32_t c = 0; c < mCompanyList.Size(); ++c) {
        const Company* company = mCompanyList[c];
        for (std::uint32_t p = 0; p < company->GetNumberOfPlatoons(); ++p) {
            // A platoon needs a new leader only if its present one belongs to the leaving system
            // and was in the channel. The undefined id is ruled out before its system id is
            // compared.
            const KQPlayerID leader = company->GetPlatoon(p)->GetLeaderPlayer();
            if (leader.GetByte() != kPlayerID_Undefined && leader.mSystemID == id &&
                players.IncludesPlayer(leader))
                ChooseNewPlatoonLeader(c, p, leader.GetByte());
        }
    }
    mDeadPlayers.RemoveSystem(id);
    mObserverPlayers.RemoveSystem(id);
}

void VokRulesMgr::HandleRemovePhysicalSystem(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleRemovePhysicalSystem";
    KQSystemIDValue id = 0;
    if (!ReadSystemID(msg, id, kWho)) return;
    // The counter is signed because it must reach -1 to end the loop; an unsigned one would wrap
    // around.
    for (std::int32_t channel = kSystemChannelCount - 1; channel >= 0; --channel) {
        const auto c = static_cast<std::uint8_t>(channel);
        if (!KQSystemID::SetIncludesID(GetSystemIDSet(c, kSystemScope_All), id)) continue;
        std::uint8_t scope = kSystemScope_Slaves;
        if (mMasterSystemID[c] == id) {
            // The channel's master left: the host's system takes the channel again.
            scope = kSystemScope_Master;
            // When this console is the host, its active controllers are the latest word; otherwise
            // the host's players come from channel All.
            KQPlayerIDSet host = GetLocalSystemID() == 0 ? GetLocalPlayerSet() : GetSystemPlayerSet(0);
            // SetMaster asserts that the set names system 0, so a host without players is entered
            // with an empty mask.
            if (host.IsEmpty()) host.SetSystemPlayers(0, 0);
            SetMaster(0, host, c);
        }
        // The payloads are id, channel and scope, in the order HandleRemoveLogicalSystem reads
        // them.
        KQSendMessage(kMsgID_RemoveLogicalSystem, KQMessageRoute::SendScope0(kSystemChannel_All),
                      [&](KQGameMessage* remove) {
            remove->AddPayload(static_cast<char>(id));
            remove->AddPayload(static_cast<unsigned char>(c));
            remove->AddPayload(scope);
        });
    }
    // Clears the system from every set directly, also from scopes of channels that the loop
    // skipped.
    for (auto& channel : mPlayerIDSets)
        for (KQPlayerIDSet& set : channel) set.RemoveSystem(id);
}

// --- Controllers of this console.

void VokRulesMgr::HandleActivateController(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleActivateController";
    // One message can name several controllers. A payload of another class or out of range is
    // passed over and the others still count.
    for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
        if (!msg->GetPayloadChecked(i, kClassID_KQUChar)) continue;
        const std::uint8_t controller = msg->GetPayloadUChar(i);
        if (controller >= kMaxSplitScreenViews) {
            LogDropped(kWho, "controller out of range", controller);
            continue;
        }
        const KQPlayerID player = GetLocalPlayerID(controller);
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) {
            mPlayerIDSets[c][kSystemScope_Local].AddPlayer(player);
            mPlayerIDSets[c][kSystemScope_All].AddPlayer(player);
            // The choice is made per channel, as a console can be master of one channel and slave
            // in another.
            mPlayerIDSets[c][IsMaster(c) ? kSystemScope_Master : kSystemScope_Slaves].AddPlayer(player);
        }
    }
}

void VokRulesMgr::HandleDeactivateController(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleDeactivateController";
    for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
        if (!msg->GetPayloadChecked(i, kClassID_KQUChar)) continue;
        const std::uint8_t controller = msg->GetPayloadUChar(i);
        if (controller >= kMaxSplitScreenViews) {
            LogDropped(kWho, "controller out of range", controller);
            continue;
        }
        // All scopes are cleared without asking who is master, so a controller added as a slave is
        // still found if the console has become master since.
        for (auto& channel : mPlayerIDSets)
            for (KQPlayerIDSet& set : channel) set.RemovePlayer(GetLocalPlayerID(controller));
    }
}

void VokRulesMgr::HandleVoiceDevice(KQGameMessage* msg) {
    static const char* const kWho = "VokRulesMgr::HandleVoiceDevice";
    std::uint32_t controller;
    if (msg->GetPayloadChecked(0, kClassID_KQULong)) {
        controller = msg->GetPayloadULong(0);
    } else if (msg->GetPayloadChecked(0, kClassID_KQUInt)) {
        controller = msg->GetPayloadUInt(0);
    } else {
        // Called only for the line it logs; the message is dropped either way.
        KQHasPayloads(msg, {kClassID_KQULong}, kWho);
        return;
    }
    if (controller >= kMaxSplitScreenViews) {
        LogDropped(kWho, "controller out of range", static_cast<std::int32_t>(controller));
        return;
    }
    // One handler serves both messages: any id other than the inserted one is treated as a
    // removal.
    const bool inserted = msg->GetMessageID() == kMsgID_VoiceDeviceInserted;
    KQSendMessage(inserted ? kMsgID_PlayerAddedVoiceDevice : kMsgID_PlayerRemovedVoiceDevice,
                  KQMessageRoute::SendNow(true), [&](KQGameMessage* out) {
        // The controller number means something only on this console, so the full player id is
        // sent, which includes the system.
        out->AddPayload(static_cast<unsigned char>(GetLocalPlayerID(controller).GetByte()));
        // This console and the chat's master, which tells the other consoles.
        out->AddDestinationScope2(kSystemChannel_Chat);
    });
}

// --- Chat.

KQPlayerIDSet VokRulesMgr::ChatSetOfMode(KQPlayerID player, std::int32_t mode) const {
    KQPlayerIDSet set;
    // Mode -1 reaches nobody, 1 the talker's company, 2 his platoon, 3 those waiting or out of
    // play, 4 those still playing. Any other value, 0 included, reaches the whole chat channel.
    switch (mode) {
        case -1: return set;
        case 1: {
            const std::int32_t company = ChatCompanyOf(player);
            if (company < 0) return set;
            // The company's set is copied, so the subtractions leave the company itself alone.
            set = mCompanyList[static_cast<std::uint32_t>(company)]->GetChannelSet(kSystemChannel_Chat);
            KQPlayerIDSet::Subtract(mDeadPlayers, set);
            KQPlayerIDSet::Subtract(mObserverPlayers, set);
            return set;
        }
        case 2: {
            const std::int32_t company = ChatCompanyOf(player);
            if (company < 0) return set;
            const std::int32_t platoon = ChatPlatoonOf(player, static_cast<std::uint32_t>(company));
            if (platoon < 0) return set;
            // Returned as it stands: the dead and the observers are not subtracted here as they
            // are in mode 1.
            return mCompanyList[static_cast<std::uint32_t>(company)]->GetPlatoonChannelSet(
                static_cast<std::uint32_t>(platoon), kSystemChannel_Chat);
        }
        case 3: {
            set = mPlayerIDSets[kSystemChannel_Waiting][kSystemScope_All];
            // The waiting channel's master is in the set without waiting, so it goes first. If its
            // own players are dead or observing, the two lines below bring them back, which the
            // reverse order would undo.
            set.RemoveSystem(mMasterSystemID[kSystemChannel_Waiting]);
            AddEveryPlayer(mObserverPlayers, set);
            AddEveryPlayer(mDeadPlayers, set);
            return set;
        }
        case 4:
            set = mPlayerIDSets[kSystemChannel_Sim][kSystemScope_All];
            KQPlayerIDSet::Subtract(mDeadPlayers, set);
            KQPlayerIDSet::Subtract(mObserverPlayers, set);
            return set;
        default: return mPlayerIDSets[kSystemChannel_Chat][kSystemScope_All];
    }
}

// Returns the first company whose chat set holds the player, or -1, which ChatSetOfMode turns into
// an empty set.
std::int32_t VokRulesMgr::ChatCompanyOf(KQPlayerID player) const {
    for (std::uint32_t i = 0; i < mCompanyList.Size(); ++i)
        if (mCompanyList[i]->GetChannelSet(kSystemChannel_Chat).IncludesPlayer(player)) return static_cast<std::int32_t>(i);
    return -1;
}

// The company must be a valid index, such as a result of ChatCompanyOf that is not negative.
std::int32_t VokRulesMgr::ChatPlatoonOf(KQPlayerID player, std::uint32_t company) const {
    const Company* found = mCompanyList[company];
    for (std::uint32_t i = 0; i < found->GetNumberOfPlatoons(); ++i)
        if (found->GetPlatoon(i)->GetChannelSet(kSystemChannel_Chat).IncludesPlayer(player))
            return static_cast<std::int32_t>(i);
    return -1;
}

KQPlayerIDSet VokRulesMgr::GetChatDestinationSet(KQPlayerID player, std::int32_t mode, bool spectator) const {
    const bool outOfPlay = mDeadPlayers.IncludesPlayer(player) || mObserverPlayers.IncludesPlayer(player);
    if (spectator && outOfPlay) {
        // A spectator out of play reaches only others out of play: modes 0 and 3 both become 3,
        // while 1, 2 and 4 reach nobody, so the dead cannot speak to the living.
        if (mode != 0 && mode != 3) return KQPlayerIDSet();
        mode = 3;
    } else if (!spectator && player.mSystemID != static_cast<std::uint8_t>(mMasterSystemID[kSystemChannel_Chat])) {
        // Outside the spectator case only players on the chat master's own system get a
        // destination set.
        return KQPlayerIDSet();
    }
    return ChatSetOfMode(player, mode);
}

KQPlayerIDSet VokRulesMgr::GetVoiceChatGroup(KQPlayerID player, std::int32_t mode) const {
    // Nobody hears a talker the network has no record of; of the others, those who muted
    // the talker, whom the talker muted, and the voice-banned are left out.
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    if (!network) return KQPlayerIDSet();
    const std::int32_t last = network->GetLastPlayerIndex();
    const VokPlayerInfo* talker = nullptr;
    // The last index is included, and a slot may be empty, so each record is tested before use.
    for (std::int32_t i = 0; i <= last && !talker; ++i) {
        const VokPlayerInfo* record = network->GetPlayerInfoAt(i);
        if (record && record->GetPlayerID() == player.GetByte()) talker = record;
    }
    if (!talker) return KQPlayerIDSet();
    KQPlayerIDSet set = ChatSetOfMode(player, mode);
    for (std::int32_t i = 0; i <= last; ++i) {
        const VokPlayerInfo* listener = network->GetPlayerInfoAt(i);
        if (!listener || listener->GetPlayerID() == kPlayerID_Undefined) continue;
        const KQPlayerID id(listener->GetPlayerID());
        if (!set.IncludesPlayer(id)) continue;
        // Muting is tested from both sides, so if either of two players mutes the other, neither
        // hears the other. The loop visits records only, so a player in the set without one stays
        // in it.
        if (listener->HasMuted(player) || talker->HasMuted(id) || listener->IsVoiceBanned()) set.RemovePlayer(id);
    }
    return set;
}

// For the server only. The results are modes of ChatSetOfMode: 0, the whole chat channel, outside
// the action phase; 3 for a talker out of play or waiting; 4 for one still playing.
std::uint8_t VokRulesMgr::GetVoiceChatGroupType(KQPlayerID talker) const {
    KQASSERT(IsServer());
    const IVokStateMgr* state = IVokStateMgr::Get();
    if (!state->InActionPhase()) return 0;
    // Only slaves of the waiting channel count as waiting; its master is listed there too and may
    // well be playing.
    if (mObserverPlayers.IncludesPlayer(talker) || mDeadPlayers.IncludesPlayer(talker) ||
        mPlayerIDSets[kSystemChannel_Waiting][kSystemScope_Slaves].IncludesPlayer(talker))
        return 3;
    return 4;
}
