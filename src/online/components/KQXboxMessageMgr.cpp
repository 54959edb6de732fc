/*
 * Runs a player's Live mailbox: it brings up the team and friends lists that senders are marked
 * by, reads the inbox, and sends, deletes and answers messages. Slow platform calls hand back a
 * task, which AddTask files under a task id; OnStatusUpdate later picks the finishing step by that
 * id, and the outcome is posted as a local game message. Each list state goes from kNone through
 * kWaiting to kObtained, and the inbox is to be read once neither is waiting. One outgoing
 * message, one detailed message and one pending invitation answer are held at a time.
 */
#include "online/components/KQXboxMessageMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "core/console/KQConsole.h"
#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/input/IVoiceManager.h"
#include "frame/input/VoiceClip.h"
#include "frame/messages/IKQGameMessageMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageHandler.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/components/KQXboxConsoleText.h"
#include "online/messages/KQXboxMessage.h"
#include "online/messages/KQXboxMessageDetailed.h"
#include "online/tasks/KQXbOnlineTask.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "platform/online/LiveWire.h"
#include "state/player/KQXbOnlineUserInfo.h"
#include "state/statemgr/VokStateMgr.h"

namespace {

IKQXboxOnlineMgr* Live() { return IKQXboxOnlineMgr::Get(); }

// The payload is a single int. The completion messages carry 0 for success or a negative code in
// it.
void SendResult(std::uint16_t id, std::int32_t code) {
    const int value = code;
    KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) { msg->AddPayload(value); });
}

}  // namespace

// Folds platform statuses into the codes listeners get. Every non-negative status becomes 0,
// including success codes other than zero; a bad recipient is kept apart as -2 and the other
// failures become -1.
std::int32_t KQXboxMessageMgr::CompletionCode(std::int32_t status) {
    if (status >= 0) return 0;
    return status == XONLINE_E_MESSAGE_INVALID_RECIPIENT ? -2 : -1;
}

// Reports a send under the same message id and codes as SendComplete, without touching
// mOutgoingMessage.
void KQXboxMessageMgr::SendMessageSendComplete(std::int32_t status) {
    SendResult(kMsgID_MessageSendComplete, CompletionCode(status));
}

// A send should have ended by now, but a message still held is deleted all the same.
KQXboxMessageMgr::~KQXboxMessageMgr() {
    KQASSERT_TEXT(!mOutgoingMessage, "NULL == mOutgoingMessage");
    delete mOutgoingMessage;
    delete mDetailedMessage;
    // The handlers were registered with `this`. Taking them out here, even if ShutdownMailbox was
    // not called, keeps the bus from calling a destroyed object.
    if (IKQGameMessageMgr* bus = IKQGameMessageMgr::Get())
        for (std::uint16_t id : {kMsgID_XboxOnlineStatusUpdate, kMsgID_GetTeamMembersComplete, kMsgID_FriendsListUpdated})
            bus->UnregisterProcessor(id, this);
}

// Only the task status handler lasts as long as the object; the team and friends handlers come and
// go with the mailbox. The flag makes a second call do nothing, so a status is not handled twice.
std::int32_t KQXboxMessageMgr::RegisterMessageHandlers() {
    if (mHandlersRegistered) return 0;
    KQGameMessageHandler<KQXboxMessageMgr>::Register(this, kMsgID_XboxOnlineStatusUpdate,
                                                     &KQXboxMessageMgr::OnStatusUpdate);
    mHandlersRegistered = true;
    return 0;
}

// kNoPort is also the upper bound of the real ports, so the "no port" value fails here before any
// player is looked up.
bool KQXboxMessageMgr::IsSignedIn(std::uint8_t port) const {
    VokStateMgr* state = VokStateMgr::Get();
    return port < kNoPort && state && state->GetLocalPlayerInfo(port).IsLoggedInToLive();
}

// Adds the two marks made from the team and friends lists. `sender` is the caller's scratch
// record, its id overwritten for each message. While the friends list is not ready the message is
// marked as not from a friend; without an online manager both marks stay as they were.
void KQXboxMessageMgr::MarkSender(std::uint8_t port, KQXboxMessage& message, KQXbOnlineUserInfo& sender) const {
    IKQXboxOnlineMgr* live = Live();
    if (!live) return;
    IKQXboxOnlineTeams* teams = live->Teams();
    message.SetFromTeamMember(teams && teams->IsTeamMember(port, message.GetSenderXUID()));
    sender.SetOnlineUserId(message.GetSenderXUID());
    message.SetFromFriend(live->FriendsListIsReady() && live->IsFriend(sender));
}

// --- The mailbox cycle

