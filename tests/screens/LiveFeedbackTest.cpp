// The feedback screen: the options by message kind, the complaint sent about the team or the
// sender, and the context that one showing uses up.
#include <gtest/gtest.h>

#include "screens/LiveMessageScreensFixture.h"

namespace live_messages_test {
namespace {

// The complaints sent: "<controller> <xuid> <option> <name>".
class Complaints {
public:
    // Registration lives in the constructor, so a test has to create this object before the YES
    // that sends the complaint; a complaint sent earlier would not reach `lines`.
    Complaints() {
        KQGameMessageHandler<Complaints>::Register(this, kMsgID_SendPlayerFeedback, &Complaints::On,
                                                   KQSenderRights::Anyone());
    }
    // The manager may already be gone at this point, hence the check. Without the unregistering, a
    // living manager would keep a pointer to a local object that no longer exists.
    ~Complaints() {
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get()) mgr->UnregisterProcessor(kMsgID_SendPlayerFeedback, this);
    }
    // Reads the payload by position: 0 is the 64-bit id complained about, 1 the option, 2 the
    // name. Sender 0 choosing option 4 about 4097 gives "0 4097 4 Kessa2".
    void On(KQGameMessage* msg) {
        lines.push_back(std::to_string(msg->GetSenderPlayerNdx()) + " " + std::to_string(msg->GetPayloadInt64(0)) + " " +
                        std::to_string(msg->GetPayloadUInt(1)) + " " + Narrow(KQUnicodeString(msg->GetPayloadUIStr(2))));
    }
    std::vector<std::string> lines;
};

class LiveFeedbackTest : public LiveMessageScreensTest {
protected:
    std::vector<std::uint32_t> Options() const {
        return std::vector<std::uint32_t>(feedback_->GetOptions().begin(), feedback_->GetOptions().end());
    }
    // `item` is a position in the list and not an option number. The two agree for a team recruit
    // message, whose options are 0 to 4, but in a Live message's list {3, 4} option 3 is item 0.
    // After SelectItem the chosen item is pressed through row 1, whatever its position.
    void Choose(std::int32_t item) {
        auto* list = dynamic_cast<BarrelList*>(feedback_->FindChild("LIST"));
        list->SelectItem(item);
        Select(feedback_, list->GetRow(1));
    }
};

TEST_F(LiveFeedbackTest, TheOptionsFollowTheMessageKind) {
    struct Case {
        std::uint8_t kind;
        std::vector<std::uint32_t> options;
    };
    // Kind 99 stands for a kind without a list of its own and has to fall back to the two sender
    // options.
    const Case cases[] = {{KQXboxMessage::kLiveMessage, {3, 4}},
                          {KQXboxMessage::kGenericReply, {3, 4}},
                          {KQXboxMessage::kTeamRecruit, {0, 1, 2, 3, 4}},
                          {KQXboxMessage::kTeamMessageOfTheDay, {0, 1, 2, 3, 4}},
                          {KQXboxMessage::kCompetitionInfo, {3, 4, 5}},
                          {99, {3, 4}}};
    for (const Case& c : cases) {
        // Emptying the mailbox first leaves one message per pass, so Context(1) can name it each
        // time.
        online_.messages.mailbox.Clear();
        Mail({c.kind});
        Context(1);
        OpenFrom("LIVE_INBOX", "LIVE_FEEDBACK");
        EXPECT_EQ(Options(), c.options) << int(c.kind);
        // The screen has to be closed before the next pass, because a context that arrives while
        // it is shown is ignored.
        Press(feedback_, kMsgID_Back);
        EXPECT_FALSE(Visible("LIVE_FEEDBACK"));
    }
}

TEST_F(LiveFeedbackTest, TeamOptionsNameTheTeamAndTheOthersTheSender) {
    Complaints sent;
    Mail({KQXboxMessage::kTeamRecruit});
    Context(1);
    OpenFrom("LIVE_INBOX", "LIVE_FEEDBACK");
    Choose(1);
    ASSERT_TRUE(Visible("DIALOG_YESNO"));
    EXPECT_EQ(Line1(yesNo_), LiveStrings::Of(LiveFeedback::kConfirmText)) << "not formatted with a name";
    Button(yesNo_, "YES", feedback_);
    // A team option carries the team's number, 2882338817, in the id field, while option 4 further
    // down carries the sender's, 4097. The name is the sender's in both.
    EXPECT_EQ(sent.lines, (std::vector<std::string>{"0 2882338817 1 Kessa2"}));
    EXPECT_TRUE(Visible("LIVE_INBOX"));

    // The YES ended the first showing and used up its context, so the second showing needs a new
    // one.
    Context(1);
    OpenFrom("LIVE_INBOX", "LIVE_FEEDBACK");
    Choose(4);
    EXPECT_EQ(Line1(yesNo_), LiveStrings::Of(LiveFeedback::kConfirmText, "Kessa2"));
    Button(yesNo_, "NO", feedback_);
    EXPECT_TRUE(Visible("LIVE_FEEDBACK")) << "NO returns to the list";
    EXPECT_EQ(sent.lines.size(), 1u);
    // NO kept the same showing alive, so the option can be chosen again without another Context
    // call.
    Choose(4);
    Button(yesNo_, "YES", feedback_);
    EXPECT_EQ(sent.lines.back(), "0 4097 4 Kessa2");
}

TEST_F(LiveFeedbackTest, OneContextServesOneShowing) {
    Mail({KQXboxMessage::kLiveMessage});
    Context(1);
    OpenFrom("LIVE_INBOX", "LIVE_FEEDBACK");
    // Context(1) reads back as 0, so 0 is a valid context and the "none" state needs its own
    // value, kInvalidContext.
    ASSERT_EQ(feedback_->GetCurrentContext(), 0);
    // The mail is swapped for a kind with five options. Had the second context been taken, the
    // list would read {0, 1, 2, 3, 4} and not {3, 4}.
    online_.messages.mailbox.Clear();
    Mail({KQXboxMessage::kTeamRecruit});
    Context(1);
    EXPECT_EQ(Options(), (std::vector<std::uint32_t>{3, 4})) << "a context while shown changes nothing";
    Press(feedback_, kMsgID_Back);
    EXPECT_EQ(feedback_->GetCurrentContext(), LiveFeedback::kInvalidContext);
    // No context is sent before this showing; the one that Back discarded must not be found again.
    OpenFrom("LIVE_INBOX", "LIVE_FEEDBACK");
    EXPECT_TRUE(Asserted("mCurrentContext != kInvalidContext"));
    EXPECT_FALSE(Visible("LIVE_FEEDBACK"));
    EXPECT_TRUE(Visible("LIVE_INBOX")) << "back to the opener";
}

TEST_F(LiveFeedbackTest, AnUnknownMessageShowsItsBoxAndAContextFromTheWireIsDropped) {
    // The mailbox is empty here, so 9 names no message.
    Context(9);
    OpenFrom("LIVE_INBOX", "LIVE_FEEDBACK");
    ASSERT_TRUE(Visible("DIALOG_INFO"));
    EXPECT_EQ(Line1(info_), LiveStrings::Of(LiveFeedback::kUnknownMessageText));
    Button(info_, "OK", feedback_);
    EXPECT_TRUE(Visible("LIVE_INBOX"));

    Mail({KQXboxMessage::kLiveMessage});
    // The message exists by now, so the context can only be dropped because its sender is 1 and
    // not kLocal.
    Deliver(kMsgID_SetLiveMessageContext, 1, [&](KQGameMessage& msg) { msg.AddPayload(1u); });
    EXPECT_EQ(feedback_->GetCurrentContext(), LiveFeedback::kInvalidContext);
}

}  // namespace
}  // namespace live_messages_test
