// MPLiveMessageDisplay: the screen "LIVE_MESSAGE": one Live message with its header, body and
// voice attachment and the operations its kind offers (answer, look at the team, feedback,
// reply, delete); it also writes and sends a reply, friend request or team recruitment.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "core/text/KQString.h"
#include "online/messages/KQXboxMessage.h"
#include "presentation/shell/VokSceneContainer.h"
#include "screens/LiveMessageHeader.h"

// The screen holds these four only through pointers or references, so naming them is enough here.
// KQXboxMessage and LiveMessageHeader are members by value and need their full headers above.
class BarrelList;
class KQTextComponent;
class KQXboxMessageDetailed;
class TextInputCircle;

// One scene serves both directions. The message being read lives by value in mXboxMessageHeader,
// while the one being written hangs off mSendXboxMessage. mCurrentState tells reading from writing
// and mCurrentView tells which panel is up; they are separate fields, so a change to one does not
// move the other. Questions that need an answer from elsewhere are tracked by mPendingWait and
// come back through the Handle functions.
class MPLiveMessageDisplay : public VokSceneContainer {
public:
    static constexpr std::uint8_t kUIClassID = 70;
    enum State : std::int32_t { kReadState = 0, kComposeState = 1, kEditState = 2, kInvalidScreenState = 3 };
    // The values run from 0 to 3 and mViews has four slots, so a fifth view would need a larger
    // array as well.
    enum View : std::int32_t { kMessageView = 0, kTextEntryView = 1, kVoiceView = 2, kOperationsView = 3 };
    // These values name operations and are not positions in the list. In a list that held just
    // kReply and kDeleteMessage, kDeleteMessage would sit at index 1 while its value stays 12.
    enum Operation : std::uint32_t {
        kAcceptGameInvite = 0,
        kDeclineGameInvite = 1,
        kAcceptFriendRequest = 2,
        kDeclineFriendRequest = 3,
        kNeverFriendRequest = 4,
        kAcceptTeamRecruit = 5,
        kDeclineTeamRecruit = 6,
        kNeverTeamRecruit = 7,
        kShowTeam = 8,
        kShowCompetition = 9,
        kSendFeedback = 10,
        kReply = 11,
        kDeleteMessage = 12,
        kDeleteMessageFlagged = 13,
    };
    // The waits of the searching box; kNoWait is none.
    enum Wait : std::uint32_t {
        kWaitDetails = 0,
        kWaitVoice = 1,
        kWaitLeaveTeam = 2,
        kWaitRecruitAnswer = 3,
        kWaitVerify = 4,
        kWaitSend = 5,
        kWaitInviteAccept = 6,
        kWaitInviteDecline = 7,
        // One past the last real wait. Zero cannot mean "none", because 0 is already kWaitDetails.
        kNoWait = 8,
    };
    // Here and in SendState zero is the good outcome and the highest value means still under way.
    // A plain truth test therefore reads backwards: compare with the named values.
    enum VerifyState : std::int32_t { kVerifyAccepted = 0, kVerifyRefused = 1, kVerifyFailed = 2, kVerifying = 3 };
    enum SendState : std::int32_t { kSent = 0, kSendFailed = 1, kSending = 2 };
    // The voice of the message being written: the recording buffer and the kept clip.
    enum RecorderState : std::int32_t {
        // The numbers have gaps, and 5 means playing in this enum and in the two below. Since the
        // fields are plain integers, the compiler will not notice a value of one enum stored in
        // the field of another.
        kRecorderIdle = 0,
        kRecording = 2,
        kRecorderStopped = 3,
        kPlayingRecording = 5,
        kRecordingAbandoned = 6,
    };
    enum ClipState : std::int32_t { kNoClip = 0, kClipKept = 4, kClipPlaying = 5 };
    // Describes the voice that came with a message, whereas RecorderState and ClipState describe
    // the voice being written. Each has its own field, so one can change without the others.
    enum AttachmentState : std::int32_t { kAttachmentNone = 0, kAttachmentReady = 1, kAttachmentPlaying = 5 };
    // The longest voice clip (the recording buffer's limit), in milliseconds.
    static constexpr std::uint32_t kMaxVoiceMs = 15000;