bool KQXboxMessageMgr::InitMailbox(std::uint8_t port) {
    // Starts the lists the mailbox waits for. A player without a team skips the team list, whose
    // state then stays kNone and counts as not waiting. kMsgID_LiveMailboxReady is posted later,
    // by whichever list comes in last.
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(kNone == mTeamEnumerationState && kNone == mFriendsEnumerationState,
                  "kNone == mTeamEnumerationState && kNone == mFriendsEnumerationState");
    IKQXboxOnlineMgr* live = Live();
    // A mailbox already active is refused before anything is started, so the lists and handlers
    // are not taken twice.
    if (!live || port >= kNoPort || mMailboxActive) return false;
    bool result = true;
    IKQXboxOnlineTeams* teams = live->Teams();
    if (teams && teams->IsATeamMember(port)) {
        result = teams->StartContinuousUpdate(port);
        if (result) {
            // Goes with the handler registered next, which asserts that the state is no longer
            // kNone.
            mTeamEnumerationState = kWaiting;
            KQGameMessageHandler<KQXboxMessageMgr>::Register(this, kMsgID_GetTeamMembersComplete,
                                                             &KQXboxMessageMgr::OnTeamMembersComplete);
        }
    }
    if (result) {
        // If this fails, a team update already started goes on while mMailboxActive stays false.
        // ShutdownMailbox goes by the list states, so it still undoes that half.
        result = live->AcquireFriendsList(port);
        if (result) {
            KQGameMessageHandler<KQXboxMessageMgr>::Register(this, kMsgID_FriendsListUpdated,
                                                             &KQXboxMessageMgr::OnFriendsListUpdated);
            mFriendsEnumerationState = kWaiting;
            mMailboxActive = true;
            mActivePort = port;
        }
    }
    // Done whatever the result, with null when there is no voice manager. ShutdownMailbox takes
    // the engine back just as unconditionally.
    live->GiveVoiceEngineToUIX(gVoiceManager ? gVoiceManager->GetVoiceEngine() : nullptr);
    return result;
}

// Undoes what the list states say was begun, so it fits a full start, a half-finished one or none
// at all. Each handler is removed before its state returns to kNone, because the handlers assert
// that they do not run in that state.
bool KQXboxMessageMgr::ShutdownMailbox() {
    IKQXboxOnlineMgr* live = Live();
    IKQGameMessageMgr* bus = IKQGameMessageMgr::Get();
    if (mTeamEnumerationState != kNone) {
        if (bus) bus->UnregisterProcessor(kMsgID_GetTeamMembersComplete, this);
        if (live && live->Teams()) live->Teams()->StopContinuousUpdate();
        mTeamEnumerationState = kNone;
    }
    if (mFriendsEnumerationState != kNone) {
        if (bus) bus->UnregisterProcessor(kMsgID_FriendsListUpdated, this);
        if (live) live->ReleaseFriendsList();
        mFriendsEnumerationState = kNone;
    }
    // The detailed message ends with the mailbox, so a pointer to it must not be kept across this
    // call.
    delete mDetailedMessage;
    mDetailedMessage = nullptr;
    mMailboxActive = false;
    mActivePort = kNoPort;
    if (live) live->TakeVoiceEngineFromUIX();
    return true;
}

// Accepts local senders only. The first completion moves the state on from kWaiting; later ones
// from the continuous update find kObtained and stop, so they cannot announce the mailbox again.
void KQXboxMessageMgr::OnTeamMembersComplete(KQGameMessage* msg) {
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), "KQXboxMessageMgr::OnTeamMembersComplete")) return;
    KQASSERT_TEXT(kNone != mTeamEnumerationState, "kNone != mTeamEnumerationState");
    if (mTeamEnumerationState != kWaiting) return;
    mTeamEnumerationState = kObtained;
    // Whichever list comes last announces the mailbox. If the team list is first, friends are
    // still kWaiting and nothing is posted here; OnFriendsListUpdated then does it.
    if (mFriendsEnumerationState != kWaiting)
        KQSendMessage(kMsgID_LiveMailboxReady, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}

