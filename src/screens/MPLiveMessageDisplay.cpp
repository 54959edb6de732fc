/*
 * Reads one Live message, offers the operations its kind allows, and composes outgoing messages
 * with text and a voice clip. A context or compose message prepares the state while the screen is
 * still hidden; Show acts on it. From there a state (read, compose, edit) and a view decide what
 * each button does, and UpdateView redraws view, title and legend after a change. Online requests
 * open a search box and set a pending wait; handlers mostly just note the result, and Update ends
 * the wait once a minimum time has passed and picks the next step. The outgoing message belongs to
 * the screen until Send hands it over.
 */
#include "screens/MPLiveMessageDisplay.h"

#include <cmath>
#include <cstring>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/input/IVoiceManager.h"
#include "frame/input/VoiceClip.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/IKQXboxMessageMgr.h"
#include "online/components/IKQXboxOnlineTeams.h"
#include "online/messages/KQXboxMessageDetailed.h"
#include "online/teams/KQXboxTeam.h"
#include "online/time/FileTime.h"
#include "presentation/root/VokRootContainer.h"
#include "presentation/shell/VokDialog.h"
#include "screens/LiveMessageText.h"
#include "screens/VokScreenDialogs.h"
#include "state/IVokSoundMgr.h"
#include "state/IVokStateMgr.h"
#include "state/statemgr/VokStateMgr.h"
#include "ui/component/KQUIArrays.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/TextInputCircle.h"

namespace {

constexpr std::int32_t kUp = 2;
constexpr std::int32_t kDown = 3;
// Finish fills mViews in this order and UpdateView shows the entry whose index equals
// mCurrentView, so the names must stand in the order of the view constants.
constexpr const char* kViewNames[4] = {"MSG_VIEW", "TEXT_ENTRY_VIEW", "VOICE_BOX", "OPERATIONS"};
// The outgoing kinds of the compose message (1221) and of a reply.
constexpr std::int32_t kComposeFriendRequest = 2;
// The one kind whose compose message needs a fourth payload, the team's id.
constexpr std::int32_t kComposeTeamRecruit = 4;
constexpr std::int32_t kComposeReply = -4;
constexpr std::int32_t kComposeCompetition = -5;
// The buttons of the compose and voice states.
constexpr std::uint32_t kButtonA = 0, kButtonB = 1, kButtonY = 2, kButtonX = 3;
// The friend record handed to the join: the inviter, the session, the title, the time sent.
constexpr std::size_t kRecordUserID = 0;
// The offsets leave 8 bytes for the session id (40 to 47) and 4 for the title (48 to 51), directly
// followed by the sent time at 52.
constexpr std::size_t kRecordSessionID = 40;
constexpr std::size_t kRecordTitleID = 48;
constexpr std::size_t kRecordSentTime = 52;

// The shell runs with the game clock paused: its waits count real time then.
std::uint32_t Now() {
    const KQClockMgr* clock = KQClockMgr::Get();
    if (!clock) return 0;
    return clock->IsClockPaused() ? clock->GetRealTicks() : clock->GetCurrentTicks();
}

IKQXboxOnlineMgr* Online() { return IKQXboxOnlineMgr::Get(); }

IKQXboxMessageMgr* Messages() {
    IKQXboxOnlineMgr* online = Online();
    return online ? online->Messages() : nullptr;
}

IKQXboxOnlineTeams* Teams() {
    IKQXboxOnlineMgr* online = Online();
    return online ? online->Teams() : nullptr;
}

// The signed difference keeps the test right when the tick counter wraps: with until at 0xFFFFFFF0
// and a time of 0x10 it gives 32, so the moment is reached. This works for spans below 2^31 ticks.
bool Reached(std::uint32_t until) { return static_cast<std::int32_t>(Now() - until) >= 0; }

// Deleting one of these kinds means declining it; Confirm words its question by this test and
// Confirmed chooses the call by it.
bool MustBeAnswered(std::uint8_t kind) {
    return kind == KQXboxMessage::kFriendRequest || kind == KQXboxMessage::kGameInvite ||
           kind == KQXboxMessage::kTeamRecruit;
}

// Without the players' records (a stand-in state) nobody is banned.
bool CanUseVoice(std::uint8_t port) {
    auto* state = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get());
    // The port is tested first, so the player records are asked for ports 0 to 3 only.
    return port < 4 && (!state || !state->GetLocalPlayerInfo(port).IsVoiceBanned());
}

struct OperationInfo {
    std::uint32_t operation;
    std::uint32_t label;
};
// Searched by operation, so the order of the rows does not matter. An operation that gets offered
// needs a row here, or OperationLabel gives 0. The three accept operations share one label, and so
// do the three declines.
constexpr OperationInfo kOperationLabels[] = {
    {MPLiveMessageDisplay::kAcceptGameInvite, 0xE00504},   {MPLiveMessageDisplay::kDeclineGameInvite, 0xE00505},
    {MPLiveMessageDisplay::kAcceptFriendRequest, 0xE00504}, {MPLiveMessageDisplay::kDeclineFriendRequest, 0xE00505},
    {MPLiveMessageDisplay::kNeverFriendRequest, 0xE00506},  {MPLiveMessageDisplay::kAcceptTeamRecruit, 0xE00504},
    {MPLiveMessageDisplay::kDeclineTeamRecruit, 0xE00505},  {MPLiveMessageDisplay::kNeverTeamRecruit, 0xE00506},
    {MPLiveMessageDisplay::kShowTeam, 0xE00508},            {MPLiveMessageDisplay::kShowCompetition, 0xE00508},
    {MPLiveMessageDisplay::kSendFeedback, 0xE0050A},        {MPLiveMessageDisplay::kReply, 0xE00509},
    {MPLiveMessageDisplay::kDeleteMessage, 0xE0050B},       {MPLiveMessageDisplay::kDeleteMessageFlagged, 0xE00507},
};

// The operations view's title by the message kind.
std::uint32_t OperationsTitle(std::uint8_t kind) {
    switch (kind) {
        case KQXboxMessage::kFriendRequest: return 0xE004FF;
        case KQXboxMessage::kGameInvite: return 0xE004FE;
        case KQXboxMessage::kTeamRecruit: return 0xE00500;
        case KQXboxMessage::kCompetitionReminder: return 0xE00503;
        case KQXboxMessage::kTeamMessageOfTheDay: return 0xE00501;
        case KQXboxMessage::kCompetitionInfo: return 0xE00502;
        // For 0, UpdateView sets an empty title instead of looking up a text.
        default: return 0;
    }
}

// The searching box's text of each wait.
constexpr std::uint32_t kWaitText[] = {0xE004F6, 0xE004F7, 0, 0xE00513, 0xE00517, 0xE00518, 0xE0051B, 0xE0051C};
constexpr std::uint32_t kLeaveAsGeneralText = 0xE004D5;
constexpr std::uint32_t kLeaveAsMemberText = 0xE004D8;
constexpr std::uint32_t kNeverFriendText = 0xE0050C;
constexpr std::uint32_t kNeverRecruitText = 0xE0050D;
constexpr std::uint32_t kDeleteFlaggedText = 0xE0050E;
constexpr std::uint32_t kJoinAsMemberText = 0xE0050F;
constexpr std::uint32_t kJoinAsGeneralText = 0xE00510;
constexpr std::uint32_t kJoinLine2Text = 0xE00511;
// The legend's labels.
constexpr std::uint32_t kPlayLabel = 0xE00447;
constexpr std::uint32_t kOperationsLabel = 0xE00448;
constexpr std::uint32_t kStopLabel = 0xE00449;
constexpr std::uint32_t kRecordLabel = 0xE0044A;
constexpr std::uint32_t kRecordedLabel = 0xE0044B;
constexpr std::uint32_t kSendLabel = 0xE0044C;
constexpr std::uint32_t kEditTextLabel = 0xE0042A;

}  // namespace

// --- The reading view

void MPLiveMessageDisplay::MessageView::Clear() {
    if (mBody) {
        mBody->ResetScroll();
        mBody->SetStringID(-1);
        mBody->SetText(KQUnicodeString());
    }
    mHeader.Clear();
    if (mPrev) mPrev->Show(false);
    if (mNext) mNext->Show(false);
}

// The text passes through Printable and is cut at kMaxBodyLength before it reaches the component.
// It must be set before the arrows are updated, because they depend on how much there is to
// scroll.
void MPLiveMessageDisplay::MessageView::ShowBody(const KQUnicodeString& text) {
    if (!mBody) return;
    mBody->SetStringID(-1);
    mBody->SetText(LiveMessageText::Printable(text, LiveMessageText::kMaxBodyLength));
    mBody->UpdateScrollArrows(mPrev, mNext);
    mBody->ResetScroll();
}

// A summary does not bring the message's own text, so a message that has text gets its header
// alone here; its body follows with SetDetailed. Kinds with a standard wording can show it at
// once.
void MPLiveMessageDisplay::MessageView::SetSummary(const KQXboxMessage& message) {
    if (!message.HasText()) {
        const KQUnicodeString body = StandardBody(message);
        if (!body.IsEmpty()) ShowBody(body);
    }
    mHeader.SetReceived(message);
}

