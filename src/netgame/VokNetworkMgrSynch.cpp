// The master synchronisation: the master of a channel asks the channel's systems to answer,
// and reports the end (every answer in, or the deadline passed) with the systems that never
// answered, which leave the game.
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/VokNetworkMgr.h"
#include "state/rules/VokRulesMgr.h"

namespace {

constexpr const char* kHandler = "VokNetworkMgr::HandleMasterSynch";
// The journal's recorder never answers.
constexpr KQSystemIDValue kJournalRecorderSystem = 61;

// The serial travels as either 32-bit unsigned class (any integer that holds one).
bool ReadSerial(const KQGameMessage* msg, std::uint32_t index, std::uint32_t& serial) {
    // A negative value is refused and not wrapped: -1 would otherwise pass as 4294967295 and could
    // be taken for a real serial.
    std::int64_t wide = 0;
    if (index >= msg->GetPayloadCount() || !VokRulesMgr::PayloadInteger(msg, index, wide) || wide < 0 ||
        wide > 0xFFFFFFFFll)
        return false;
    serial = static_cast<std::uint32_t>(wide);
    return true;
}

}  // namespace

void VokNetworkMgr::ClearSynch() {
    // Fresh records drop the serials as well as the waits. With mSynchPending false, UpdateSynch
    // returns at once until the next start.
    for (VokSynchRecord& record : mSync) record = VokSynchRecord{};
    mSynchPending = false;
}

void VokNetworkMgr::HandleMasterSynch(KQGameMessage* msg) {
    if (!msg) return;
    // A round has three messages. The start fills the channel's record on its master, the request
    // makes the asked systems reply, and each reply takes one system out of the pending set. The
    // end is not noticed here but in UpdateSynch.
    const std::uint16_t id = msg->GetMessageID();
    // Channel and serial lead every one of the three; the start's serial is its third payload.
    if (id == kMsgID_MasterSynchStart) {
        if (!KQMaySend(msg, KQSenderRight::LocalOnly(), kHandler)) return;
        std::uint32_t serial = 0;
        if (!KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt}, kHandler)) return;
        // ReadSerial also proves that a third payload exists. It must stay on the left of the ||,
        // because the right side asks payload 2 for its class.
        if (!ReadSerial(msg, 2, serial) ||
            !KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt, msg->GetPayload(2)->GetClassID(), kClassID_KQFloat,
                                 kClassID_KQBool},
                           kHandler)) {
            // Called for its check against the nominal classes; the message is refused either way.
            KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQInt, kClassID_KQULong, kClassID_KQFloat, kClassID_KQBool},
                          kHandler);
            return;
        }
        const int channel = msg->GetPayloadInt(0);
        const int scope = msg->GetPayloadInt(1);
        // Checked as full integers before the casts to a byte, since 256 would turn into channel
        // 0.
        if (channel < 0 || channel >= kSystemChannelCount || scope < 0 || scope >= kSystemScopeCount) {
            KQChannelLine(0, kHandler, " - start of channel ", channel, " scope ", scope, " ignored");
            return;
        }
        const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
        const auto c = static_cast<std::uint8_t>(channel);
        if (!rules->IsMaster(c)) {
            KQChannelLine(0, kHandler, " - start of channel ", channel, " on a console that is not its master, ignored");
            return;
        }
        VokSynchRecord& record = mSync[c];
        // One round at a time per channel: the record is reused, so a second start would overwrite
        // the serial and the pending set of a round still running.
        KQASSERT_TEXT(record.mIsActive == false, "mSync[ type ].mIsActive == false");
        record.mSerial = serial;
        // Systems of this channel and scope that owe an answer. The recorder is left out because
        // waiting for it would run every round to its deadline. If nobody remains, the next
        // UpdateSynch ends the round.
        record.mPending = KQSystemID::GetSetWithoutID(rules->GetSystemIDSet(c, static_cast<std::uint8_t>(scope)),
                                                      kJournalRecorderSystem);
        // The payload is a duration and the record keeps a point in game time: a start at 120 with
        // 10 gives a deadline of 130.
        record.mDeadline = KQClockMgr::GameTime() + msg->GetPayloadFloat(3);
        record.mIsActive = true;
        mSynchPending = true;
        // Without the flag no request is sent from here, yet the record is already active and
        // waits for replies until the deadline.
        if (!msg->GetPayloadBool(4)) return;
        KQSendMessage(kMsgID_SynchRequest, KQMessageRoute::MasterSend(c), [&](KQGameMessage* request) {
            request->AddPayload(channel);
            request->AddPayloadULong(record.mSerial);
            request->SetDestinationByMask(record.mPending);
        });
        return;
    }
    if (id != kMsgID_SynchRequest && id != kMsgID_SynchReply) return;
    std::uint32_t serial = 0;
    // The first check covers the channel alone; ReadSerial then tests that the second payload
    // exists and holds a serial.
    if (!KQHasPayloads(msg, {kClassID_KQInt}, kHandler) || !ReadSerial(msg, 1, serial)) {
        KQHasPayloads(msg, {kClassID_KQInt, kClassID_KQULong}, kHandler);
        return;
    }
    const int channel = msg->GetPayloadInt(0);
    if (channel < 0 || channel >= kSystemChannelCount) {
        KQChannelLine(0, kHandler, " - channel ", channel, " of message ", id, " ignored");
        return;
    }
    const auto c = static_cast<std::uint8_t>(channel);
    const KQSystemIDValue sender = msg->GetSender();
    if (id == kMsgID_SynchRequest) {
        // During playback the requests come from the journal's player.
        const KQSenderRight master = KQSenderRight::MasterOf(c);
        // The playback test comes first, so the right of the channel's master is not asked for in
        // that case.
        if (!(IsJournalPlayActive() && sender == static_cast<KQSystemIDValue>(mJournalPlaySystemID)) &&
            !KQMaySend(msg, master, kHandler))
            return;
        // The serial is sent back unchanged, which lets the master match the answer to its round.
        KQSendMessage(kMsgID_SynchReply, KQMessageRoute::SendScope2(c), [&](KQGameMessage* reply) {
            reply->AddPayload(channel);
            reply->AddPayloadULong(serial);
        });
        return;
    }
    VokSynchRecord& record = mSync[c];
    // Guards against answers to an earlier round: with the record at serial 8, a reply carrying 7
    // is reported and must not count for the new one.
    if (serial != record.mSerial) {
        KQChannelLine(0, "VokNetworkMgr", ": ", "HandleMasterSynch() WARNING Got incorrect synch reply: ", serial,
                      "   from slave: ", static_cast<int>(sender));
        return;
    }
    // The serial stays in the record after the round has closed, so a late answer can be told from
    // a wrong one.
    if (!record.mIsActive) {
        KQChannelLine(0, "HandleMasterSynch() WARNING Got late synch reply from slave: ", static_cast<int>(sender));
        return;
    }
    // A second reply from the same system also ends here, since the first one took it out of the
    // set.
    if (!KQSystemID::IsValidID(sender) || !KQSystemID::SetIncludesID(record.mPending, sender)) {
        KQChannelLine(0, kHandler, " - reply from system ", static_cast<int>(sender),
                      ", which is not waited for, ignored");
        return;
    }
    record.mPending = KQSystemID::GetSetWithoutID(record.mPending, sender);
}