// The counterpart of OnTeamMembersComplete. For a player without a team the team state is kNone,
// so this update alone makes the mailbox ready.
void KQXboxMessageMgr::OnFriendsListUpdated(KQGameMessage* msg) {
    if (!KQMaySend(msg, KQSenderRight::LocalOnly(), "KQXboxMessageMgr::OnFriendsListUpdated")) return;
    KQASSERT_TEXT(kNone != mFriendsEnumerationState, "kNone != mFriendsEnumerationState");
    if (mFriendsEnumerationState != kWaiting) return;
    mFriendsEnumerationState = kObtained;
    if (mTeamEnumerationState != kWaiting)
        KQSendMessage(kMsgID_LiveMailboxReady, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
}

// Drains the active port's notifications and posts at most one kMsgID_LiveMailboxUpdated per call,
// however many there were.
void KQXboxMessageMgr::Update() {
    if (!mMailboxActive) return;
    KQASSERT_TEXT(mActivePort < kNoPort, "mActivePort < kMaxSplitScreenViews");
    // Notifications are left unread while a list is outstanding, so no update is announced ahead
    // of the ready message.
    if (mActivePort >= kNoPort || mTeamEnumerationState == kWaiting || mFriendsEnumerationState == kWaiting) return;
    bool changed = false;
    std::uint8_t record[plat::kOnlineNotificationSize];
    std::uint32_t flags = 0;
    // Runs until the platform has no more, even after a change was found, so none is left for the
    // next call. Entries with the top flag bit do not count: flags of 0x80000001 are passed over,
    // 0x00000001 marks a change.
    while (plat::OnlineNotificationEnumerate(mActivePort, record, &flags))
        if ((flags & 0x80000000u) == 0) changed = true;
    if (changed) SendResult(kMsgID_LiveMailboxUpdated, 0);
}

// --- The inbox

std::int32_t KQXboxMessageMgr::EnumerateInbox(std::uint8_t port, std::uint8_t kind, KQArray<KQXboxMessage>& out) {
    // Returns -1 only for an inbox not yet pulled down. Other outcomes return 0, with `out` left
    // empty when the platform call failed. A kind of 0 takes every message.
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(kObtained == mFriendsEnumerationState && kWaiting != mTeamEnumerationState,
                  "kObtained == mFriendsEnumerationState && kWaiting != mTeamEnumerationState");
    out.Clear();
    // Static, so the largest possible page stays off the stack. All calls share it, so inbox reads
    // must not overlap.
    static XOnlineMessageSummary summaries[plat::kOnlineMaxMessageSummaries];
    std::uint32_t count = 0;
    const std::int32_t result = plat::OnlineMessageEnumerate(port, reinterpret_cast<std::uint8_t*>(summaries),
                                                             plat::kOnlineMaxMessageSummaries, &count);
    // This status is not negative, so the failure test below would let it through as a good read.
    if (result == XONLINE_S_MESSAGE_INBOX_NOT_READY) {
        KQChannelLine(0, "Messages not pulled down from Live yet.  Try again.");
        return -1;
    }
    if (result < 0) return 0;
    // The platform never gives more than the buffer holds; a count past it is refused.
    if (count > plat::kOnlineMaxMessageSummaries) return 0;
    FillInbox(port, kind, summaries, count, out);
    return 0;
}

// Turns raw summaries into messages in inbox order. With kinds 3, 5, 3 and a `kind` of 3, the
// first and third are kept; 0 keeps them all.
void KQXboxMessageMgr::FillInbox(std::uint8_t port, std::uint8_t kind, const XOnlineMessageSummary* summaries,
                                 std::uint32_t count, KQArray<KQXboxMessage>& out) const {
    out.Clear();
    if (!summaries || count > plat::kOnlineMaxMessageSummaries) return;
    // Room for the unfiltered count, the most that can be added.
    out.SetCapacity(count);
    // One user record for every sender's friends lookup.
    KQXbOnlineUserInfo sender;
    for (std::uint32_t ii = 0; ii < count; ++ii) {
        KQASSERT_TEXT(KQXboxMessage::kAll != summaries[ii].bMsgType, "KQXboxMessage::kAll != summaries[ii].bMsgType");
        if (kind != 0 && kind != summaries[ii].bMsgType) continue;
        // An empty message is added and then filled in place. An index not below Size() means the
        // add failed, and the loop ends with what it has so far.
        const std::uint32_t at = out.Add(KQXboxMessage());
        if (at >= out.Size()) break;
        out[at] = KQXboxMessage(summaries[ii]);
        MarkSender(port, out[at], sender);
    }
}

// True says that the inbox was ready, not that it holds anything; after false, asking again later
// can succeed.
bool KQXboxMessageMgr::GetMessageSummaries(std::uint8_t port, KQArray<KQXboxMessage>& out) {
    return EnumerateInbox(port, 0, out) == 0;
}

bool KQXboxMessageMgr::GetTeamRecruitMessages(std::uint8_t port, KQArray<KQXboxMessage>& out) {
    return EnumerateInbox(port, KQXboxMessage::kTeamRecruit, out) == 0;
}

// Finds one message by reading the whole inbox again. -2 covers both a message that is not there
// and an inbox that is not ready, and `out` is then unchanged.
std::int32_t KQXboxMessageMgr::GetMessageSummary(std::uint8_t port, std::uint32_t messageID, KQXboxMessage& out) {
    KQASSERT_TEXT(kWaiting != mFriendsEnumerationState && kWaiting != mTeamEnumerationState,
                  "kWaiting != mFriendsEnumerationState && kWaiting != mTeamEnumerationState");
    KQArray<KQXboxMessage> messages;
    if (EnumerateInbox(port, 0, messages) != 0) return -2;
    for (const KQXboxMessage& message : messages) {
        if (message.GetID() != messageID) continue;
        out = message;
        return 0;
    }
    return -2;
}

// Reads the inbox afresh before asking for the delete, because the message's kind decides whether
// it may go. The answer is immediate: no task is started and no completion message follows.
bool KQXboxMessageMgr::DeleteMessage(std::uint8_t port, std::uint32_t messageID, std::uint32_t flags) {
    KQArray<KQXboxMessage> messages;
    // The result can be ignored: an inbox that is not ready leaves the list empty, and the search
    // then finds nothing.
    GetMessageSummaries(port, messages);
    std::uint32_t ii = 0;
    while (ii < messages.Size() && messages[ii].GetID() != messageID) ++ii;
    KQASSERT_TEXT(ii < messages.Size(), "ii < msgSummaries.size()");
    // A message the inbox does not hold is not asked for.
    if (ii >= messages.Size()) return false;
    // The kind comes from the service: one that leaves the inbox only by an answer (or never)
    // is refused here, not asked for.
    if (!messages[ii].IsDeletable()) {
        KQChannelPrintf(0, "KQXboxMessageMgr::DeleteMessage - message %u of kind %u cannot be deleted, refused\n",
                        static_cast<unsigned>(messageID), static_cast<unsigned>(messages[ii].GetType()));
        return false;
    }
    return plat::OnlineMessageDelete(port, messageID, flags) >= 0;
}

// --- Details, read marks

std::int32_t KQXboxMessageMgr::GetMessageDetails(std::uint8_t port, std::uint32_t messageID, bool markRead) {
    // Starts fetching a full message, and 0 means that it is under way. DetailsComplete later
    // posts kMsgID_GetMessageDetailsComplete, unless a pending invitation answer takes the outcome
    // instead.
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    IKQXboxOnlineMgr* live = Live();
    if (!live || port >= kNoPort) return -5;
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result =
        plat::OnlineMessageDetails(port, messageID, markRead ? KQXboxMessage::kFlag_Read : 0, 0, &task);
    if (result < 0) {
        // A failed start may still have handed out a task. AddTask has not seen it, so nobody else
        // would close it; the other starts here do the same.
        if (task) plat::OnlineTaskClose(task);
        const std::int32_t code = KQXboxMessageResultCode(result);
        // Only -2 and -3 are passed on as they are; other failures become -5, the code also used
        // for a bad port.
        return code == -2 || code == -3 ? code : -5;
    }
    live->AddTask(task, kTaskID_MessageDetails, false);
    // The completion brings a task and a status but no port, and MarkSender needs one to ask about
    // team membership.
    mDetailsPort = port;
    return 0;
}

// Works in two parts. First the task becomes mDetailedMessage or a failure; then the outcome goes
// either to the invitation answer waiting for it or out as kMsgID_GetMessageDetailsComplete, not
// to both.
void KQXboxMessageMgr::DetailsComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    IKQXboxOnlineMgr* live = Live();
    if (status >= 0) {
        XOnlineMessageSummary summary{};
        std::uint32_t properties = 0;
        std::uint64_t attachment = 0;
        const std::int32_t result = plat::OnlineMessageDetailsGetResultsSummary(
            task, reinterpret_cast<std::uint8_t*>(&summary), &properties, &attachment);
        if (result < 0) {
            KQChannelPrintf(0, "XOnlineMessageDetailsGetResultsSummary failed: 0x%08x\n", static_cast<unsigned>(result));
            // Written back so that the failure branch below treats an unreadable summary like a
            // failed task: logged, removed and reported.
            status = result;
        } else {
            // Only a successful fetch replaces the earlier detailed message; after a failure the
            // old one is still there.
            delete mDetailedMessage;
            mDetailedMessage = new KQXboxMessageDetailed(summary, task);
            KQXbOnlineUserInfo sender;
            MarkSender(mDetailsPort, *mDetailedMessage, sender);
            // The task stays open for the message's reads, no longer pumped.
            if (live) live->DeactivateTask(task);
        }
    }
    if (status < 0) {
        KQChannelPrintf(0, "XOnlineMessageDetails' task failed: 0x%08x\n", static_cast<unsigned>(status));
        // No message reads from a failed task, so it is removed outright and not merely
        // deactivated.
        if (live) live->RemoveTask(task);
    }
    if (mHasPendingInviteAnswer) {
        // Copied and cleared before it is used, so a later fetch does not find this answer
        // waiting, even if answering fails.
        const PendingInviteAnswer pending = mPendingInviteAnswer;
        mHasPendingInviteAnswer = false;
        mPendingInviteAnswer = PendingInviteAnswer();
        // The answer goes to the invitation whose details just came, or ends with the failure.
        std::int32_t code = status < 0 ? CompletionCode(status) : 0;
        // The id is compared because another fetch may be the one that ended. If the answer is for
        // message 7 and the details are of message 9, the code becomes -1 and 9 is not answered.
        if (code == 0 && (!mDetailedMessage || mDetailedMessage->GetID() != pending.messageID ||
                          mDetailedMessage->GetType() != KQXboxMessage::kGameInvite))
            code = -1;
        if (code == 0) code = AnswerGameInviteFromDetails(pending.port, pending.messageID, pending.answer);
        // Only a failure is posted here. After a good start the answer has its own task, and
        // OnStatusUpdate posts the same message when that ends.
        if (code != 0) SendResult(kMsgID_AnswerGameInviteComplete, code);
        return;
    }
    SendResult(kMsgID_GetMessageDetailsComplete, CompletionCode(status));
}