void MPLiveMessageDisplay::MessageView::SetDetailed(KQXboxMessageDetailed& message) {
    if (message.HasText()) {
        KQUnicodeString text;
        // If the text cannot be read, the body stays as the preceding Clear left it and the header
        // is still filled.
        if (message.GetText(text) >= 0) ShowBody(text);
    } else {
        ShowBody(StandardBody(message));
    }
    mHeader.SetReceived(message);
}

void MPLiveMessageDisplay::MessageView::SetOutgoing(const KQXboxMessage& message, const KQUnicodeString& recipientName,
                                                    std::int32_t relation) {
    mHeader.SetOutgoing(message, recipientName, relation);
    if (!message.GetOutgoingText().IsEmpty()) ShowBody(message.GetOutgoingText());
}

// Friend requests and game invitations have a wording of their own; the title name of an
// invitation is limited to 64 characters. Other kinds give an empty text.
KQUnicodeString MPLiveMessageDisplay::StandardBody(const KQXboxMessage& message) {
    switch (message.GetType()) {
        case KQXboxMessage::kFriendRequest: return screens::Text(kFriendRequestText);
        case KQXboxMessage::kGameInvite: {
            const KQUnicodeString title = LiveMessageText::Printable(message.GetTitleName(), 64);
            return screens::Text(kGameInviteText, title.CStr());
        }
        default: return KQUnicodeString();
    }
}

// --- Life and handlers

MPLiveMessageDisplay::~MPLiveMessageDisplay() {
    // The qualified call names this class's own method outright; inside a destructor virtual
    // dispatch would not reach a derived class anyway.
    MPLiveMessageDisplay::UnregisterHandlers();
    RegisterShownHandlers(false);
    // A message that was composed but not sent still belongs to the screen. Send clears the
    // pointer when it passes the message on, so nothing is deleted twice.
    delete mSendXboxMessage;
}

void MPLiveMessageDisplay::Initialize() {
    // The two lifelong handlers must be in place before the screen is first shown, because they
    // receive the message to read or compose while it is hidden.
    RegisterHandlers();
    VokSceneContainer::Initialize();
}

void MPLiveMessageDisplay::RegisterHandlers() {
    // Both name this console's own mailbox and screens: copies from the wire are dropped.
    screens::RegisterHandler(this, kMsgID_SetLiveMessageContext, &MPLiveMessageDisplay::HandleSetContext,
                             screens::kHandlersForLife);
    screens::RegisterHandler(this, kMsgID_ComposeLiveMessage, &MPLiveMessageDisplay::HandleCompose,
                             screens::kHandlersForLife);
}

void MPLiveMessageDisplay::UnregisterHandlers() {
    screens::UnregisterHandler(this, kMsgID_SetLiveMessageContext);
    screens::UnregisterHandler(this, kMsgID_ComposeLiveMessage);
}

// Switches the handlers for online and voice results on and off as a group. The shared table keeps
// both directions in step, so a new notice needs one row and nothing else.
void MPLiveMessageDisplay::RegisterShownHandlers(bool on) {
    struct Entry {
        std::uint16_t id;
        void (MPLiveMessageDisplay::*method)(KQGameMessage*);
    };
    static constexpr Entry kShown[] = {
        {kMsgID_GetMessageDetailsComplete, &MPLiveMessageDisplay::HandleDetails},
        {kMsgID_GetMessageAttachmentsComplete, &MPLiveMessageDisplay::HandleAttachment},
        {kMsgID_DeleteTeamComplete, &MPLiveMessageDisplay::HandleTeamLeft},
        {kMsgID_TeamMemberRemoveComplete, &MPLiveMessageDisplay::HandleTeamLeft},
        {kMsgID_VoiceMailRecorded, &MPLiveMessageDisplay::HandleRecordingDone},
        {kMsgID_VerifyStringsComplete, &MPLiveMessageDisplay::HandleVerified},
        {kMsgID_MessageSendComplete, &MPLiveMessageDisplay::HandleSent},
        {kMsgID_AnswerTeamRecruitComplete, &MPLiveMessageDisplay::HandleRecruitAnswered},
        {kMsgID_TeamMemberRecruitComplete, &MPLiveMessageDisplay::HandleSent},
        {kMsgID_AnswerGameInviteComplete, &MPLiveMessageDisplay::HandleInviteAnswered},
    };
    // A repeated call with the same value does nothing, so the destructor may call this whether or
    // not Show(false) came first.
    if (on == mShownHandlers) return;
    mShownHandlers = on;
    for (const Entry& entry : kShown) {
        if (on) screens::RegisterHandler(this, entry.id, entry.method, screens::kHandlersWhileShown);
        else screens::UnregisterHandler(this, entry.id);
    }
}

void MPLiveMessageDisplay::Finish() {
    VokSceneContainer::Finish();
    for (std::uint32_t i = 0; i < 4; ++i) mViews[i] = FindChild(kViewNames[i]);
    // If the layout lacks a view or it has another type, its pointers stay null, and the methods
    // that use them test for that.
    auto* view = dynamic_cast<KQContainer*>(mViews[kMessageView]);
    if (view) {
        mMessageView.mHeader.Finish(view->FindChild("MSG_HDR"));
        mMessageView.mBody = dynamic_cast<KQTextComponent*>(view->FindChild("MSG_BODY"));
        mMessageView.mPrev = view->FindChild("PREV");
        mMessageView.mNext = view->FindChild("NEXT");
    }
    mTextEntry = dynamic_cast<TextInputCircle*>(mViews[kTextEntryView]);
    if (mTextEntry) mTextEntry->SetMaxLength(LiveMessageText::kMaxEntryLength);
    mOperationsList = dynamic_cast<BarrelList*>(mViews[kOperationsView]);
    if (auto* voice = dynamic_cast<KQContainer*>(mViews[kVoiceView])) mVoiceProgress = voice->FindChild("VOICE_PROGRESS");
    // Taken before SetProgress first narrows the bar; later its width would no longer tell the
    // full length.
    if (mVoiceProgress) mProgressFullWidth = mVoiceProgress->GetWidth();
}

// Prepares reading: the sender index is the port and payload 0 the message id. It does not draw
// anything, so it has to arrive before the screen is opened.
void MPLiveMessageDisplay::HandleSetContext(KQGameMessage* msg) {
    if (!msg->GetPayloadChecked(0, kClassID_KQUInt) || msg->GetSenderPlayerNdx() >= 4) return;
    // The state is invalid until the summary has been fetched. A failure leaves it so with a
    // negative mErrorCode, which Show turns into an error box.
    mCurrentState = kInvalidScreenState;
    const std::uint32_t id = msg->GetPayloadUInt(0);
    mPort = static_cast<std::uint8_t>(msg->GetSenderPlayerNdx());
    IKQXboxMessageMgr* messages = Messages();
    mErrorCode = messages ? messages->GetMessageSummary(mPort, id, mXboxMessageHeader) : -5;
    if (mErrorCode < 0) return;
    mCurrentState = kReadState;
    mCurrentView = kMessageView;
    mSelectedOperation = -1;
    // Details and attachment belonged to the message read before; left in place, UpdateView would
    // show them under the new one.
    mDetailsReady = false;
    mDetailedMessage = nullptr;
    mAttachmentState = kAttachmentNone;
}

// Prepares composing from another screen: kind, recipient id, recipient name and, for a team
// recruit, the team id. The payloads are checked before FreeOutgoing, so a malformed request
// leaves an earlier composition untouched.
void MPLiveMessageDisplay::HandleCompose(KQGameMessage* msg) {
    KQASSERT_TEXT(!IsVisible(), "!IsVisible()");
    if (IsVisible()) return;
    if (!msg->GetPayloadChecked(0, kClassID_KQInt) || !msg->GetPayloadChecked(1, kClassID_KQInt64) ||
        !msg->GetPayloadChecked(2, kClassID_KQUIStr) || msg->GetSenderPlayerNdx() >= 4)
        return;
    const std::int32_t kind = msg->GetPayloadInt(0);
    if (kind != kComposeFriendRequest && kind != kComposeTeamRecruit && kind != kComposeReply && kind != kComposeCompetition)
        return;
    plat::XUID team{};
    if (kind == kComposeTeamRecruit) {
        if (!msg->GetPayloadChecked(3, kClassID_KQInt64)) return;
        team.qwUserID = static_cast<std::uint64_t>(msg->GetPayloadInt64(3));
    }
    const plat::XUID recipient{static_cast<std::uint64_t>(msg->GetPayloadInt64(1)), 0};
    const char16_t* name = msg->GetPayloadUIStr(2);
    // CreateOutgoing overwrites the pointer without deleting, so the earlier message has to be
    // freed first.
    FreeOutgoing();
    mPort = static_cast<std::uint8_t>(msg->GetSenderPlayerNdx());
    if (!CreateOutgoing(kind, mPort, kind == kComposeTeamRecruit ? &team : nullptr)) return;
    mRecipientXUID = recipient;
    mRecipientName = name ? name : u"";
    // Tells OnBack to leave for the screen that asked, instead of returning to a message being
    // read as a reply does.
    mOpenedForSending = true;
}