void VokNetworkMgr::UpdateSynch() {
    if (!mSynchPending) return;
    // Cleared first and set again by any channel still waiting, so the flag drops by itself once
    // no round is open.
    mSynchPending = false;
    const float now = KQClockMgr::GameTime();
    for (std::uint8_t channel = 0; channel < kSystemChannelCount; ++channel) {
        VokSynchRecord& record = mSync[channel];
        if (!record.mIsActive) continue;
        // The wait goes on only while someone is missing and the deadline lies ahead. With a
        // deadline of 130, a time of 129.9 still waits and 130 ends the round; an empty set ends
        // it at any time.
        if (record.mPending != kSystemIDSet_Empty && now < record.mDeadline) {
            mSynchPending = true;
            continue;
        }
        record.mIsActive = false;
        if (record.mPending != kSystemIDSet_Empty) {
            const std::int32_t last = GetLastPlayerIndex();
            for (std::int32_t index = 0; index <= last; ++index) {
                const KQPlayer& player = mPlayers[index];
                // One removal is posted per active player, so a missing system with two players is
                // named twice. One without players in the table gets no removal but still appears
                // in the end message.
                if (!player.IsActive() || !KQSystemID::SetIncludesID(record.mPending, player.GetSystemID())) continue;
                KQSendMessage(kMsgID_RemovePlayer, KQMessageRoute::PostLocal(), [&](KQGameMessage* remove) {
                    remove->AddPayload(static_cast<char>(player.GetSystemID()));
                    remove->AddPayload(kRemoveReason_NoSynchReply);
                });
            }
        }
        // Reports the systems still missing; an empty set tells the receivers that everyone
        // answered.
        const KQSystemIDSet missing = record.mPending;
        KQSendMessage(kMsgID_MasterSynchEnd, KQMessageRoute::SendScope2(channel), [&](KQGameMessage* end) {
            end->AddPayload(static_cast<int>(channel));
            end->AddPayloadULong(record.mSerial);
            end->AddPayloadInt64(static_cast<std::int64_t>(missing));
        });
    }
}