// Starts the flag change; kMsgID_MessageMarkReadComplete brings the outcome.
std::int32_t KQXboxMessageMgr::SetMessageRead(std::uint8_t port, std::uint32_t messageID) {
    IKQXboxOnlineMgr* live = Live();
    if (!live || port >= kNoPort) return -5;
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineMessageSetFlags(port, messageID, KQXboxMessage::kFlag_Read, 0, &task);
    if (result < 0) {
        if (task) plat::OnlineTaskClose(task);
        // The result is signed and the constant lies above the signed range, so the cast makes
        // this a comparison of bit patterns. This one status returns -2, the others -5.
        return static_cast<std::uint32_t>(result) == 0x80155A01u ? -2 : -5;
    }
    live->AddTask(task, kTaskID_MessageSetRead, false);
    return 0;
}

// --- Outgoing messages

namespace {

// The common part of the makers that take text and voice. The caller owns the new message until it
// goes to SendMessage. Empty text or a null clip leaves that part unset.
bool Create(KQXboxMessage*& out, std::uint8_t kind, const KQUnicodeString& text, const VoiceClip* clip) {
    out = new KQXboxMessage(kind);
    if (text.LengthGreaterThanZero()) out->SetText(text);
    if (clip) out->SetVoiceClip(*clip);
    return true;
}

}  // namespace

bool KQXboxMessageMgr::CreateFriendRequest(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) {
    return Create(out, KQXboxMessage::kFriendRequest, text, clip);
}

// Create fills in the text and voice, and the recruiting team is added to the finished message.
bool KQXboxMessageMgr::CreateTeamRecruit(KQXboxMessage*& out, const plat::XUID& team, const KQUnicodeString& text,
                                         const VoiceClip* clip) {
    Create(out, KQXboxMessage::kTeamRecruit, text, clip);
    out->SetTeamXUID(team);
    return true;
}