// On success this only records the details; UpdateWaits closes the search box and redraws once the
// minimum time is over. On failure the box closes at once and an error is shown.
void MPLiveMessageDisplay::HandleDetails(KQGameMessage* msg) {
    const bool ok = msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) >= 0;
    IKQXboxMessageMgr* messages = Messages();
    KQXboxMessageDetailed* detailed = ok && messages ? messages->GetDetailedMessage() : nullptr;
    // The details must be the message read.
    mDetailsReady = detailed && detailed->GetID() == mXboxMessageHeader.GetID();
    if (mDetailsReady) {
        mDetailedMessage = detailed;
        return;
    }
    if (mPendingWait == kWaitDetails) EndWait();
    ShowInfo(screens::Text(kLookupFailedText));
    mCurrentView = kMessageView;
}

void MPLiveMessageDisplay::HandleAttachment(KQGameMessage* msg) {
    const bool ok = msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) >= 0;
    const VoiceClip* clip = gVoiceManager ? gVoiceManager->GetAcceptedVoiceClip() : nullptr;
    // The length is checked on the downloaded clip too, not only on the announced one: it must be
    // above 0 and at most kMaxVoiceMs.
    if (ok && clip && clip->GetDuration() > 0 && clip->GetDuration() <= kMaxVoiceMs) {
        mAttachmentState = kAttachmentReady;
        return;
    }
    mAttachmentState = kAttachmentNone;
    if (mPendingWait == kWaitVoice) EndWait();
    ShowInfo(screens::Text(kAttachmentFailedText));
}

void MPLiveMessageDisplay::HandleTeamLeft(KQGameMessage* msg) {
    // A successful leave just sets the flag; UpdateWaits then sends the acceptance that was
    // waiting for it.
    mTeamLeft = msg->GetPayloadChecked(0, kClassID_KQInt) && msg->GetPayloadInt(0) >= 0;
    if (mTeamLeft) return;
    if (mPendingWait == kWaitLeaveTeam) EndWait();
    ShowInfo(screens::Text(kTeamLeaveFailedText));
}

void MPLiveMessageDisplay::HandleRecruitAnswered(KQGameMessage* msg) {
    // A notice without a readable result counts as -1 and thus as a failure.
    mRecruitResult = msg->GetPayloadChecked(0, kClassID_KQInt) ? msg->GetPayloadInt(0) : -1;
    mRecruitAnswered = true;
}

void MPLiveMessageDisplay::HandleInviteAnswered(KQGameMessage*) {
    // Works out which operation was answered from the selection. An index out of range is taken as
    // kDeleteMessage, which is a legal case here because deleting an invitation answers it with a
    // refusal.
    const std::uint32_t operation =
        mSelectedOperation >= 0 && mSelectedOperation < mAvailableOperations.Size()
            ? mAvailableOperations[static_cast<std::uint16_t>(mSelectedOperation)]
            : kDeleteMessage;
    KQASSERT_TEXT(operation == kAcceptGameInvite || operation == kDeclineGameInvite || operation == kDeleteMessage,
                  "kAcceptGameInvite == op || kDeclineGameInvite == op || kDeleteMessage == op");
    // Set whatever the result, so the wait ends in either case. The rest concerns accepted
    // invitations alone.
    mInviteAnswered = true;
    if (operation != kAcceptGameInvite) return;
    IKQXboxMessageMgr* messages = Messages();
    KQXboxMessageDetailed* invite = messages ? messages->GetDetailedMessage() : nullptr;
    // The record is built only from the very invitation the player accepted; if the manager holds
    // other details, no join is handed on.
    const bool valid = invite && invite->GetID() == mXboxMessageHeader.GetID() &&
                       invite->GetType() == KQXboxMessage::kGameInvite;
    KQASSERT_TEXT(valid, "NULL != liveMessage && mXboxMessageHeader.GetID() == liveMessage->GetID() && "
                         "KQXboxMessage::kGameInvite == liveMessage->GetType()");
    if (!valid) return;
    // Zeroed first, so bytes that are not filled below are 0 and not leftovers from the stack.
    std::uint8_t record[kXbFriendRecordSize] = {};
    const plat::XUID sender = invite->GetSenderXUID();
    std::memcpy(record + kRecordUserID, &sender, sizeof sender);
    invite->GetSessionID(record + kRecordSessionID);
    const std::uint32_t title = invite->GetTitleID();
    std::memcpy(record + kRecordTitleID, &title, sizeof title);
    const plat::FileTime sent = invite->GetSentTime();
    std::memcpy(record + kRecordSentTime, &sent, sizeof sent);
    if (IKQXboxOnlineMgr* online = Online()) online->SetFriendToJoin(record);
}

// Reads two flags: the first tells whether the check worked, the second whether the text passed.
// True and false give kVerifyRefused; false and true give kVerifyFailed, as the second flag then
// has no weight.
void MPLiveMessageDisplay::HandleVerified(KQGameMessage* msg) {
    const bool overall = msg->GetPayloadChecked(0, kClassID_KQBool) && msg->GetPayloadBool(0);
    const bool first = msg->GetPayloadChecked(1, kClassID_KQBool) && msg->GetPayloadBool(1);
    mVerifyState = !overall ? kVerifyFailed : first ? kVerifyAccepted : kVerifyRefused;
    KQChannelLine(0, "API Done verifying string");
}

void MPLiveMessageDisplay::HandleSent(KQGameMessage* msg) {
    const std::int32_t result = msg->GetPayloadChecked(0, kClassID_KQInt) ? msg->GetPayloadInt(0) : -1;
    const bool recruit = msg->GetMessageID() == kMsgID_TeamMemberRecruitComplete;
    // The two completions are judged differently: a recruit fails on any negative result, a plain
    // send on exactly -1. A missing payload was turned into -1 above and so fails in both.
    mSendState = (recruit ? result < 0 : result == -1) ? kSendFailed : kSent;
}

// The recorder reports its stop some time after the request. In the compose state the player has
// already left the voice editor, so the recording is dropped or kept here; in the editor it merely
// becomes playable.
void MPLiveMessageDisplay::HandleRecordingDone(KQGameMessage* msg) {
    const std::uint32_t length = msg->GetPayloadChecked(0, kClassID_KQULong) ? msg->GetPayloadULong(0) : 0;
    if (mCurrentState == kComposeState) {
        if (mRecorderState == kRecordingAbandoned) {
            // Left with B: the recording is not attached, and the recorder is free for the next
            // visit to the editor.
            mRecorderState = kRecorderIdle;
        } else if (gVoiceManager && gVoiceManager->HasRecordedVoice()) {
            gVoiceManager->AcceptRecordingBuffer();
            mRecorderState = kRecorderIdle;
            AttachKeptClip();
        }
        // Here the recorder has finished with the buffer, which is why VoiceButton leaves its
        // release to this point after an abandoned recording.
        FreeRecordingBuffer();
    } else if (length != 0) {
        // A length of 0 leaves the recorder state as it is, so an empty recording does not become
        // playable.
        mRecorderState = kRecorderStopped;
    }
    UpdateView();
}

// --- Showing

void MPLiveMessageDisplay::Show(bool visible) {
    // A repeated call with the same value must not request the details again or overwrite the
    // return screen.
    if (visible == IsVisible()) return;
    VokRootContainer* root = VokRootContainer::Get();
    if (!visible) {
        VokSceneContainer::Show(false);
        mErrorCode = 0;
        // The handlers go as well, so a result that arrives while hidden cannot finish this wait;
        // it is dropped together with them.
        mPendingWait = kNoWait;
        RegisterShownHandlers(false);
        screens::HideLegend();
        screens::ClearTextInput();
        if (root) {
            root->ResetLegendTexts();
            root->SetMessageBoxesEnabled(false);
        }
        return;
    }
    VokSceneContainer::Show(true);
    // Must come before RequestDetails, or a quick completion would find no handler.
    RegisterShownHandlers(true);
    ShowLiveIcon(true);
    if (IVokSoundMgr* sound = IVokSoundMgr::Get()) sound->StartMenuStream();
    const KQComponent* owner = GetOwner();
    if (mCurrentState == kInvalidScreenState) {
        // A negative code comes from a failed HandleSetContext and is explained in a box. Without
        // one the screen was opened with no context and turns back at once.
        if (mErrorCode < 0) {
            mMessageView.Clear();
            ShowError();
        } else {
            KQASSERT_TEXT(mCurrentState != kInvalidScreenState, "mCurrentState != kInvalidScreenState");
            KQChannelLine(0, "Cannot open message display screen. Need context");
            OnBack();
            return;
        }
    } else if (mCurrentState == kReadState && mCurrentView == kMessageView) {
        BuildOperations();
        // Text and voice exist only in the details, so these messages are fetched with a wait. A
        // message without either is complete already and is merely marked as read.
        if (mXboxMessageHeader.HasText() || mXboxMessageHeader.HasVoice()) {
            if (!RequestDetails(kWaitDetails)) {
                mMessageView.Clear();
                return;
            }
        } else {
            IKQXboxMessageMgr* messages = Messages();
            mErrorCode = messages ? messages->SetMessageRead(mPort, mXboxMessageHeader.GetID()) : -5;
            if (mErrorCode < 0) {
                mMessageView.Clear();
                ShowError();
                return;
            }
        }
        if (owner) mReturnScreen = owner->GetName();
    } else if (mCurrentState == kComposeState && mCurrentView == kMessageView) {
        // A reply was started from this same screen, so the return screen noted while reading is
        // left alone.
        if (owner && mOpenedForSending) mReturnScreen = owner->GetName();
    }
    UpdateView();
    if (root) root->SetMessageBoxesEnabled(true);
}