    static constexpr std::uint32_t kReadTitle = 0xE004ED;
    static constexpr std::uint32_t kTextEntryTitle = 0xE004EE;
    static constexpr std::uint32_t kVoiceEditTitle = 0xE004EF;
    static constexpr std::uint32_t kVoiceReadTitle = 0xE004F0;
    static constexpr std::uint32_t kComposeTitle = 0xE004F1;
    static constexpr std::uint32_t kDeleteText = 0xE004F4;
    static constexpr std::uint32_t kDeclineText = 0xE004F5;
    static constexpr std::uint32_t kLookupFailedText = 0xE004F8;
    static constexpr std::uint32_t kAttachmentFailedText = 0xE004F9;
    static constexpr std::uint32_t kUnknownMessageText = 0xE004FA;
    static constexpr std::uint32_t kRecruitText = 0xE004FB;
    static constexpr std::uint32_t kFriendRequestText = 0xE004FC;
    static constexpr std::uint32_t kGameInviteText = 0xE004FD;
    static constexpr std::uint32_t kGeneralCannotJoinText = 0xE00512;
    static constexpr std::uint32_t kTeamLeaveFailedText = 0xE00514;
    static constexpr std::uint32_t kVerifyRefusedText = 0xE00515;
    static constexpr std::uint32_t kVerifyFailedText = 0xE00516;
    static constexpr std::uint32_t kSendFailedText = 0xE00519;
    static constexpr std::uint32_t kRecruitAnswerFailedText = 0xE0051A;
    static constexpr std::uint32_t kEmptyTextText = 0xE0051E;
    // The left label has the higher number (0xE000A1 against 0xE000A0), so do not derive one from
    // the other by assuming left comes first.
    static constexpr std::uint32_t kLeftButtonLabel = 0xE000A1;
    static constexpr std::uint32_t kRightButtonLabel = 0xE000A0;

    // The defaulted constructor relies on the initialisers beside the fields below. A new number,
    // flag or pointer without one would start with an indeterminate value.
    MPLiveMessageDisplay() = default;
    ~MPLiveMessageDisplay() override;
    std::uint8_t GetUIClassID() const override { return kUIClassID; }
    void Initialize() override;
    void Finish() override;
    void Update() override;
    void ProcessMessage(KQGameMessage* msg) override;
    void RegisterHandlers() override;
    void UnregisterHandlers() override;
    void Show(bool visible) override;
    void OnAccept() override;
    void OnBack() override;
    void OnDelete() override;
    void OnXButton() override;

    void HandleSetContext(KQGameMessage* msg);
    void HandleCompose(KQGameMessage* msg);
    void HandleDetails(KQGameMessage* msg);
    void HandleAttachment(KQGameMessage* msg);
    void HandleTeamLeft(KQGameMessage* msg);
    void HandleRecruitAnswered(KQGameMessage* msg);
    void HandleInviteAnswered(KQGameMessage* msg);
    void HandleVerified(KQGameMessage* msg);
    void HandleSent(KQGameMessage* msg);
    void HandleRecordingDone(KQGameMessage* msg);

    // The operations offered for a message kind, in list order.
    static void OperationsFor(std::uint8_t kind, KQArray16<std::uint32_t>& out);
    // The label of an operation in the list.
    static std::uint32_t OperationLabel(std::uint32_t operation);
    // The body a message without text shows for its kind (empty for none).
    static KQUnicodeString StandardBody(const KQXboxMessage& message);

    std::int32_t GetState() const { return mCurrentState; }
    std::int32_t GetView() const { return mCurrentView; }
    std::uint32_t GetPendingWait() const { return mPendingWait; }
    // Returns the live list, not a copy, so a reference kept by the caller shows later changes and
    // must not outlive the screen.
    const KQArray16<std::uint32_t>& GetOperations() const { return mAvailableOperations; }
    const KQString& GetReturnScreen() const { return mReturnScreen; }
    // Null as long as no message is being written. The caller gets a view of the screen's own
    // pointer, so test it on each use instead of storing it.
    const KQXboxMessage* GetOutgoing() const { return mSendXboxMessage; }
    const plat::XUID& GetRecipient() const { return mRecipientXUID; }
    const KQUnicodeString& GetRecipientName() const { return mRecipientName; }
    std::int32_t GetRecorderState() const { return mRecorderState; }
    std::int32_t GetClipState() const { return mClipState; }
    std::int32_t GetAttachmentState() const { return mAttachmentState; }
    const LiveMessageHeader& GetHeader() const { return mMessageView.mHeader; }
    KQTextComponent* GetBody() const { return mMessageView.mBody; }
    TextInputCircle* GetTextEntry() const { return mTextEntry; }
    // Selects the operation's list entry (a test, or the pad) and runs it.
    void RunOperation(std::int32_t index);

private:
    // Groups the widgets that show a message, so that a received summary, a received message with
    // details and an outgoing one share the same header and body.
    struct MessageView {
        LiveMessageHeader mHeader;
        KQTextComponent* mBody = nullptr;
        KQComponent* mPrev = nullptr;
        KQComponent* mNext = nullptr;