// Carries an id in place of text and voice, so it does not go through Create.
bool KQXboxMessageMgr::CreateCompetitionInfo(KQXboxMessage*& out, std::uint64_t competitionID) {
    out = new KQXboxMessage(KQXboxMessage::kCompetitionInfo);
    out->SetCompetitionID(competitionID);
    return true;
}

bool KQXboxMessageMgr::CreateTeamMessageOfTheDay(KQXboxMessage*& out, const KQUnicodeString& text,
                                                 const VoiceClip* clip) {
    return Create(out, KQXboxMessage::kTeamMessageOfTheDay, text, clip);
}

bool KQXboxMessageMgr::CreateGenericReply(KQXboxMessage*& out, const KQUnicodeString& text, const VoiceClip* clip) {
    return Create(out, KQXboxMessage::kGenericReply, text, clip);
}

bool KQXboxMessageMgr::CreateCompetitionMessage(KQXboxMessage*& out, const KQUnicodeString& text,
                                                const VoiceClip* clip) {
    return Create(out, KQXboxMessage::kCompetitionMessage, text, clip);
}

// Takes the message over on every path: a refusal deletes it, a friend request or recruit is
// handed on, and a platform send keeps it until SendComplete. The caller must not use the pointer
// afterwards, whatever is returned.
bool KQXboxMessageMgr::SendMessage(std::uint8_t port, KQXboxMessage* message, const KQArray<plat::XUID>& recipients) {
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(message, "NULL != msg");
    KQASSERT_TEXT(recipients.Size() > 0, "! recipients.IsEmpty()");
    IKQXboxOnlineMgr* live = Live();
    VokStateMgr* state = VokStateMgr::Get();
    // A count from a screen or a command: 1 to 100 recipients, or nothing is sent.
    if (!live || !message || port >= kNoPort || recipients.Size() == 0 || recipients.Size() > kMaxRecipients) {
        // Deleting null does nothing, so a missing message can share this branch.
        delete message;
        return false;
    }
    // A voice ban is taken to cover written text as well as voice.
    if (state) {
        const bool banned = state->GetLocalPlayerInfo(port).IsVoiceBanned();
        KQASSERT_TEXT(!message->HasVoice() || !banned,
                      "!msg->HasVoice() || ! IVozStateMgr::Get()->GetLocalPlayerInfo( port )->IsVoiceBanned()");
        KQASSERT_TEXT(!message->HasText() || !banned,
                      "!msg->HasText() || ! IVozStateMgr::Get()->GetLocalPlayerInfo( port )->IsVoiceBanned()");
    }
    switch (message->GetType()) {
        // Goes out through the friends call and not as a platform message send, so it does not
        // occupy mOutgoingMessage.
        case KQXboxMessage::kFriendRequest:
            KQASSERT_TEXT(1 == recipients.Size(), "1 == recipients.size()");
            return live->SendFriendRequest(port, recipients[0], message);
        case KQXboxMessage::kTeamRecruit: {
            KQASSERT_TEXT(1 == recipients.Size(), "1 == recipients.size()");
            KQASSERT_TEXT(false, "false");
            IKQXboxOnlineTeams* teams = live->Teams();
            if (!teams) {
                delete message;
                return false;
            }
            return teams->RecruitMember(port, recipients[0], KQUnicodeString(), message);
        }
        case KQXboxMessage::kCompetitionMessage:
        case KQXboxMessage::kGenericReply:
        case KQXboxMessage::kTeamMessageOfTheDay:
        case KQXboxMessage::kCompetitionInfo: {
            // One send at a time: its message is held until it ends.
            if (mOutgoingMessage) {
                KQASSERT_TEXT(false, "NULL == mOutgoingMessage");
                delete message;
                return false;
            }
            plat::OnlineTaskHandle task = nullptr;
            const std::int32_t result = plat::OnlineMessageSend(port, message->CreateHandle(), recipients.Size(),
                                                                recipients.Ptr(), &task);
            if (result < 0) {
                if (task) plat::OnlineTaskClose(task);
                delete message;
                return false;
            }
            live->AddTask(task, kTaskID_MessageSend, false);
            // Stored only after a good start, so a failed one leaves the slot free. The recipient
            // count is kept because the completion does not bring it and SendComplete needs it to
            // read the results.
            mOutgoingMessage = message;
            mNumOutgoingRecipients = recipients.Size();
            return true;
        }
        // A kind without a case above, kGameInvite among them, is not sent from here.
        default:
            KQASSERT_TEXT(false, "false");
            delete message;
            return false;
    }
}

// Wraps the recipient in a list, so the limits and the ownership rule stay in one method.
bool KQXboxMessageMgr::SendMessage(std::uint8_t port, KQXboxMessage* message, const plat::XUID& recipient) {
    KQArray<plat::XUID> recipients;
    recipients.Add(recipient);
    return SendMessage(port, message, recipients);
}