// Builds the operations in the order the list shows them. A game invitation gives accept, decline,
// feedback, reply and delete, so index 3 is kReply; a team's message of the day gives flagged
// delete, feedback and delete. RunOperation and Confirmed look up this array by index, so the
// labels must keep the same order.
void MPLiveMessageDisplay::OperationsFor(std::uint8_t kind, KQArray16<std::uint32_t>& out) {
    out.SetSize(0);
    switch (kind) {
        case KQXboxMessage::kGameInvite:
            KQAppend(out, static_cast<std::uint32_t>(kAcceptGameInvite));
            KQAppend(out, static_cast<std::uint32_t>(kDeclineGameInvite));
            break;
        case KQXboxMessage::kFriendRequest:
            for (std::uint32_t op : {kAcceptFriendRequest, kDeclineFriendRequest, kNeverFriendRequest}) KQAppend(out, op);
            break;
        case KQXboxMessage::kTeamRecruit:
            for (std::uint32_t op : {kAcceptTeamRecruit, kDeclineTeamRecruit, kNeverTeamRecruit, kShowTeam}) KQAppend(out, op);
            break;
        case KQXboxMessage::kCompetitionInfo:
            KQAppend(out, static_cast<std::uint32_t>(kShowCompetition));
            KQAppend(out, static_cast<std::uint32_t>(kDeleteMessageFlagged));
            break;
        default: KQAppend(out, static_cast<std::uint32_t>(kDeleteMessageFlagged)); break;
    }
    KQAppend(out, static_cast<std::uint32_t>(kSendFeedback));
    if (kind != KQXboxMessage::kTeamMessageOfTheDay) KQAppend(out, static_cast<std::uint32_t>(kReply));
    KQAppend(out, static_cast<std::uint32_t>(kDeleteMessage));
}

std::uint32_t MPLiveMessageDisplay::OperationLabel(std::uint32_t operation) {
    for (const OperationInfo& info : kOperationLabels)
        if (info.operation == operation) return info.label;
    return 0;
}

void MPLiveMessageDisplay::BuildOperations() {
    KQASSERT_TEXT(mCurrentState == kReadState, "mCurrentState == kReadState");
    OperationsFor(mXboxMessageHeader.GetType(), mAvailableOperations);
    // An earlier choice survives a rebuild; only an empty selection moves to the first entry.
    // HandleSetContext resets it for a new message, whose list may be shorter.
    if (mSelectedOperation == -1) mSelectedOperation = 0;
    if (!mOperationsList) return;
    KQArray16<KQUnicodeString> labels;
    for (std::uint32_t operation : mAvailableOperations) KQAppend(labels, screens::Text(OperationLabel(operation)));
    mOperationsList->SetItemTexts(labels);
    mOperationsList->SetReportItem(false);
    mOperationsList->Reset();
    mOperationsList->SelectItem(mSelectedOperation);
}

// Requests the text or the voice clip and opens the matching wait. True means that the wait has
// begun; false means an error was reported, where a box exists for it, and the caller should not
// change the view.
bool MPLiveMessageDisplay::RequestDetails(std::uint32_t kind) {
    KQASSERT_TEXT(mXboxMessageHeader.HasText() || mXboxMessageHeader.HasVoice(),
                  "mXboxMessageHeader.HasText() || mXboxMessageHeader.HasVoice()");
    IKQXboxMessageMgr* messages = Messages();
    if (kind == kWaitDetails) {
        mErrorCode = messages ? messages->GetMessageDetails(mPort, mXboxMessageHeader.GetID(), true) : -5;
        mDetailsReady = false;
    } else {
        VoiceClip* clip = gVoiceManager ? gVoiceManager->GetAcceptedVoiceClip() : nullptr;
        // Becomes -5 when the details or the clip are missing. Both pointers are therefore
        // non-null wherever mErrorCode is 0 or more below.
        mErrorCode = mDetailedMessage && clip ? mDetailedMessage->GetVoiceInfo(*clip) : -5;
        // A clip longer than the recorder's limit is not the game's: it is refused unplayed.
        if (mErrorCode >= 0 && (clip->GetDuration() == 0 || clip->GetDuration() > kMaxVoiceMs)) {
            // Drops what the sender's message had put into the clip, so an over-long one cannot be
            // played later as the accepted clip.
            clip->Reset();
            mErrorCode = -5;
        }
        if (mErrorCode >= 0) mErrorCode = mDetailedMessage->DownloadVoice(*clip);
        if (mErrorCode < 0) {
            ShowInfo(screens::Text(kAttachmentFailedText));
            return false;
        }
        mAttachmentState = kAttachmentNone;
        // The bar starts empty, since the download itself is not shown as progress.
        SetProgress(0);
    }
    if (mErrorCode < 0) {
        ShowError();
        return false;
    }
    BeginWait(kind);
    return true;
}

void MPLiveMessageDisplay::ShowInfo(const KQUnicodeString& line) {
    if (VokDialog* box = screens::OpenDialog(*this, "DIALOG_INFO", line, screens::DialogButton::Ok)) box->SetBackToOwner(true);
}

// -2 has a text of its own; -1, -3 and -5 share the general lookup failure. -5 is also the value
// this screen sets itself when the message manager is missing.
void MPLiveMessageDisplay::ShowError() {
    KQASSERT_TEXT(mErrorCode < 0, "FAILED(mErrorCode)");
    if (mErrorCode == -2) ShowInfo(screens::Text(kUnknownMessageText));
    else if (mErrorCode == -1 || mErrorCode == -3 || mErrorCode == -5) ShowInfo(screens::Text(kLookupFailedText));
}

// Opens the search box and notes what is awaited. There is one pending wait at a time, so a new
// one replaces the old; a chained step must call EndWait before it.
void MPLiveMessageDisplay::BeginWait(std::uint32_t kind) {
    // The kind indexes kWaitText, so values from kNoWait upward are turned away before the lookup.
    if (kind >= kNoWait) {
        KQASSERT_TEXT(false, "false");
        return;
    }
    KQUnicodeString line = screens::Text(kWaitText[kind]);
    // The table has 0 for this wait because its text depends on the player: a general is told of
    // one case, a member of the other with the gamertag inserted, and anyone else gets an empty
    // line.
    if (kind == kWaitLeaveTeam) {
        IKQXboxOnlineTeams* teams = Teams();
        auto* state = dynamic_cast<VokStateMgr*>(IVokStateMgr::Get());
        if (teams && teams->LocalPlayerIsGeneral(mPort)) line = screens::Text(kLeaveAsGeneralText);
        else if (teams && teams->IsATeamMember(mPort) && state)
            line = screens::Text(kLeaveAsMemberText, state->GetLocalPlayerInfo(mPort).GetOnlineUserInfo().GetGamertag().CStr());
        else line = KQUnicodeString();
    }
    if (VokDialog* box = screens::OpenDialog(*this, "DIALOG_SEARCH", line, screens::DialogButton::None))
        box->SetBackToOwner(true);
    mPendingWait = kind;
    // Even an immediate answer leaves the box up for this long, so it does not merely flash.
    mWaitUntil = Now() + screens::kSearchDialogMinMs;
}

void MPLiveMessageDisplay::EndWait() {
    CloseScreen("DIALOG_SEARCH");
    mPendingWait = kNoWait;
}

void MPLiveMessageDisplay::Update() {
    VokSceneContainer::Update();
    // A hidden screen neither finishes waits nor moves the progress bar.
    if (!IsVisible()) return;
    UpdateWaits();
    UpdateProgress();
}

// Polls the flags set by the handlers and takes the step that follows. While an answer is missing
// the case returns and is tried again on the next update.
void MPLiveMessageDisplay::UpdateWaits() {
    if (mPendingWait == kNoWait || !Reached(mWaitUntil)) return;
    switch (mPendingWait) {
        case kWaitDetails:
            if (!mDetailsReady) return;
            EndWait();
            UpdateView();
            return;
        case kWaitVoice:
            if (mAttachmentState != kAttachmentReady) return;
            EndWait();
            UpdateView();
            return;
        // Accepting another team's offer is a chain: leave the old team, then answer with 1.
        // EndWait must come first, because AnswerRecruit may begin the next wait, which a later
        // EndWait would cancel.
        case kWaitLeaveTeam:
            if (!mTeamLeft) return;
            EndWait();
            AnswerRecruit(1);
            return;
        case kWaitRecruitAnswer:
            if (!mRecruitAnswered) return;
            EndWait();
            if (mRecruitResult >= 0) {
                // The operation was started from the operations view. With the message view set,
                // OnBack leaves for the inbox instead of stepping back one view.
                mCurrentView = kMessageView;
                OnBack();
            } else {
                ShowInfo(screens::Text(kRecruitAnswerFailedText));
            }
            return;
        case kWaitInviteAccept:
        case kWaitInviteDecline:
            if (!mInviteAnswered) return;
            EndWait();
            mCurrentView = kMessageView;
            OnBack();
            return;
        // The entered text reaches the message only after it was accepted. On a refusal or failure
        // the state stays in the text entry, so the player can change the text and confirm again.
        case kWaitVerify:
            if (mVerifyState == kVerifying) return;
            EndWait();
            if (mVerifyState == kVerifyAccepted) {
                if (mSendXboxMessage) mSendXboxMessage->SetText(mEnteredText);
                mCurrentState = kComposeState;
                mCurrentView = kMessageView;
                screens::ClearTextInput();
                UpdateView();
            } else {
                ShowInfo(screens::Text(mVerifyState == kVerifyRefused ? kVerifyRefusedText : kVerifyFailedText));
            }
            return;
        case kWaitSend:
            if (mSendState == kSending) return;
            EndWait();
            // Success leaves the compose state through OnBack, which goes to the asking screen or
            // back to the operations of the message replied to.
            if (mSendState == kSent) OnBack();
            else ShowInfo(screens::Text(kSendFailedText));
            return;
        default: EndWait(); return;
    }
}

