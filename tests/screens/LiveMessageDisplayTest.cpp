// The message screen: the operations by kind, the waits and their least time, the team answers,
// the failure boxes, and writing a message: the reply's text verified and sent, the voice clip's
// recording buffer.
#include <gtest/gtest.h>

#include "frame/input/IVoiceManager.h"
#include "frame/input/VoiceClip.h"
#include "screens/LiveMessageScreensFixture.h"

namespace live_messages_test {
namespace {

using Ops = std::vector<std::uint32_t>;
using M = MPLiveMessageDisplay;

// A voice manager that records into a clip of a set length and counts the buffer's life.
struct ScriptedVoice : IVoiceManager {
    // Only counts the call. The buffer is a plain member, so the pointer from GetRecordingBuffer
    // stays valid after a release, and misuse shows in the counters and not as a crash.
    void CreateRecordingBuffer() override { ++created; }
    // Forgets the recording but leaves `kept` alone, so an accepted clip outlives the recording
    // buffer.
    void ReleaseRecordingBuffer() override {
        ++released;
        recorded = false;
    }
    // The assignment is also the result: starting succeeds every time.
    bool StartRecording(std::uint32_t) override { return recording = true; }
    // Sets `recording` to false and returns the opposite, so stopping succeeds too. It neither
    // sets `recorded` nor sends the stop notification; a test has to do both itself.
    bool StopRecording() override { return !(recording = false); }
    bool HasRecordedVoice() const override { return recorded; }
    VoiceClip* GetRecordingBuffer() override { return &buffer; }
    // Copies the clip, so later changes to `buffer` do not reach the accepted one.
    void AcceptRecordingBuffer() override { kept = buffer; }
    VoiceClip* GetAcceptedVoiceClip() override { return &kept; }
    bool PlayAcceptedVoiceClip(std::uint32_t) override { return true; }
    bool StopPlaying() override { return true; }
    VoiceClip buffer, kept;
    int created = 0, released = 0;
    bool recording = false, recorded = false;
};

// Puts a scripted recorder in the place of the global voice manager and adds short cuts for the
// steps that most tests share: open a message, run an operation, type a text, answer the
// verification.
class LiveMessageDisplayTest : public LiveMessageScreensTest {
protected:
    void SetUp() override {
        LiveMessageScreensTest::SetUp();
        // The earlier pointer is saved before it is overwritten, since TearDown has to put it
        // back.
        previousVoice_ = gVoiceManager;
        gVoiceManager = &voice_;
    }
    void TearDown() override {
        // `voice_` dies with the fixture, so a global still pointing at it would dangle for
        // whatever test runs next.
        gVoiceManager = previousVoice_;
        LiveMessageScreensTest::TearDown();
    }
    // The message opened from the inbox, on its operations view.
    void OpenMessage(std::uint32_t id = 1) {
        // The order matters: the context names the message, the opening shows it, and Accept then
        // moves from the message to its operations.
        Context(id);
        OpenFrom("LIVE_INBOX", "LIVE_MESSAGE");
        Press(display_, kMsgID_Accept);
    }
    // RunOperation takes a position in the list, not an operation number, so the number is looked
    // up first. For a game invitation kDeclineGameInvite is found at position 1. An operation that
    // is not offered fails the test and runs nothing.
    void Run(std::uint32_t operation) {
        // Works on a copy of the list, which stays as it was even if the operation changes the
        // screen's own.
        const Ops ops(display_->GetOperations().begin(), display_->GetOperations().end());
        for (std::size_t i = 0; i < ops.size(); ++i)
            if (ops[i] == operation) return display_->RunOperation(static_cast<std::int32_t>(i));
        ADD_FAILURE() << "no operation " << operation;
    }
    void Type(const std::string& text) {
        // Setting the text does not submit it; selecting the entry does.
        display_->GetTextEntry()->SetText(Wide(text.c_str()), 0);
        Select(display_, display_->GetTextEntry());
    }
    void Verified(bool overall, bool first) {
        // The answer carries two flags in a fixed order: first whether the verification as a whole
        // worked, then whether the first string passed.
        Deliver(kMsgID_VerifyStringsComplete, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayload(overall);
            msg.AddPayload(first);
        });
        // The waiting box keeps its least time even after the answer is in, so the result shows
        // only when that time has passed.
        Wait(screens::kSearchDialogMinMs);
    }
    ScriptedVoice voice_;

private:
    IVoiceManager* previousVoice_ = nullptr;
};

TEST_F(LiveMessageDisplayTest, TheOperationsFollowTheKind) {
    struct Case {
        std::uint8_t kind;
        Ops ops;
    };
    // Kind 99 has no list of its own and gets the same four operations as a Live message. The
    // team's message of the day is the one kind here without a reply.
    const Case cases[] = {
        {KQXboxMessage::kGameInvite, {M::kAcceptGameInvite, M::kDeclineGameInvite, M::kSendFeedback, M::kReply, M::kDeleteMessage}},
        {KQXboxMessage::kFriendRequest,
         {M::kAcceptFriendRequest, M::kDeclineFriendRequest, M::kNeverFriendRequest, M::kSendFeedback, M::kReply, M::kDeleteMessage}},
        {KQXboxMessage::kTeamRecruit,
         {M::kAcceptTeamRecruit, M::kDeclineTeamRecruit, M::kNeverTeamRecruit, M::kShowTeam, M::kSendFeedback, M::kReply,
          M::kDeleteMessage}},
        {KQXboxMessage::kCompetitionInfo,
         {M::kShowCompetition, M::kDeleteMessageFlagged, M::kSendFeedback, M::kReply, M::kDeleteMessage}},
        {KQXboxMessage::kTeamMessageOfTheDay, {M::kDeleteMessageFlagged, M::kSendFeedback, M::kDeleteMessage}},
        {KQXboxMessage::kLiveMessage, {M::kDeleteMessageFlagged, M::kSendFeedback, M::kReply, M::kDeleteMessage}},
        {99, {M::kDeleteMessageFlagged, M::kSendFeedback, M::kReply, M::kDeleteMessage}},
    };
    for (const Case& c : cases) {
        // OperationsFor fills an array without a screen, so the table can be checked directly. The
        // friend request opened afterwards shows that the screen uses the same list, with its six
        // entries.
        KQArray16<std::uint32_t> ops;
        M::OperationsFor(c.kind, ops);
        EXPECT_EQ(Ops(ops.begin(), ops.end()), c.ops) << int(c.kind);
    }
    Mail({KQXboxMessage::kFriendRequest});
    OpenMessage();
    EXPECT_EQ(display_->GetView(), M::kOperationsView);
    EXPECT_EQ(display_->GetOperations().Size(), 6);
}

TEST_F(LiveMessageDisplayTest, AMessageWithoutTextOrVoiceIsMarkedReadAtOnce) {
    Mail({KQXboxMessage::kFriendRequest});
    Context(1);
    OpenFrom("LIVE_INBOX", "LIVE_MESSAGE");
    // No details call comes before "read 1", so there is nothing to wait for and no searching box.
    EXPECT_EQ(online_.messages.calls, (std::vector<std::string>{"read 1"}));
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    EXPECT_EQ(Narrow(display_->GetBody()->GetText()), LiveStrings::Of(M::kFriendRequestText));
    EXPECT_EQ(display_->GetReturnScreen(), KQString("LIVE_INBOX"));
}

TEST_F(LiveMessageDisplayTest, DetailsErrorsShowTheirBoxesAndAFailedFirstShowingStillReturns) {
    struct Case {
        std::int32_t result;
        bool box;
    };
    // -2 and -5 bring up a box, while -4 fails silently. The text flag on the message matters: it
    // makes the screen ask for the details that then fail.
    for (const Case c : {Case{-2, true}, Case{-4, false}, Case{-5, true}}) {
        online_.messages.mailbox.Clear();
        online_.messages.mailbox.Add(Message(KQXboxMessage::kLiveMessage, 1, KQXboxMessage::kFlag_HasText));
        online_.messages.detailsResult = c.result;
        Context(1);
        OpenFrom("LIVE_INBOX", "LIVE_MESSAGE");
        EXPECT_EQ(Visible("DIALOG_INFO"), c.box) << c.result;
        if (c.result == -2) {
            EXPECT_EQ(Line1(info_), LiveStrings::Of(M::kUnknownMessageText));
        }
        EXPECT_FALSE(Visible("DIALOG_SEARCH"));
        // Back goes to whichever of the two is on top. The cast gives both branches of the
        // conditional one pointer type.
        Press(c.box ? static_cast<KQContainer*>(info_) : display_, kMsgID_Back);
        EXPECT_FALSE(Visible("DIALOG_INFO"));
        // One Back is enough in each case: closing the box also leaves the message screen, and
        // without a box Back leaves it directly.
        EXPECT_TRUE(Visible("LIVE_INBOX")) << c.result;
    }
    // A context whose message is gone: the box, then back to the inbox all the same.
    Context(42);
    Deliver(kMsgID_OpenScreen, kLocal, [&](KQGameMessage& msg) {
        msg.AddPayload("");
        msg.AddPayload("LIVE_MESSAGE");
        msg.AddPayload(false);
    });
    ASSERT_TRUE(Visible("DIALOG_INFO"));
    Button(info_, "OK", display_);
    EXPECT_TRUE(Visible("LIVE_INBOX"));
}

TEST_F(LiveMessageDisplayTest, AnAnsweredInvitationWaitsThreeSecondsThenReturnsToTheInbox) {
    Mail({KQXboxMessage::kGameInvite});
    OpenMessage();
    Run(M::kDeclineGameInvite);
    EXPECT_EQ(online_.messages.calls.back(), "invite 1 0");
    EXPECT_TRUE(Visible("DIALOG_SEARCH"));
    // The answer arrives at once, so the remaining wait comes from the box's least time alone:
    // still there at 2999 ms, gone at 3000.
    Post(kMsgID_AnswerGameInviteComplete, 0);
    Wait(2999);
    EXPECT_TRUE(Visible("LIVE_MESSAGE")) << "the box stays its three seconds";
    Wait(1);
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    EXPECT_TRUE(Visible("LIVE_INBOX"));
    // Refused at once: straight back.
    online_.messages.inviteResult = -5;
    // The invitation call now returns -5 itself. No completion will follow, so waiting for one
    // would leave the box up for good.
    OpenMessage();
    Run(M::kAcceptGameInvite);
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    EXPECT_TRUE(Visible("LIVE_INBOX"));
}

TEST_F(LiveMessageDisplayTest, AGeneralIsRefusedAndAMemberLeavesTheTeamBeforeTheYes) {
    Mail({KQXboxMessage::kTeamRecruit});
    online_.teams.general = true;
    OpenMessage();
    Run(M::kAcceptTeamRecruit);
    ASSERT_TRUE(Visible("DIALOG_INFO"));
    // Only the first six characters are compared, so the wording after the code may change.
    EXPECT_EQ(Line1(info_).substr(0, 6), "E00512");
    // The log still holds just the "read 1" from the opening: a general is turned away before
    // anything is asked of the online side.
    EXPECT_EQ(online_.messages.calls, (std::vector<std::string>{"read 1"}));
    Button(info_, "OK", display_);
    // The refusal leaves the screen on its operations, which is why the next Run needs no new
    // opening.
    EXPECT_EQ(display_->GetView(), M::kOperationsView);

    online_.teams.general = false;
    online_.teams.member = true;
    Run(M::kAcceptTeamRecruit);
    ASSERT_TRUE(Visible("DIALOG_1_2_2TEXT"));
    Button(confirm_, "DLG_BTN_RIGHT", display_);
    // Confirming sends only the leave request. The yes to the new team has to wait until the old
    // one has been left.
    EXPECT_EQ(online_.messages.calls.back(), "leave team");
    // A result of 0 lets the second request go out once the box's least time is over. That request
    // starts a wait of its own, so it needs its own completion and its own three seconds.
    Post(kMsgID_TeamMemberRemoveComplete, 0);
    Wait(screens::kSearchDialogMinMs);
    EXPECT_EQ(online_.messages.calls.back(), "recruit answer 2882338817 1");
    EXPECT_TRUE(Visible("DIALOG_SEARCH"));
    Post(kMsgID_AnswerTeamRecruitComplete, 0);
    Wait(screens::kSearchDialogMinMs);
    EXPECT_TRUE(Visible("LIVE_INBOX"));

    // A failed answer keeps the screen with its box.
    OpenMessage();
    // Without a team to leave, the accept skips the confirmation and sends the answer directly.
    online_.teams.member = false;
    Run(M::kAcceptTeamRecruit);
    Post(kMsgID_AnswerTeamRecruitComplete, -1);
    Wait(screens::kSearchDialogMinMs);
    EXPECT_EQ(Line1(info_), LiveStrings::Of(M::kRecruitAnswerFailedText));
}

TEST_F(LiveMessageDisplayTest, AReplyToATeamMemberIsVerifiedCutAndSent) {
    // The message is built by hand because the sender has to be both a team member and a friend,
    // which a list of kinds cannot express.
    KQXboxMessage from = Message(KQXboxMessage::kLiveMessage, 1);
    from.SetFromTeamMember(true);
    from.SetFromFriend(true);
    online_.messages.mailbox.Add(from);
    OpenMessage();
    Run(M::kReply);
    EXPECT_EQ(display_->GetState(), M::kComposeState);
    EXPECT_EQ(display_->GetRecipient().qwUserID, 4097u);
    // Both relations hold, but only the team icon shows: team membership comes before friendship.
    EXPECT_TRUE(display_->GetHeader().GetOn(LiveMessageHeader::kFromTeam)->IsVisible());
    EXPECT_FALSE(display_->GetHeader().GetOn(LiveMessageHeader::kFromFriend)->IsVisible());

    Press(display_, kMsgID_XBtnNew);
    ASSERT_EQ(display_->GetView(), M::kTextEntryView);
    // An empty text is refused on the spot; the box appears without a verification having been
    // answered.
    Type("");
    EXPECT_EQ(Line1(info_), LiveStrings::Of(M::kEmptyTextText));
    Button(info_, "OK", display_);
    struct Case {
        bool overall, first;
        std::uint32_t box;
    };
    // {true, false} means the check worked and refused the text, {false, false} that the check
    // itself failed. The overall flag has to be looked at first, or a failed check would be
    // reported as a refused text.
    for (const Case c : {Case{true, false, M::kVerifyRefusedText}, Case{false, false, M::kVerifyFailedText}}) {
        Type("bad words");
        Verified(c.overall, c.first);
        EXPECT_EQ(Line1(info_), LiveStrings::Of(c.box));
        Button(info_, "OK", display_);
        EXPECT_EQ(display_->GetView(), M::kTextEntryView) << "the typed text stays";
    }
    // Eight characters over the limit of 132. The cut comes before the verification, so the text
    // that is checked and the text that is sent are the same.
    const std::string longText(140, 'w');
    Type(longText);
    EXPECT_EQ(online_.messages.calls.back(), "verify \"" + std::string(132, 'w') + "\"");
    Verified(true, true);
    EXPECT_EQ(display_->GetState(), M::kComposeState);
    Press(display_, kMsgID_Accept);
    EXPECT_EQ(online_.messages.calls.back(), "send 252 to 4097 \"" + std::string(132, 'w') + "\"");
    // A reply that went out returns to the message it answers and not to the inbox, so the player
    // can still run its other operations.
    Post(kMsgID_MessageSendComplete, 0);
    Wait(screens::kSearchDialogMinMs);
    EXPECT_EQ(display_->GetState(), M::kReadState);
    EXPECT_EQ(display_->GetView(), M::kOperationsView) << "back to the message answered";
}

TEST_F(LiveMessageDisplayTest, AFailedSendShowsItsBoxAndLeavesTheComposeState) {
    Mail({KQXboxMessage::kLiveMessage});
    OpenMessage();
    Run(M::kReply);
    // Accept sends the reply although nothing was typed; only the text entry insists on a text.
    Press(display_, kMsgID_Accept);
    Post(kMsgID_MessageSendComplete, -1);
    Wait(screens::kSearchDialogMinMs);
    EXPECT_EQ(Line1(info_), LiveStrings::Of(M::kSendFailedText));
    // The outgoing message is gone even though the send failed, so there is nothing left to edit
    // or send again, and the screen has to leave the compose state.
    EXPECT_EQ(display_->GetOutgoing(), nullptr) << "handed over";
    Button(info_, "OK", display_);
    EXPECT_NE(display_->GetState(), M::kComposeState);
}

TEST_F(LiveMessageDisplayTest, ComposingFromTheTeamListReturnsThereAndIgnoresAComposeWhileShown) {
    // Builds the request as another screen would send it: kind, 64-bit id, name and a second
    // 64-bit number. `from` is the sending system, and only a request from kLocal is taken.
    auto compose = [&](std::int32_t kind, KQSystemIDValue from = kLocal) {
        Deliver(kMsgID_ComposeLiveMessage, from, [&](KQGameMessage& msg) {
            msg.SetSenderPlayerNdx(0);
            msg.AddPayload(kind);
            msg.AddPayloadInt64(77);
            msg.AddPayload(u"Kessa3");
            msg.AddPayloadInt64(0x5151);
        });
    };
    compose(2, 1);
    EXPECT_EQ(display_->GetOutgoing(), nullptr) << "a copy from the wire";
    // The request comes before the opening, so the screen starts by composing and not by reading a
    // message. Kind 4 becomes a team recruit message.
    compose(4);
    ASSERT_NE(display_->GetOutgoing(), nullptr);
    EXPECT_EQ(display_->GetOutgoing()->GetType(), KQXboxMessage::kTeamRecruit);
    OpenFrom("TEAM_LIST", "LIVE_MESSAGE");
    EXPECT_EQ(display_->GetReturnScreen(), KQString("TEAM_LIST"));
    EXPECT_TRUE(display_->GetHeader().GetTeamRecruitSent()->IsVisible());
    // Kind 2 would replace the recruit message. The assertion fires, and the message being written
    // stays as it was.
    compose(2);
    EXPECT_TRUE(Asserted("!IsVisible()"));
    EXPECT_EQ(display_->GetOutgoing()->GetType(), KQXboxMessage::kTeamRecruit);
    Press(display_, kMsgID_Accept);
    // 77 is the id passed in the compose request, so it names the player to recruit.
    EXPECT_EQ(online_.messages.calls.back(), "recruit 77");
    Post(kMsgID_TeamMemberRecruitComplete, 0);
    Wait(screens::kSearchDialogMinMs);
    // There is no received message to go back to here, so a finished send returns to the screen
    // that opened this one.
    EXPECT_TRUE(Visible("TEAM_LIST"));
}

TEST_F(LiveMessageDisplayTest, BackWhileRecordingFreesTheBufferOnceAtTheStopNotification) {
    Mail({KQXboxMessage::kLiveMessage});
    OpenMessage();
    Run(M::kReply);
    // The first press opens the voice view and creates the buffer; the second, on that view,
    // starts the recording.
    Press(display_, kMsgID_Delete);
    ASSERT_EQ(display_->GetView(), M::kVoiceView);
    EXPECT_EQ(voice_.created, 1);
    Press(display_, kMsgID_Delete);
    EXPECT_EQ(display_->GetRecorderState(), M::kRecording);
    // Back cannot free the buffer yet, since the recorder may use it until it reports the stop.
    // The abandoned state records that the release is still owed.
    Press(display_, kMsgID_Back);
    EXPECT_EQ(display_->GetRecorderState(), M::kRecordingAbandoned);
    EXPECT_EQ(voice_.released, 0) << "not before the stop notification";
    // The notification reports a length of 1200, yet no clip is kept: the abandoned state
    // outweighs a recording that worked.
    Deliver(kMsgID_VoiceMailRecorded, kLocal, [&](KQGameMessage& msg) { msg.AddPayloadULong(1200); });
    EXPECT_EQ(display_->GetRecorderState(), M::kRecorderIdle);
    EXPECT_EQ(voice_.released, 1);
    EXPECT_EQ(display_->GetClipState(), M::kNoClip) << "the recording is dropped";
    // A second notification finds the recorder idle and must not release the buffer again.
    Deliver(kMsgID_VoiceMailRecorded, kLocal, [&](KQGameMessage& msg) { msg.AddPayloadULong(1200); });
    EXPECT_EQ(voice_.released, 1);
}

TEST_F(LiveMessageDisplayTest, AKeptRecordingIsAttachedAndTheLegendSaysSo) {
    Mail({KQXboxMessage::kLiveMessage});
    OpenMessage();
    Run(M::kReply);
    Press(display_, kMsgID_Delete);
    Press(display_, kMsgID_Delete);
    Press(display_, kMsgID_Delete);  // stop
    // The scripted recorder records nothing itself, so the clip's length and the `recorded` flag
    // are set by hand, before the notification that makes the screen look at them.
    voice_.buffer.SetDuration(1500);
    voice_.recorded = true;
    Deliver(kMsgID_VoiceMailRecorded, kLocal, [&](KQGameMessage& msg) { msg.AddPayloadULong(1500); });
    EXPECT_EQ(display_->GetRecorderState(), M::kRecorderStopped);
    // Accept on the stopped recorder keeps the clip and returns to composing; it does not send
    // yet. The second Accept, below, does.
    Press(display_, kMsgID_Accept);
    EXPECT_EQ(display_->GetState(), M::kComposeState);
    EXPECT_EQ(display_->GetClipState(), M::kClipKept);
    ASSERT_NE(display_->GetOutgoing()->GetVoiceClip(), nullptr);
    // The recording buffer is released although the clip is attached, which works because
    // accepting made a copy.
    EXPECT_EQ(voice_.released, 1);
    EXPECT_TRUE(root_->IsLegendY());
    EXPECT_TRUE(display_->GetHeader().GetOn(LiveMessageHeader::kVoice)->IsVisible());
    Press(display_, kMsgID_Accept);
    // The text is empty, so a voice clip alone is enough for a message.
    EXPECT_EQ(online_.messages.calls.back(), "send 252 to 4097 \"\" voice");
}

}  // namespace
}  // namespace live_messages_test