// A task that succeeded can still have been refused by single recipients, so their results are
// read before the outcome is posted. Deleting the message afterwards frees the slot for the next
// send.
void KQXboxMessageMgr::SendComplete(plat::OnlineTaskHandle task, std::int32_t status) {
    KQASSERT_TEXT(mOutgoingMessage, "NULL != mOutgoingMessage");
    KQASSERT_TEXT(mNumOutgoingRecipients > 0, "mNumOutgoingRecipients > 0");
    std::int32_t outcome = status;
    // Keeps the count within the record buffer below, which has room for kMaxRecipients.
    if (status >= 0 && mNumOutgoingRecipients > 0 && mNumOutgoingRecipients <= kMaxRecipients) {
        std::uint8_t records[kMaxRecipients][plat::kOnlineSendResultSize];
        const std::int32_t result = plat::OnlineMessageSendGetResults(task, mNumOutgoingRecipients, &records[0][0]);
        if (result < 0) {
            outcome = result;
        } else {
            // The first refused recipient's result, or the last one's.
            for (std::uint32_t i = 0; i < mNumOutgoingRecipients; ++i) {
                // The status sits at byte 12 of each raw record; memcpy reads it without relying
                // on alignment. If the second of three recipients failed, the loop stops there and
                // that code is reported.
                std::memcpy(&outcome, records[i] + 12, sizeof outcome);
                if (outcome < 0) break;
            }
        }
    }
    SendResult(kMsgID_MessageSendComplete, CompletionCode(outcome));
    delete mOutgoingMessage;
    mOutgoingMessage = nullptr;
    mNumOutgoingRecipients = 0;
}

// --- Invitations

std::int32_t KQXboxMessageMgr::AnswerGameInvite(std::uint8_t port, std::uint32_t messageID, std::uint32_t answer) {
    // The reply needs the sender, title and session from the details, so it goes out at once only
    // if those are already held. Otherwise they are fetched first and DetailsComplete sends the
    // reply. kMsgID_AnswerGameInviteComplete brings the outcome.
    KQASSERT_TEXT(IsSignedIn(port), "IVokStateMgr::Get()->GetLocalPlayerInfo( port )->IsLoggedInToLive()");
    KQASSERT_TEXT(kAnswerNo == answer || kAnswerYes == answer || kAnswerNever == answer,
                  "XONLINE_PEER_ANSWER_NO == answer || XONLINE_PEER_ANSWER_YES == answer || "
                  "XONLINE_PEER_ANSWER_NEVER == answer");
    // One comparison covers all the answers, so kAnswerNever has to remain the largest of them.
    if (answer > kAnswerNever || port >= kNoPort) return -5;
    if (mDetailedMessage && mDetailedMessage->GetID() == messageID)
        return AnswerGameInviteFromDetails(port, messageID, answer);
    // The fetch also marks the invitation as read.
    const std::int32_t result = GetMessageDetails(port, messageID, true);
    if (result >= 0) {
        // Kept only after a good start: a failed one is told by the return value and must leave no
        // answer for a later fetch. There is a single slot, so a later call that gets this far
        // takes it over.
        mHasPendingInviteAnswer = true;
        mPendingInviteAnswer.port = port;
        mPendingInviteAnswer.messageID = messageID;
        mPendingInviteAnswer.answer = answer;
    }
    return result;
}

// Builds the answer as raw bytes from the held details, then starts the platform task. The details
// must be those of the invitation being answered.
std::int32_t KQXboxMessageMgr::AnswerGameInviteFromDetails(std::uint8_t port, std::uint32_t messageID,
                                                           std::uint32_t answer) {
    KQASSERT_TEXT(mDetailedMessage, "NULL != mDetailedMessage");
    if (!mDetailedMessage) return -5;
    KQASSERT_TEXT(KQXboxMessage::kGameInvite == mDetailedMessage->GetType(),
                  "KQXboxMessage::kGameInvite == mDetailedMessage->GetType()");
    KQASSERT_TEXT(messageID == mDetailedMessage->GetID(), "msgID == mDetailedMessage->GetID()");
    // Zeroed first, so bytes that no field below covers are sent as zero.
    std::uint8_t record[plat::kOnlineInviteAnswerSize] = {};
    const plat::XUID& inviter = mDetailedMessage->GetSenderXUID();
    std::memcpy(record, &inviter, sizeof inviter);
    const std::uint32_t title = mDetailedMessage->GetTitleID();
    std::memcpy(record + 28, &title, sizeof title);
    // The session id is eight bytes and fills 32 to 39, right up to the time at 40.
    mDetailedMessage->GetSessionID(record + 32);
    plat::FileTime now{};
    plat::OnlineGetSystemTimeAsFileTime(&now);
    std::memcpy(record + 40, &now, sizeof now);
    plat::OnlineTaskHandle task = nullptr;
    const std::int32_t result = plat::OnlineGameInviteAnswer(port, record, answer, &task);
    if (result < 0) {
        if (task) plat::OnlineTaskClose(task);
        return KQXboxMessageResultCode(result);
    }
    // Filed under its own task id, by which OnStatusUpdate knows to post the answer's completion.
    if (IKQXboxOnlineMgr* live = Live()) live->AddTask(task, kTaskID_GameInviteAnswer, false);
    return 0;
}

// Where finished tasks come back. A message that Read does not accept is ignored, and a task id
// belonging to someone else falls to the default, which leaves that task alone.
void KQXboxMessageMgr::OnStatusUpdate(KQGameMessage* msg) {
    constexpr const char* kWho = "KQXboxMessageMgr::OnStatusUpdate";
    KQXbOnlineTaskStatus update;
    if (!update.Read(msg, kWho)) return;
    const std::uint16_t taskID = update.taskID;
    const std::int32_t status = update.status;
    plat::OnlineTaskHandle task = update.task;
    IKQXboxOnlineMgr* live = Live();
    switch (taskID) {
        // The one case that does not remove its task here: after a success DetailsComplete only
        // deactivates it, as the detailed message goes on reading from it.
        case kTaskID_MessageDetails: DetailsComplete(task, status); break;
        case kTaskID_MessageSend:
            // The recipients' results are read out of the task, so it may be removed only after
            // this call.
            SendComplete(task, status);
            if (live) live->RemoveTask(task);
            break;
        case kTaskID_MessageSetRead:
            SendResult(kMsgID_MessageMarkReadComplete, CompletionCode(status));
            if (live) live->RemoveTask(task);
            break;
        case kTaskID_GameInviteAnswer:
            SendResult(kMsgID_AnswerGameInviteComplete, CompletionCode(status));
            if (live) live->RemoveTask(task);
            break;
        default: break;
    }
}