void MPLiveMessageDisplay::SetProgress(std::int32_t width) {
    if (!mVoiceProgress) return;
    mVoiceProgress->SetSize(static_cast<std::int16_t>(width), mVoiceProgress->GetHeight());
}

// Draws elapsed time as a share of the full width: with a full width of 200 and 5000 of 20000
// ticks gone, the bar is 50 wide. It also decides when playing or recording counts as finished.
void MPLiveMessageDisplay::UpdateProgress() {
    const bool running = mAttachmentState == kAttachmentPlaying || mClipState == kClipPlaying ||
                         mRecorderState == kRecording || mRecorderState == kPlayingRecording;
    // A duration of 0 stops here, before the division below.
    if (!running || mCurrentView != kVoiceView || mPlayDuration == 0) return;
    const std::uint32_t elapsed = Now() - mPlayStart;
    const std::int64_t width =
        std::llround(static_cast<double>(mProgressFullWidth) * static_cast<double>(elapsed) / static_cast<double>(mPlayDuration));
    // The real length of what plays or records.
    std::uint32_t length = kMaxVoiceMs;
    const VoiceClip* recording = gVoiceManager ? gVoiceManager->GetRecordingBuffer() : nullptr;
    const VoiceClip* kept = gVoiceManager ? gVoiceManager->GetAcceptedVoiceClip() : nullptr;
    // The bar is scaled by mPlayDuration but ends at this length. In the editor the scale is
    // kMaxVoiceMs, so a clip half that long stops at half width; an attachment is scaled by its
    // own length and fills the bar.
    if (mAttachmentState == kAttachmentPlaying) length = kept ? kept->GetDuration() : 0;
    else if (mRecorderState == kPlayingRecording) length = recording ? recording->GetDuration() : 0;
    else if (mClipState == kClipPlaying)
        length = gVoiceManager && gVoiceManager->HasRecordedVoice() && recording ? recording->GetDuration()
                 : kept                                                     ? kept->GetDuration()
                                                                            : 0;
    if (width <= mProgressFullWidth && elapsed <= length) {
        SetProgress(static_cast<std::int32_t>(width));
        return;
    }
    // The time is up, so the running state falls back to its resting one. A recording goes to idle
    // first; if the stop notice then reports a length while the editor is open,
    // HandleRecordingDone makes it playable.
    if (mAttachmentState == kAttachmentPlaying) mAttachmentState = kAttachmentReady;
    else if (mClipState == kClipPlaying) mClipState = kClipKept;
    else if (mRecorderState == kPlayingRecording) mRecorderState = kRecorderStopped;
    else if (mRecorderState == kRecording) mRecorderState = kRecorderIdle;
    UpdateView();
}

// Brings the screen into line with mCurrentState and mCurrentView. Methods that change either one
// call this afterwards; without it the old view and the old button legend would stay.
void MPLiveMessageDisplay::UpdateView() {
    switch (mCurrentView) {
        case kMessageView:
            SetCurrentComponentAll(nullptr);
            if (mCurrentState == kReadState || mCurrentState == kInvalidScreenState) {
                SetTitleTextID(kReadTitle);
                mMessageView.Clear();
                // Details win. While they are awaited only the header is drawn, so no summary body
                // appears and then changes; without a wait the summary has to serve.
                if (mDetailsReady && mDetailedMessage) mMessageView.SetDetailed(*mDetailedMessage);
                else if (mPendingWait == kWaitDetails) mMessageView.mHeader.SetReceived(mXboxMessageHeader);
                else if (mCurrentState == kReadState) mMessageView.SetSummary(mXboxMessageHeader);
            } else if (mSendXboxMessage) {
                SetTitleTextID(kComposeTitle);
                mMessageView.Clear();
                std::int32_t relation = LiveMessageHeader::kRecipientUnknown;
                // Sender relations are known for a reply alone, since mXboxMessageHeader is then
                // the message being answered. For other kinds it may describe some unrelated
                // message read earlier.
                if (mSendXboxMessage->GetType() == KQXboxMessage::kGenericReply) {
                    if (mXboxMessageHeader.IsFromTeamMember()) relation = LiveMessageHeader::kRecipientTeamMember;
                    else if (mXboxMessageHeader.IsFromFriend()) relation = LiveMessageHeader::kRecipientFriend;
                }
                mMessageView.SetOutgoing(*mSendXboxMessage, mRecipientName, relation);
            }
            break;
        case kTextEntryView:
            if (mTextEntry) {
                screens::FocusTextEntry(*this, mTextEntry);
                // The conditional yields a temporary, and binding it to a const reference keeps it
                // alive to the end of the block.
                const KQUnicodeString& text = mSendXboxMessage ? mSendXboxMessage->GetOutgoingText() : KQUnicodeString();
                mTextEntry->SetText(LiveMessageText::Printable(text, LiveMessageText::kMaxEntryLength), 0);
            }
            SetTitleTextID(kTextEntryTitle);
            break;
        case kVoiceView:
            SetCurrentComponentAll(nullptr);
            SetTitleTextID(mCurrentState == kEditState ? kVoiceEditTitle : kVoiceReadTitle);
            break;
        case kOperationsView:
            if (mOperationsList) SetCurrentComponentAll(mOperationsList);
            if (const std::uint32_t title = OperationsTitle(mXboxMessageHeader.GetType())) SetTitleTextID(title);
            else SetTitleText(KQUnicodeString());
            break;
        default: break;
    }
    // Hides the other views in the same pass, so two are never shown together.
    for (std::int32_t i = 0; i < 4; ++i)
        if (mViews[i]) mViews[i]->Show(i == mCurrentView);
    UpdateLegend();
}

// Chooses labels and visible buttons for the current state. OnAccept, OnXButton and OnDelete ask
// Legend before acting, so the conditions here also decide which presses count.
void MPLiveMessageDisplay::UpdateLegend() {
    VokRootContainer* root = VokRootContainer::Get();
    if (root) root->ResetLegendTexts();
    auto label = [&](std::uint32_t button, std::uint32_t id) {
        if (root) root->SetLegendTextID(button, id);
    };
    const bool voiceAllowed = CanUseVoice(mPort);
    switch (mCurrentState) {
        case kReadState:
            if (mCurrentView == kMessageView) {
                label(VokRootContainer::kLegendX, kPlayLabel);
                label(VokRootContainer::kLegendA, kOperationsLabel);
                // The play button needs loaded details that hold a voice clip; a summary alone
                // does not enable it.
                const bool attachment = mDetailsReady && mDetailedMessage && mDetailedMessage->HasVoice();
                screens::ShowLegend(true, true, false, attachment, true);
            } else if (mCurrentView == kVoiceView) {
                label(VokRootContainer::kLegendX, mAttachmentState == kAttachmentPlaying ? kStopLabel : kPlayLabel);
                screens::ShowLegend(false, true, false,
                                    mAttachmentState == kAttachmentReady || mAttachmentState == kAttachmentPlaying, true);
            } else {
                screens::ShowLegend(true, true, false, false, true);
            }
            return;
        case kComposeState:
            if (mCurrentView != kMessageView) return;
            label(VokRootContainer::kLegendY, mClipState == kClipKept ? kRecordedLabel : kRecordLabel);
            label(VokRootContainer::kLegendX, kEditTextLabel);
            label(VokRootContainer::kLegendA, kSendLabel);
            // A kept clip opens the voice editor even for a player who may not record, so that it
            // can still be heard; in the editor the record button then stays hidden.
            screens::ShowLegend(true, true, mClipState == kClipKept || voiceAllowed, true, true);
            return;
        case kEditState:
            if (mCurrentView == kTextEntryView) {
                screens::ShowLegend(true, true, true, false, true);
                return;
            }
            {
                label(VokRootContainer::kLegendY, mRecorderState == kRecording ? kStopLabel : kRecordLabel);
                const bool playing = mClipState == kClipPlaying || mRecorderState == kPlayingRecording;
                label(VokRootContainer::kLegendX, playing ? kStopLabel : kPlayLabel);
                // A confirms a recording: it stops one that runs and keeps one that has stopped or
                // is being played back.
                const bool a = mRecorderState == kRecording || mRecorderState == kRecorderStopped ||
                               mRecorderState == kPlayingRecording;
                // Recording cannot start during playback. It may be stopped with the same button,
                // since kRecording does not hide it.
                const bool y = mRecorderState != kPlayingRecording && mClipState != kClipPlaying && voiceAllowed;
                // X plays or stops. While recording it is normally hidden; with a fresh recording
                // it shows, and with the recorder idle it needs a kept or playing clip.
                bool x = false;
                if (mRecorderState == kRecording) x = mClipState == kClipPlaying;
                else if (mRecorderState == kRecorderStopped || mRecorderState == kPlayingRecording ||
                         mRecorderState == kRecordingAbandoned)
                    x = true;
                else x = mClipState == kClipKept || mClipState == kClipPlaying;
                screens::ShowLegend(a, true, y, x, true);
            }
            return;
        default: screens::ShowLegend(false, true, false, false, true); return;
    }
}

