// The network manager's voice chat: the chat master relays a talker's voice to those the rules
// let hear it (the host's own players hear it through the local dispatch), and every console
// keeps the players' voice devices, speakers and mute lists as their owners report them.
#include "core/debug/KQDebugger.h"
#include "core/object/KQPrimitives.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/VokNetworkMgr.h"
#include "netgame/messages/KQVoiceMessages.h"
#include "state/IVokRulesMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"

namespace {

// The game's voice setting: 0 no voice, 2 the out-of-play group silenced.
constexpr std::int32_t kVoiceNotAllowed = 0;
constexpr std::int32_t kVoiceOutOfPlaySilenced = 2;
constexpr std::uint8_t kVoiceGroup_OutOfPlay = 3;

std::int32_t VoiceSetting() {
    const IVokStateMgr* state = IVokStateMgr::Get();
    const VokGameInfo* game = state ? state->GetGameDescription() : nullptr;
    return game ? game->GetVoiceSetting() : kVoiceNotAllowed;
}

}  // namespace

void VokNetworkMgr::HandleLocalVoiceChat(KQGameMessage* msg) {
    constexpr const char* kWho = "VokNetworkMgr::HandleLocalVoiceChat";
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUChar, kClassID_KQVoidPtr}, kWho)) return;
    const std::uint8_t talkerByte = msg->GetPayloadUChar(0);
    if (!KQMaySend(msg, {KQSenderRight::OwnerOf(talkerByte), KQSenderRight::LocalOnly()}, kWho)) return;
    const std::uint8_t size = msg->GetPayloadUChar(1);
    const void* data = msg->GetPayloadVoidPtr(2);
    if (size == 0 || !data) {
        KQChannelLine(0, kWho, " - empty voice block from system ", static_cast<int>(msg->GetSender()), ", dropped");
        return;
    }
    const std::int32_t setting = VoiceSetting();
    if (setting == kVoiceNotAllowed) {
        KQChannelLine(0, "Received voice chat even though voice is not allowed.");
        return;
    }
    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    if (!rules->IsMaster(kSystemChannel_Chat)) return;
    const KQPlayerID talker(talkerByte);
    const std::uint8_t group = rules->GetVoiceChatGroupType(talker);
    if (group == kVoiceGroup_OutOfPlay && setting == kVoiceOutOfPlaySilenced) return;
    KQPlayerIDSet recipients = rules->GetVoiceChatGroup(talker, group);
    // The rules decide who may talk: a talker outside its own group is not heard.
    if (!recipients.IncludesPlayer(talker)) return;
    recipients.RemovePlayer(talker);
    // The relayed message holds its own copy of the voice: a deferred send never reads the
    // incoming message's buffer.
    KQVoiceBlock* block = KQVoiceBlock::Create(data, size);
    KQSendMessage(kMsgID_RemoteVoiceChat, KQMessageRoute::MasterSend(kSystemChannel_Chat), [&](KQGameMessage* voice) {
        voice->AddPayload(static_cast<char>(group));
        voice->AddPayload(talkerByte);
        voice->AddPayload(size);
        voice->AddPayload(static_cast<void*>(block->Data()));
        voice->AddPayload(static_cast<KQObject*>(block));
        voice->SetDestinationSet(recipients);
    });
    block->Release();
}

void VokNetworkMgr::SetVoiceDevice(KQGameMessage* msg, bool present, const char* who) {
    if (!KQHasPayloads(msg, {kClassID_KQUChar}, who)) return;
    const std::uint8_t player = msg->GetPayloadUChar(0);
    if (!KQMaySend(msg, {KQSenderRight::OwnerOf(player), KQSenderRight::MasterOf(kSystemChannel_Chat)}, who)) return;
    if (KQPlayer* entry = GetPlayer(KQPlayerID(player))) {
        if (VokPlayerInfo* info = entry->GetPlayerInfo()) {
            info->SetVoiceDevicePresent(present);
            info->SetVoiceThroughSpeakers(!present);
        }
    }
    // To the chat channel's slaves; this console has applied it already, and a relay handed
    // back to it would be relayed again.
    KQSendMessage(msg->GetMessageID(), KQMessageRoute::MasterSend(kSystemChannel_Chat), [&](KQGameMessage* relay) {
        relay->AddPayload(player);
        relay->SetDestinationScope3(kSystemChannel_Chat);
        relay->RemoveDestinationSystem(IKQSystemDirectory::Get()->GetLocalSystemID());
    });
    KQSendMessage(kMsgID_PlayersListUpdated, KQMessageRoute::SendLocal(),
                  [](KQGameMessage* updated) { updated->AddPayload(false); });
}

void VokNetworkMgr::HandleVoiceDeviceAdded(KQGameMessage* msg) {
    SetVoiceDevice(msg, true, "VokNetworkMgr::HandleVoiceDeviceAdded");
}

void VokNetworkMgr::HandleVoiceDeviceRemoved(KQGameMessage* msg) {
    SetVoiceDevice(msg, false, "VokNetworkMgr::HandleVoiceDeviceRemoved");
}

void VokNetworkMgr::HandleUpdatePlayerMute(KQGameMessage* msg) {
    constexpr const char* kWho = "VokNetworkMgr::HandleUpdatePlayerMute";
    if (!KQHasPayloads(msg, {kClassID_KQUChar, kClassID_KQUChar, kClassID_KQBool}, kWho)) return;
    const std::uint8_t muterByte = msg->GetPayloadUChar(0);
    const std::uint8_t mutedByte = msg->GetPayloadUChar(1);
    const bool add = msg->GetPayloadBool(2);
    if (!KQMaySend(msg, {KQSenderRight::OwnerOf(muterByte), KQSenderRight::MasterOf(kSystemChannel_Sim)}, kWho)) return;
    const KQPlayerID muter(muterByte), muted(mutedByte);
    KQPlayer* entry = GetPlayer(muter);
    VokPlayerInfo* info = entry ? entry->GetPlayerInfo() : nullptr;
    if (!info) return;
    if (add) info->GetMutedList().AddPlayer(muted);
    else info->GetMutedList().RemovePlayer(muted);

    const IVokRulesMgr* rules = IVokRulesMgr::Get();
    if (!rules->IsMaster(kSystemChannel_Sim)) return;
    const KQSystemIDValue local = rules->GetLocalSystemID();
    KQSystemIDSet systems = KQSystemID::GetSetWithID(kSystemIDSet_Empty, muter.mSystemID);
    if (muted.mSystemID != local) systems = KQSystemID::GetSetWithID(systems, muted.mSystemID);
    systems = KQSystemID::GetSetWithoutID(systems, msg->GetSender());
    if (systems == kSystemIDSet_Empty) return;
    KQSendMessage(kMsgID_UpdatePlayerMute, KQMessageRoute::MasterSend(kSystemChannel_Players), [&](KQGameMessage* mute) {
        mute->AddPayload(muterByte);
        mute->AddPayload(mutedByte);
        mute->AddPayload(add);
        mute->SetDestinationByMask(systems);
    });
}