// --- The console commands (port 0)

namespace {

constexpr std::uint8_t kConsolePort = 0;

// The mailbox of port 0, when its player is signed in.
KQXboxMessageMgr* Mailbox() {
    VokStateMgr* state = VokStateMgr::Get();
    IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get();
    // A missing manager is reported in the same words as a player who is not signed in.
    if (!state || !live || !state->GetLocalPlayerInfo(kConsolePort).IsLoggedInToLive()) {
        KQXboxConsolePrint("Not logged in to live!\n");
        return nullptr;
    }
    return static_cast<KQXboxMessageMgr*>(live->Messages());
}

// A message id argument: decimal digits only.
bool ReadID(const char* word, std::uint32_t& id) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(word, &end, 10);
    // Refuses an empty word and one with something after the number, such as "12a". Where unsigned
    // long has 64 bits, the range test keeps 4294967296 from narrowing to id 0.
    if (!word[0] || !end || *end || value > 0xFFFFFFFFul) return false;
    id = static_cast<std::uint32_t>(value);
    return true;
}

VoiceClip* AcceptedClip() { return gVoiceManager ? gVoiceManager->GetAcceptedVoiceClip() : nullptr; }

// The clip a voice download of the console lands in when the voice manager has none.
VoiceClip& ConsoleClip() {
    // Allocated on first use and not freed, so the clip outlives the command that handed it to
    // DownloadVoice.
    static VoiceClip* clip = new VoiceClip();
    return *clip;
}

void DumpInBox(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxMessageMgr* mailbox = Mailbox();
    if (!mailbox) return;
    KQArray<KQXboxMessage> messages;
    if (!mailbox->GetMessageSummaries(kConsolePort, messages)) {
        KQXboxConsolePrint("Failed to get inbox!\n");
        return;
    }
    if (messages.Size() == 0) {
        KQXboxConsolePrint("No messages in inbox!\n");
        return;
    }
    IKQXboxOnlineMgr* live = IKQXboxOnlineMgr::Get();
    for (const KQXboxMessage& message : messages) {
        const std::uint8_t kind = message.GetType();
        KQXboxConsolePrint("Message Id:%u %s Sender: %s Type: %s%s%s%s%s\n", message.GetID(), message.IsUnread() ? "unread" : "read",
              KQXboxConsoleNarrow(message.GetSenderName()).c_str(), KQXboxMessage::GetKindName(kind),
              message.HasText() ? " text" : "", message.HasVoice() ? " voice" : "",
              message.IsFromTeamMember() ? " from team member" : "", message.IsFromFriend() ? " from friend" : "");
        // The team is requested for each recruit message that names one; this command does not
        // wait for it or print it.
        if (kind == KQXboxMessage::kTeamRecruit && message.HasTeamXUID() && live && live->Teams())
            live->Teams()->RequestArbitraryTeam(kConsolePort, message.GetTeamXUID());
    }
}

void GetMsgDetails(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQXboxMessageMgr* mailbox = Mailbox();
    if (!mailbox) return;
    std::uint32_t id = 0;
    // argc counts the command word, so 2 means exactly one argument.
    if (argc != 2 || !ReadID(argv[1], id)) {
        KQXboxConsolePrint("getMsgDetails <msgID>\n");
        return;
    }
    // Also marks the message read. Once the fetch has ended, getMsgText, getMsgSessionID and
    // getMsgVoice work on the result.
    mailbox->GetMessageDetails(kConsolePort, id, true);
}

// The detailed message the console commands read, or null after saying why there is none.
KQXboxMessageDetailed* ConsoleDetailedMessage() {
    KQXboxMessageMgr* mailbox = Mailbox();
    if (!mailbox) return nullptr;
    KQXboxMessageDetailed* message = mailbox->GetDetailedMessage();
    // Details have to be fetched with getMsgDetails first, and shutting the mailbox down discards
    // them.
    if (!message) KQXboxConsolePrint("No detailed message!\n");
    return message;
}

void GetMsgText(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxMessageDetailed* message = ConsoleDetailedMessage();
    if (!message) return;
    if (!message->HasText()) {
        KQXboxConsolePrint("No text!\n");
        return;
    }
    KQUnicodeString text;
    message->GetText(text);
    KQXboxConsolePrint("Text: %s\n", KQXboxConsoleNarrow(text).c_str());
}

void GetMsgSessionID(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxMessageDetailed* message = ConsoleDetailedMessage();
    if (!message) return;
    std::uint8_t id[8];
    const std::int32_t result = message->GetSessionID(id);
    // Success is 0, and -4 is the message's own code for having no session id.
    if (result == 0)
        KQXboxConsolePrint("SessionID (error %d) %X%X%X%X %X%X%X%X\n", result, id[0], id[1], id[2], id[3], id[4], id[5], id[6], id[7]);
    else if (result == -4)
        KQXboxConsolePrint("No session id!\n");
    else
        KQXboxConsolePrint("Unknown error!");
}