// Without a root container every button passes, as there is no legend to consult. OnBack does not
// ask at all, so leaving does not depend on the legend.
bool MPLiveMessageDisplay::Legend(std::uint32_t button) const {
    const VokRootContainer* root = VokRootContainer::Get();
    if (!root) return true;
    switch (button) {
        case kButtonA: return root->IsLegendA();
        case kButtonY: return root->IsLegendY();
        case kButtonX: return root->IsLegendX();
        default: return root->IsLegendB();
    }
}

// --- Buttons

void MPLiveMessageDisplay::LeaveScreen(const char* name) {
    CloseSelf();
    OpenScreen(name, true);
}

// OnBack steps back one view while another view is open. Setting the message view first makes it
// leave the screen.
void MPLiveMessageDisplay::Done() {
    mCurrentView = kMessageView;
    OnBack();
}

// A opens the operations while reading, sends while composing and keeps the recording in the voice
// editor. The text entry is not handled here; its confirmation arrives in ProcessMessage.
void MPLiveMessageDisplay::OnAccept() {
    if (!Legend(kButtonA)) return;
    if (mCurrentState == kReadState && mCurrentView == kMessageView) {
        mCurrentView = kOperationsView;
        UpdateView();
    } else if (mCurrentState == kComposeState && mCurrentView == kMessageView) {
        Send();
    } else if (mCurrentState == kEditState && mCurrentView == kVoiceView) {
        VoiceButton(kButtonA);
    }
}

void MPLiveMessageDisplay::OnXButton() {
    if (!Legend(kButtonX)) return;
    if (mCurrentState == kReadState && mCurrentView == kMessageView) {
        // The view changes only when the download has begun; after an error the message view stays
        // behind the box.
        if (RequestDetails(kWaitVoice)) {
            mCurrentView = kVoiceView;
            UpdateView();
        }
    } else if (mCurrentState == kReadState && mCurrentView == kVoiceView) {
        // kAttachmentNone covers both a clip still downloading and one that was refused, so
        // neither can be played.
        if (mAttachmentState == kAttachmentNone || !gVoiceManager) return;
        if (mAttachmentState == kAttachmentPlaying) {
            gVoiceManager->StopPlaying();
            mAttachmentState = kAttachmentReady;
        } else {
            const bool started = gVoiceManager->PlayAcceptedVoiceClip(mPort);
            if (!started) {
                // The sender's clip does not decode, or plays longer than a recording may: refused.
                mAttachmentState = kAttachmentNone;
                ShowInfo(screens::Text(kAttachmentFailedText));
                UpdateView();
                return;
            }
            mAttachmentState = kAttachmentPlaying;
            const VoiceClip* clip = gVoiceManager->GetAcceptedVoiceClip();
            mPlayStart = Now();
            // An attachment is scaled by its own length, whereas the voice editor uses
            // kMaxVoiceMs.
            mPlayDuration = clip ? clip->GetDuration() : 0;
            SetProgress(1);
        }
        UpdateView();
    } else if (mCurrentState == kComposeState && mCurrentView == kMessageView) {
        mCurrentState = kEditState;
        mCurrentView = kTextEntryView;
        UpdateView();
    } else if (mCurrentState == kEditState && mCurrentView == kVoiceView) {
        VoiceButton(kButtonX);
    }
}

// The Y button: it opens the voice editor while composing, removes the last character in the text
// entry and records in the voice editor.
void MPLiveMessageDisplay::OnDelete() {
    if (!Legend(kButtonY)) return;
    if (mCurrentState == kComposeState && mCurrentView == kMessageView) {
        mCurrentState = kEditState;
        mCurrentView = kVoiceView;
        mRecorderState = kRecorderIdle;
        SetProgress(0);
        // The flag pairs each creation with one release. The buffer can still be there when an
        // abandoned recording has not yet reported its stop, and it is then used again.
        if (gVoiceManager && !mRecordingBuffer) {
            gVoiceManager->CreateRecordingBuffer();
            mRecordingBuffer = true;
        }
        UpdateView();
    } else if (mCurrentState == kEditState && mCurrentView == kTextEntryView) {
        if (mTextEntry) mTextEntry->DeleteLast();
    } else if (mCurrentState == kEditState && mCurrentView == kVoiceView) {
        VoiceButton(kButtonY);
    }
}

// Goes back one step. Edit leads to compose; compose leads to the asking screen or, for a reply,
// to the operations; any reading view leads to the message and from there to the inbox.
void MPLiveMessageDisplay::OnBack() {
    switch (mCurrentState) {
        case kInvalidScreenState:
            mSelectedOperation = -1;
            LeaveScreen(mReturnScreen.IsEmpty() ? "LIVE_INBOX" : mReturnScreen.CStr());
            return;
        case kReadState:
            if (mCurrentView == kMessageView) {
                // Forgets the message, so opening the screen again without a new context does not
                // show the old one.
                mCurrentState = kInvalidScreenState;
                mDetailsReady = false;
                mSelectedOperation = -1;
                mDetailedMessage = nullptr;
                LeaveScreen("LIVE_INBOX");
                return;
            }
            // Leaving the voice view also ends playback; the clip counts as ready again only if
            // the stop succeeded.
            if (mCurrentView == kVoiceView && mAttachmentState == kAttachmentPlaying && gVoiceManager &&
                gVoiceManager->StopPlaying())
                mAttachmentState = kAttachmentReady;
            mCurrentView = kMessageView;
            UpdateView();
            return;
        case kComposeState:
            if (mCurrentView != kMessageView) return;
            // Leaving the compose state gives up the message; after a send the pointer is already
            // null and this does nothing.
            FreeOutgoing();
            if (mOpenedForSending) {
                mOpenedForSending = false;
                mCurrentState = kInvalidScreenState;
                mSelectedOperation = -1;
                LeaveScreen(mReturnScreen.IsEmpty() ? "LIVE_INBOX" : mReturnScreen.CStr());
                return;
            }
            // A reply was started from the operations of the message read, whose header is still
            // held, so the player returns to that list.
            mCurrentState = kReadState;
            mCurrentView = kOperationsView;
            UpdateView();
            return;
        case kEditState:
            if (mCurrentView == kTextEntryView) {
                screens::ClearTextInput();
                mCurrentState = kComposeState;
                mCurrentView = kMessageView;
                UpdateView();
                return;
            }
            // The voice editor has to end a running recording or playback before it closes, which
            // VoiceButton does for B.
            VoiceButton(kButtonB);
            return;
        default: return;
    }
}

// Carries out the chosen entry of mAvailableOperations. Answers start at once, while the "never"
// choices, both deletions and an acceptance that means leaving a team ask through Confirm first.
void MPLiveMessageDisplay::RunOperation(std::int32_t index) {
    if (index < 0 || index >= mAvailableOperations.Size()) return;
    // Stored before anything is started, because Confirmed and HandleInviteAnswered find the
    // operation again through this index.
    mSelectedOperation = index;
    const std::uint32_t operation = mAvailableOperations[static_cast<std::uint16_t>(index)];
    IKQXboxMessageMgr* messages = Messages();
    IKQXboxOnlineMgr* online = Online();
    IKQXboxOnlineTeams* teams = Teams();
    const std::uint32_t id = mXboxMessageHeader.GetID();
    switch (operation) {
        case kAcceptGameInvite:
        case kDeclineGameInvite: {
            const bool accept = operation == kAcceptGameInvite;
            // Reset before the request, so that an answer arriving from inside the call is not
            // lost.
            mInviteAnswered = false;
            const std::int32_t result = messages ? messages->AnswerGameInvite(mPort, id, accept ? 1u : 0u) : -5;
            if (result >= 0) BeginWait(accept ? kWaitInviteAccept : kWaitInviteDecline);
            else Done();
            return;
        }
        case kAcceptFriendRequest:
        case kDeclineFriendRequest:
            // The result is not awaited; the screen closes right after the request.
            if (online)
                online->AnswerFriendRequest(mPort, mXboxMessageHeader.GetSenderXUID(), operation == kAcceptFriendRequest ? 1u : 0u);
            Done();
            return;
        case kAcceptTeamRecruit:
            // A general cannot join and gets an explanation, a plain member must agree to leave
            // first, and a player without a team accepts directly.
            if (teams && teams->IsATeamMember(mPort) && teams->LocalPlayerIsGeneral(mPort)) {
                ShowInfo(screens::Text(kGeneralCannotJoinText, teams->GetTeam(mPort).GetName().CStr()));
            } else if (teams && teams->IsATeamMember(mPort)) {
                Confirm(operation);
            } else {
                AnswerRecruit(1);
            }
            return;
        case kDeclineTeamRecruit: AnswerRecruit(0); return;
        case kShowTeam: {
            if (!mXboxMessageHeader.HasTeamXUID()) return;
            const std::int64_t team = static_cast<std::int64_t>(mXboxMessageHeader.GetTeamXUID().qwUserID);
            const std::uint8_t port = mPort;
            // Sent before TEAM_LIST opens, so the team to show is already named when that screen
            // appears.
            KQSendMessage(kMsgID_ViewArbitraryTeam, KQMessageRoute::SendLocal(), [&](KQGameMessage* out) {
                out->SetSenderPlayerNdx(port);
                out->AddPayloadInt64(team);
            });
            LeaveScreen("TEAM_LIST");
            return;
        }
        case kShowCompetition: return;
        case kSendFeedback: LeaveScreen("LIVE_FEEDBACK"); return;
        case kReply: StartReply(); return;
        default: Confirm(operation); return;
    }
}