        void Clear();
        void ShowBody(const KQUnicodeString& text);
        void SetSummary(const KQXboxMessage& message);
        // Unlike the other setters, this takes the message without const, so callers must have a
        // message that may be modified.
        void SetDetailed(KQXboxMessageDetailed& message);
        void SetOutgoing(const KQXboxMessage& message, const KQUnicodeString& recipientName, std::int32_t relation);
    };

    void BuildOperations();
    bool RequestDetails(std::uint32_t kind);
    void ShowError();
    void ShowInfo(const KQUnicodeString& line);
    void BeginWait(std::uint32_t kind);
    void EndWait();
    void UpdateWaits();
    void UpdateProgress();
    void UpdateView();
    void UpdateLegend();
    void Done();
    void Confirm(std::uint32_t operation);
    void Confirmed();
    void AnswerRecruit(std::uint32_t answer);
    void AnswerMustBeAnswered();
    void LeaveScreen(const char* name);
    bool CreateOutgoing(std::int32_t kind, std::uint8_t port, const plat::XUID* team);
    void StartReply();
    void FreeOutgoing();
    void ComposeButton(std::uint32_t button);
    void VoiceButton(std::uint32_t button);
    void TextEntered();
    void Send();
    void AttachKeptClip();
    void FreeRecordingBuffer();
    bool Legend(std::uint32_t button) const;
    void RegisterShownHandlers(bool on);
    void SetProgress(std::int32_t width);

    std::int32_t mCurrentState = kReadState;
    std::int32_t mCurrentView = kMessageView;
    KQXboxMessage mXboxMessageHeader;
    std::int32_t mErrorCode = 0;
    // Starts null with mDetailsReady false beside it. The pointer and the flag are separate facts
    // and have to be kept in step when either changes.
    KQXboxMessageDetailed* mDetailedMessage = nullptr;
    bool mDetailsReady = false;
    KQXboxMessage* mSendXboxMessage = nullptr;
    plat::XUID mRecipientXUID{};
    KQUnicodeString mRecipientName;
    // The screen name used unless another is put here, so a way back exists from construction on.
    KQString mReturnScreen{"LIVE_INBOX"};
    bool mOpenedForSending = false;
    std::int32_t mVerifyState = kVerifyAccepted;
    std::int32_t mSendState = kSent;
    KQUnicodeString mEnteredText;
    MessageView mMessageView;
    // These and the widget pointers that follow start null, so code that may run before they are
    // filled has to test them.
    KQComponent* mViews[4] = {};
    TextInputCircle* mTextEntry = nullptr;
    BarrelList* mOperationsList = nullptr;
    KQComponent* mVoiceProgress = nullptr;
    std::int16_t mProgressFullWidth = 0;
    std::uint32_t mPlayStart = 0;
    std::uint32_t mPlayDuration = 0;
    std::int32_t mAttachmentState = kAttachmentNone;
    std::int32_t mClipState = kNoClip;
    std::int32_t mRecorderState = kRecorderIdle;
    // A flag about the recording buffer, not the buffer itself; the class has no member that holds
    // the samples.
    bool mRecordingBuffer = false;
    KQArray16<std::uint32_t> mAvailableOperations;
    // Starts at -1 because 0 is already a real value, both as a list index and as
    // kAcceptGameInvite.
    std::int32_t mSelectedOperation = -1;
    bool mTeamLeft = false;
    bool mRecruitAnswered = false;
    bool mInviteAnswered = false;
    std::int32_t mRecruitResult = 0;
    std::uint8_t mPort = 0;
    // Must start at kNoWait explicitly: zero initialisation would read as a pending kWaitDetails.
    std::uint32_t mPendingWait = kNoWait;
    std::uint32_t mWaitUntil = 0;
    bool mShownHandlers = false;
};