void GetMsgVoice(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxMessageDetailed* message = ConsoleDetailedMessage();
    if (!message) return;
    if (!message->HasVoice()) {
        KQXboxConsolePrint("No voice!\n");
        return;
    }
    VoiceClip* accepted = AcceptedClip();
    VoiceClip& clip = accepted ? *accepted : ConsoleClip();
    // The download is asked for only if the clip could first be given the voice's details; the
    // duration is printed either way.
    if (message->GetVoiceInfo(clip) == 0) message->DownloadVoice(clip);
    KQXboxConsolePrint("Voice: %d ms\n", static_cast<int>(clip.GetDuration()));
}

void SendFriendRequestCommand(KQConsoleVariable*, std::int32_t, char**) {
    KQXboxMessageMgr* mailbox = Mailbox();
    if (!mailbox) return;
    KQXboxMessage* message = nullptr;
    // The accepted clip only when it holds a whole recording.
    const VoiceClip* clip = AcceptedClip();
    if (clip && !clip->HasValidVoiceData()) clip = nullptr;
    if (!mailbox->CreateFriendRequest(message, KQUnicodeString(u"Hey, man! Be my friend!"), clip) || !message) {
        KQXboxConsolePrint("Failed to make message\n");
        return;
    }
    // SendMessage now owns the message, so there is nothing to delete here even if it refuses.
    mailbox->SendMessage(kConsolePort, message, plat::XUID{0, 0});
}

void DeleteMsg(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQXboxMessageMgr* mailbox = Mailbox();
    if (!mailbox) return;
    std::uint32_t id = 0;
    if (argc != 2 || !ReadID(argv[1], id)) {
        KQXboxConsolePrint("deleteMsg <msgID>\n");
        return;
    }
    mailbox->DeleteMessage(kConsolePort, id, 0);
}

void SetMsgRead(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQXboxMessageMgr* mailbox = Mailbox();
    if (!mailbox) return;
    std::uint32_t id = 0;
    if (argc != 2 || !ReadID(argv[1], id)) {
        KQXboxConsolePrint("setMsgRead <msgID>\n");
        return;
    }
    mailbox->SetMessageRead(kConsolePort, id);
}

// Comes before the inbox commands: reading the inbox asserts that the friends list has been
// obtained, and this starts it.
void InitMailboxCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQXboxMessageMgr* mailbox = Mailbox()) mailbox->InitMailbox(kConsolePort);
}

void ShutdownMailboxCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (KQXboxMessageMgr* mailbox = Mailbox()) mailbox->ShutdownMailbox();
}

void AnswerGameInviteCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    KQXboxMessageMgr* mailbox = Mailbox();
    if (!mailbox) return;
    std::uint32_t id = 0;
    std::uint32_t answer = 0;
    // The count is tested first, so argv[2] is read only when it exists. The answer word is
    // matched without regard to case.
    const bool known = argc == 3 && (strcasecmp(argv[2], "yes") == 0 || strcasecmp(argv[2], "no") == 0 ||
                                     strcasecmp(argv[2], "never") == 0);
    if (!known || !ReadID(argv[1], id)) {
        KQXboxConsolePrint("answerGameInvite msgID <yes|no|never>\n");
        return;
    }
    // The word is already known to be one of the three, so the last branch can only mean "never".
    answer = strcasecmp(argv[2], "yes") == 0 ? KQXboxMessageMgr::kAnswerYes
             : strcasecmp(argv[2], "no") == 0 ? KQXboxMessageMgr::kAnswerNo
                                              : KQXboxMessageMgr::kAnswerNever;
    KQXboxMessage message;
    // Looked up first, so a wrong id or another kind of message is told at the console before
    // AnswerGameInvite fetches it and marks it read.
    if (mailbox->GetMessageSummary(kConsolePort, id, message) != 0) {
        KQXboxConsolePrint("answerGameInvite failed to get invite\n");
        return;
    }
    if (message.GetType() != KQXboxMessage::kGameInvite) {
        KQXboxConsolePrint("message is not a game invite!\n");
        return;
    }
    mailbox->AnswerGameInvite(kConsolePort, id, answer);
}

// As with the competition commands, constructing these globals ties each typed name to its
// handler.
KQConsoleFunction gDumpInBox("dumpInBox", DumpInBox, 0, false);
KQConsoleFunction gGetMsgDetails("getMsgDetails", GetMsgDetails, 0, false);
KQConsoleFunction gGetMsgText("getMsgText", GetMsgText, 0, false);
KQConsoleFunction gGetMsgSessionID("getMsgSessionID", GetMsgSessionID, 0, false);
KQConsoleFunction gGetMsgVoice("getMsgVoice", GetMsgVoice, 0, false);
KQConsoleFunction gSendFriendRequest("sendFriendRequest", SendFriendRequestCommand, 0, false);
KQConsoleFunction gDeleteMsg("deleteMsg", DeleteMsg, 0, false);
KQConsoleFunction gSetMsgRead("setMsgRead", SetMsgRead, 0, false);
KQConsoleFunction gInitMailbox("initMailbox", InitMailboxCommand, 0, false);
KQConsoleFunction gShutdownMailbox("shutdownMailbox", ShutdownMailboxCommand, 0, false);
KQConsoleFunction gAnswerGameInvite("answerGameInvite", AnswerGameInviteCommand, 0, false);

}  // namespace