// Answers the offer with 0 to decline, 1 to accept or 2 to refuse for good, and waits for the
// result. Nothing happens when the message names no team or the service does not take the request.
void MPLiveMessageDisplay::AnswerRecruit(std::uint32_t answer) {
    IKQXboxOnlineTeams* teams = Teams();
    if (!teams || !mXboxMessageHeader.HasTeamXUID()) return;
    if (!teams->AnswerRecruit(mPort, mXboxMessageHeader.GetTeamXUID(), answer)) return;
    mRecruitAnswered = false;
    BeginWait(kWaitRecruitAnswer);
}

// Puts the question for an operation. Consent comes back as "DLG_BTN_RIGHT" and runs Confirmed,
// which reads mSelectedOperation again, so the operation asked about here must be the selected
// one.
void MPLiveMessageDisplay::Confirm(std::uint32_t operation) {
    KQUnicodeString line1, line2;
    IKQXboxOnlineTeams* teams = Teams();
    const KQUnicodeString teamName = teams ? teams->GetTeam(mPort).GetName() : KQUnicodeString();
    switch (operation) {
        case kNeverFriendRequest: line1 = screens::Text(kNeverFriendText); break;
        case kAcceptTeamRecruit:
            line1 = screens::Text(teams && teams->LocalPlayerIsGeneral(mPort) ? kJoinAsGeneralText : kJoinAsMemberText,
                                  teamName.CStr());
            line2 = screens::Text(kJoinLine2Text);
            break;
        case kNeverTeamRecruit: line1 = screens::Text(kNeverRecruitText); break;
        case kDeleteMessage:
            // Deleting such a message also declines it, so the box asks with two lines instead of
            // one.
            if (MustBeAnswered(mXboxMessageHeader.GetType())) {
                line1 = screens::Text(kDeclineText);
                line2 = screens::Text(kDeleteText);
            } else {
                line1 = screens::Text(kDeleteText);
            }
            break;
        case kDeleteMessageFlagged: line1 = screens::Text(kDeleteFlaggedText); break;
        default: return;
    }
    VokDialog* box = screens::FindDialog(*this, "DIALOG_1_2_2TEXT");
    if (!box) return;
    box->SetText4(line1, line2, KQUnicodeString(), KQUnicodeString());
    box->SetButtonLabels(kLeftButtonLabel, kRightButtonLabel);
    OpenScreen("DIALOG_1_2_2TEXT", true);
}

// Declines the message by its kind with the answer 0. The service concerned may be missing; the
// request is then simply left out.
void MPLiveMessageDisplay::AnswerMustBeAnswered() {
    IKQXboxOnlineMgr* online = Online();
    IKQXboxMessageMgr* messages = Messages();
    IKQXboxOnlineTeams* teams = Teams();
    switch (mXboxMessageHeader.GetType()) {
        case KQXboxMessage::kFriendRequest:
            if (online) online->AnswerFriendRequest(mPort, mXboxMessageHeader.GetSenderXUID(), 0);
            return;
        case KQXboxMessage::kGameInvite:
            if (messages) messages->AnswerGameInvite(mPort, mXboxMessageHeader.GetID(), 0);
            return;
        case KQXboxMessage::kTeamRecruit:
            if (teams && mXboxMessageHeader.HasTeamXUID()) teams->AnswerRecruit(mPort, mXboxMessageHeader.GetTeamXUID(), 0);
            return;
        default: return;
    }
}

// Runs after the player agreed. The selection is checked against the operations again, because the
// dialog itself carries no operation.
void MPLiveMessageDisplay::Confirmed() {
    if (mSelectedOperation < 0 || mSelectedOperation >= mAvailableOperations.Size()) return;
    const std::uint32_t operation = mAvailableOperations[static_cast<std::uint16_t>(mSelectedOperation)];
    IKQXboxOnlineMgr* online = Online();
    IKQXboxMessageMgr* messages = Messages();
    IKQXboxOnlineTeams* teams = Teams();
    switch (operation) {
        case kNeverFriendRequest:
            if (online) online->AnswerFriendRequest(mPort, mXboxMessageHeader.GetSenderXUID(), 2);
            Done();
            return;
        case kNeverTeamRecruit: AnswerRecruit(2); return;
        case kAcceptTeamRecruit: {
            if (!teams) return;
            bool started = false;
            // Cleared before the request, so a flag left from an earlier leave cannot end the new
            // wait.
            mTeamLeft = false;
            // A general leaves by deleting the team, a member by removing himself. HandleTeamLeft
            // receives both completions, and the offer is accepted only after that.
            if (teams->LocalPlayerIsGeneral(mPort)) {
                started = teams->DeleteTeam(mPort);
            } else if (teams->IsATeamMember(mPort)) {
                started = teams->RemoveMember(mPort, teams->GetTeam(mPort).GetLocalMemberXUID());
            }
            // If neither request was started there would be no completion to wait for, so no
            // search box is opened.
            if (started) BeginWait(kWaitLeaveTeam);
            return;
        }
        case kDeleteMessage:
            if (MustBeAnswered(mXboxMessageHeader.GetType())) AnswerMustBeAnswered();
            else if (messages) messages->DeleteMessage(mPort, mXboxMessageHeader.GetID(), 0);
            Done();
            return;
        case kDeleteMessageFlagged:
            // The last argument is 1 here and 0 for the plain deletion; that is the whole
            // difference between the two operations.
            if (messages) messages->DeleteMessage(mPort, mXboxMessageHeader.GetID(), 1);
            Done();
            return;
        default: return;
    }
}

void MPLiveMessageDisplay::ProcessMessage(KQGameMessage* msg) {
    if (!msg) return;
    const std::uint16_t id = msg->GetMessageID();
    // In the message view up and down scroll the body and are consumed. Other directions, other
    // views and a missing body go on to the base class.
    if (id == kMsgID_UIMessage && IsNavigationRequest(msg) && mCurrentView == kMessageView &&
        msg->GetPayloadChecked(1, kClassID_KQInt) && mMessageView.mBody) {
        const std::int32_t direction = msg->GetPayloadInt(1);
        if (direction == kUp) {
            mMessageView.mBody->ScrollUp(mMessageView.mPrev, mMessageView.mNext);
            return;
        }
        if (direction == kDown) {
            mMessageView.mBody->ScrollDown(mMessageView.mPrev, mMessageView.mNext);
            return;
        }
    }
    if (id != kMsgID_ComponentSelected) {
        VokSceneContainer::ProcessMessage(msg);
        return;
    }
    const KQString name = screens::SelectedName(msg);
    if (screens::StartsWith(name, "BTN_") && mCurrentView == kOperationsView && mOperationsList) {
        // The position comes from the list, not from the button's name; it indexes
        // mAvailableOperations in the order BuildOperations gave the labels.
        RunOperation(mOperationsList->GetNextIndex());
        return;
    }
    if (name == "DLG_BTN_RIGHT") {
        Confirmed();
        return;
    }
    // Closing an info box depends on the view: the operations and the text entry stay open, while
    // elsewhere it steps back, so a failed lookup in the message view leads to the inbox.
    if (name == "OK") {
        if (mCurrentView == kOperationsView) {
            UpdateView();
        } else if (mCurrentView == kTextEntryView) {
            CloseScreen("DIALOG_INFO");
            UpdateView();
        } else if (mCurrentState == kComposeState && mCurrentView == kMessageView && !mSendXboxMessage) {
            // The send failed: the message went with it, so the compose state ends.
            OnBack();
        } else {
            OnBack();
        }
        return;
    }
    // The text circle reports its confirmation under its own component name.
    if (name == "TEXT_ENTRY_VIEW" && mCurrentState == kEditState && mCurrentView == kTextEntryView) {
        TextEntered();
        return;
    }
    // The player declined the question: the name is consumed and nothing is started.
    if (name == "DLG_BTN_LEFT" || name == "NO") return;
    VokSceneContainer::ProcessMessage(msg);
}

// --- Composition

bool MPLiveMessageDisplay::CreateOutgoing(std::int32_t kind, std::uint8_t port, const plat::XUID* team) {
    // A clip kept for an earlier message does not belong to the new one.
    mClipState = kNoClip;
    IKQXboxMessageMgr* messages = Messages();
    if (!messages) return false;
    KQXboxMessage* made = nullptr;
    switch (kind) {
        case kComposeReply: messages->CreateGenericReply(made, KQUnicodeString(), nullptr); break;
        case kComposeCompetition: messages->CreateCompetitionMessage(made, KQUnicodeString(), nullptr); break;
        case kComposeFriendRequest: messages->CreateFriendRequest(made, screens::Text(kFriendRequestText), nullptr); break;
        case kComposeTeamRecruit: {
            IKQXboxOnlineTeams* teams = Teams();
            const KQUnicodeString teamName = teams ? teams->GetTeam(port).GetName() : KQUnicodeString();
            // Without a team id nothing is made, and the null result is reported below as a
            // failure.
            if (team) messages->CreateTeamRecruit(made, *team, screens::Text(kRecruitText, teamName.CStr()), nullptr);
            break;
        }
        default: break;
    }
    KQASSERT_TEXT(made != nullptr, "mSendXboxMessage != NULL");
    if (!made) return false;
    mSendXboxMessage = made;
    mCurrentState = kComposeState;
    mCurrentView = kMessageView;
    return true;
}

void MPLiveMessageDisplay::FreeOutgoing() {
    delete mSendXboxMessage;
    // Reset to null, so a second call or the destructor deletes nothing; deleting a null pointer
    // has no effect.
    mSendXboxMessage = nullptr;
}

// Answers the message being read. mOpenedForSending is not set, so OnBack returns to the
// operations of that message instead of leaving the screen.
void MPLiveMessageDisplay::StartReply() {
    FreeOutgoing();
    if (!CreateOutgoing(kComposeReply, mPort, nullptr)) return;
    mRecipientXUID = mXboxMessageHeader.GetSenderXUID();
    mRecipientName = mXboxMessageHeader.GetSenderName();
    UpdateView();
}

// Takes the finished entry and has it checked online. The text waits in mEnteredText and is copied
// into the message by UpdateWaits only when it was accepted.
void MPLiveMessageDisplay::TextEntered() {
    if (!mTextEntry) return;
    const KQUnicodeString text = LiveMessageText::Printable(mTextEntry->GetText(), LiveMessageText::kMaxEntryLength);
    // Tested after Printable, so an entry that has nothing printable in it counts as empty too.
    if (text.IsEmpty()) {
        ShowInfo(screens::Text(kEmptyTextText));
        return;
    }
    IKQXboxOnlineMgr* online = Online();
    if (!online || !online->VerifyString(text)) return;
    KQChannelLine(0, "********* Starting to verify string");
    mEnteredText = text;
    BeginWait(kWaitVerify);
    mVerifyState = kVerifying;
}

// Hands the message to the team service for a recruit and to the message manager otherwise. From
// then on the screen no longer owns it, whether or not the send succeeds.
void MPLiveMessageDisplay::Send() {
    if (!mSendXboxMessage) return;
    KQXboxMessage* message = mSendXboxMessage;
    bool accepted = false;
    if (message->GetType() == KQXboxMessage::kTeamRecruit) {
        IKQXboxOnlineTeams* teams = Teams();
        // The teams service takes the message whatever it answers.
        mSendXboxMessage = nullptr;
        accepted = teams && teams->RecruitMember(mPort, mRecipientXUID, mRecipientName, message);
        // With no service to take it over, the message is still this method's to delete.
        if (!teams) delete message;
    } else {
        IKQXboxMessageMgr* messages = Messages();
        // Cleared before the call, so a handler or a later FreeOutgoing cannot delete a message
        // that has been given away.
        mSendXboxMessage = nullptr;
        accepted = messages && messages->SendMessage(mPort, message, mRecipientXUID);
        if (!messages) delete message;
    }
    if (!accepted) {
        // The refused message is gone with the call; the compose state goes on without it.
        KQChannelLine(0, "MPLiveMessageDisplay: the send was refused");
        UpdateView();
        return;
    }
    BeginWait(kWaitSend);
    mSendState = kSending;
}

// Copies the accepted clip into the outgoing message. The state becomes kClipKept first, so the
// legend offers the clip even when no message is there to carry it.
void MPLiveMessageDisplay::AttachKeptClip() {
    mClipState = kClipKept;
    const VoiceClip* clip = gVoiceManager ? gVoiceManager->GetAcceptedVoiceClip() : nullptr;
    if (!mSendXboxMessage || !clip) return;
    // A second recording replaces the first.
    mSendXboxMessage->ClearVoiceClip();
    mSendXboxMessage->SetVoiceClip(*clip);
}

// Releases the buffer once, guarded by the flag, so both VoiceButton and HandleRecordingDone may
// call it for the same recording.
void MPLiveMessageDisplay::FreeRecordingBuffer() {
    if (!mRecordingBuffer || !gVoiceManager) return;
    gVoiceManager->ReleaseRecordingBuffer();
    mRecordingBuffer = false;
}

// Drives the recorder for the four buttons of the voice editor. Two states are in play: the
// recorder's, for the fresh recording, and the clip's, for the one already accepted. A and B end
// in the compose state, X and Y stay in the editor.
void MPLiveMessageDisplay::VoiceButton(std::uint32_t button) {
    IVoiceManager* voice = gVoiceManager;
    if (!voice) return;
    auto started = [&] {
        mPlayStart = Now();
        // Recording and playback share this scale, so the bar shows the length against the longest
        // clip allowed.
        mPlayDuration = kMaxVoiceMs;
        SetProgress(1);
    };
    switch (button) {
        case kButtonY:
            if (mRecorderState == kRecording) {
                voice->StopRecording();
                // Idle is provisional here: the stop notice arrives while the editor is still
                // open, and a length above 0 then turns it into kRecorderStopped.
                mRecorderState = kRecorderIdle;
            } else if (voice->StartRecording(mPort)) {
                mRecorderState = kRecording;
                started();
            } else {
                mRecorderState = kRecorderIdle;
            }
            break;
        case kButtonX:
            // Any state but idle means a fresh recording is at hand, and X plays or stops that;
            // otherwise it works on the accepted clip.
            if (mRecorderState != kRecorderIdle) {
                bool playing = false;
                if (mRecorderState == kPlayingRecording) voice->StopPlayingRecordingBuffer();
                else if (voice->HasRecordedVoice()) playing = voice->PlayRecordingBuffer(mPort);
                // Both a stop and a failed start end in the stopped state, so the recording can be
                // played again or kept.
                mRecorderState = playing ? kPlayingRecording : kRecorderStopped;
                if (playing) started();
            } else {
                bool playing = false;
                if (mClipState == kClipPlaying) voice->StopPlaying();
                else playing = voice->PlayAcceptedVoiceClip(mPort);
                mClipState = playing ? kClipPlaying : kClipKept;
                if (playing) started();
            }
            break;
        case kButtonA:
            // Playback is stopped first, so the steps below find a finished recording and can
            // accept it.
            if (mRecorderState == kPlayingRecording && voice->StopPlayingRecordingBuffer()) mRecorderState = kRecorderStopped;
            // A recording stopped now is kept when its stop notification comes.
            if (mRecorderState == kRecording && voice->StopRecording()) mRecorderState = kRecorderIdle;
            else if (voice->HasRecordedVoice()) {
                // The recording is copied to the accepted clip and from there into the message
                // before the buffer goes; releasing it earlier would lose the sound.
                voice->AcceptRecordingBuffer();
                mRecorderState = kRecorderIdle;
                AttachKeptClip();
                FreeRecordingBuffer();
            } else if (mRecorderState != kRecording) {
                // Nothing was recorded: the buffer goes now, so the editor can make it again.
                FreeRecordingBuffer();
            }
            // HandleRecordingDone tells by this state that the editor was left, and then keeps the
            // recording whose stop was requested above.
            mCurrentState = kComposeState;
            mCurrentView = kMessageView;
            break;
        case kButtonB:
            if (mClipState == kClipPlaying) {
                if (voice->StopPlaying()) mClipState = kClipKept;
            } else if (mRecorderState == kRecording) {
                // A stop that succeeds marks the recording as abandoned, which makes the later
                // notice throw it away instead of attaching it.
                if (voice->StopRecording()) mRecorderState = kRecordingAbandoned;
            } else if (mRecorderState == kPlayingRecording) {
                if (voice->StopPlayingRecordingBuffer()) mRecorderState = kRecorderIdle;
            }
            // An abandoned recording's buffer goes when its stop notification comes.
            if (mRecorderState != kRecordingAbandoned) FreeRecordingBuffer();
            // A clip accepted earlier stays attached: B gives up the new recording only.
            mCurrentState = kComposeState;
            mCurrentView = kMessageView;
            break;
        default: break;
    }
    UpdateView();
}
