// The Live inbox: the searching box's least time, the four-row window over the mailbox, the
// delete and decline answers, the new-mail reload and the roads out.
#include <gtest/gtest.h>

#include <fstream>

#include "screens/LiveMessageScreensFixture.h"
#include "screens/VokScreenFactory.h"
#include "support/TestEnvironment.h"
#include "ui/component/KQRootContainer.h"

namespace live_messages_test {
namespace {

using Rows4 = std::vector<std::int32_t>;
// A kind the player may delete without answering it.
constexpr std::uint8_t kDeletable = KQXboxMessage::kCompetitionReminder;

// Adds nothing to the shared fixture but a suite name. The tests compare two sides: what the inbox
// shows, through Rows() and the selected row, and what it asked of the online side, through the
// `calls` log and the `loads` counter.
class LiveInboxTest : public LiveMessageScreensTest {};

TEST_F(LiveInboxTest, TheSearchingBoxStaysThreeSecondsAndUntilTheMailboxIsReady) {
    Mail({KQXboxMessage::kLiveMessage, KQXboxMessage::kFriendRequest, KQXboxMessage::kGameInvite});
    OpenFrom("LIVE_FEATURES", "LIVE_INBOX");
    EXPECT_EQ(online_.messages.calls, (std::vector<std::string>{"open 0"}));
    EXPECT_TRUE(Visible("DIALOG_SEARCH"));
    // Five seconds is past the least time, so from here on only the missing ready message holds
    // the box open.
    Wait(5000);
    EXPECT_TRUE(Visible("DIALOG_SEARCH")) << "the mailbox is not ready";
    EXPECT_EQ(online_.messages.loads, 0);
    // The least time has already run out, so a single millisecond after the ready message is
    // enough to close the box and fill the rows.
    Deliver(kMsgID_LiveMailboxReady, kLocal);
    Wait(1);
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    // Rows() gives the mailbox index shown in each of the four rows, with -1 for a row that has no
    // message.
    EXPECT_EQ(Rows(), (Rows4{0, 1, 2, -1}));
    EXPECT_EQ(inbox_->GetSelectedRow(), 0);
    EXPECT_TRUE(inbox_->GetUnreadIcon(0)->IsVisible());
    EXPECT_FALSE(inbox_->GetUnreadIcon(3)->IsVisible());

    // Ready early: the box still stays its three seconds.
    Press(inbox_, kMsgID_Back);
    online_.messages.mailbox.Clear();
    Mail({KQXboxMessage::kLiveMessage});
    OpenFrom("LIVE_FEATURES", "LIVE_INBOX");
    Deliver(kMsgID_LiveMailboxReady, kLocal);
    // The ready message came at once, so the least time is what counts now: still waiting at 2999
    // ms, finished at 3000.
    Wait(2999);
    EXPECT_TRUE(inbox_->IsWaiting());
    Wait(1);
    EXPECT_FALSE(inbox_->IsWaiting());
}

TEST_F(LiveInboxTest, FiveMessagesWalkTheWindowOneRowAtATime) {
    // Five messages over four rows leave two window positions, starting at message 0 or at message
    // 1.
    Mail({7, 7, 7, 7, 7});
    OpenInbox();
    EXPECT_EQ(Rows(), (Rows4{0, 1, 2, 3}));
    EXPECT_TRUE(inbox_->HasNext());
    EXPECT_FALSE(inbox_->HasPrevious());
    // Direction 2 moves up and 3 moves down. At the very top, up neither wraps to the end nor
    // moves the window.
    Navigate(inbox_, 2);
    EXPECT_EQ(inbox_->GetSelectedRow(), 0) << "up on the first row of the first page";
    EXPECT_EQ(Rows(), (Rows4{0, 1, 2, 3}));
    // Three steps down stay inside the window, from row 0 to row 3. Only the fourth step moves the
    // window, by one message, while the selection stays on row 3: window start 1 plus row 3 is
    // message 4.
    for (int i = 0; i < 3; ++i) Navigate(inbox_, 3);
    EXPECT_EQ(inbox_->GetSelectedRow(), 3);
    Navigate(inbox_, 3);
    EXPECT_EQ(Rows(), (Rows4{1, 2, 3, 4}));
    EXPECT_EQ(inbox_->GetSelectedRow(), 3);
    EXPECT_EQ(inbox_->GetSelectedMessage(), 4);
    EXPECT_TRUE(inbox_->HasPrevious());
    EXPECT_FALSE(inbox_->HasNext());
    // Another step down at the last message changes neither the window nor the selection.
    Navigate(inbox_, 3);
    EXPECT_EQ(Rows(), (Rows4{1, 2, 3, 4}));
    EXPECT_EQ(inbox_->GetSelectedMessage(), 4);
    // Three of the four steps climb from row 3 to row 0, which shows message 1; the fourth pulls
    // the window back so that row 0 shows message 0.
    for (int i = 0; i < 4; ++i) Navigate(inbox_, 2);
    EXPECT_EQ(Rows(), (Rows4{0, 1, 2, 3}));
    EXPECT_EQ(inbox_->GetSelectedMessage(), 0);
    // The highlighted row only.
    EXPECT_EQ(inbox_->GetRowBox(0)->GetColorID(), screens::kRowColorHighlight);
    // Row 1 shows the colour of odd rows again, although the selection passed over it on the way
    // down and up.
    EXPECT_EQ(inbox_->GetRowBox(1)->GetColorID(), screens::kRowColorOdd);
}

TEST_F(LiveInboxTest, AnEmptyOrFailedMailboxSaysSoAndReturnsToTheFeatures) {
    for (bool fails : {false, true}) {
        // The first pass has an empty mailbox that lists without error, the second has a message
        // but a listing that fails. Both have to end in the same box.
        online_.messages.mailbox.Clear();
        if (fails) Mail({7});
        online_.messages.listResult = !fails;
        OpenInbox();
        ASSERT_TRUE(Visible("DIALOG_INFO")) << fails;
        EXPECT_EQ(Line1(info_), LiveStrings::Of(MPLiveInBox::kEmptyText));
        // With nothing to select the row is -1, so code that uses the selected row as an index has
        // to check it first.
        EXPECT_EQ(inbox_->GetSelectedRow(), -1);
        Button(info_, "OK", inbox_);
        EXPECT_TRUE(Visible("LIVE_FEATURES")) << fails;
        EXPECT_EQ(online_.messages.calls.back(), "close");
    }
}

TEST_F(LiveInboxTest, DeletingTheOnlyMessageShowsTheEmptyBox) {
    Mail({kDeletable});
    OpenInbox();
    Press(inbox_, kMsgID_Delete);
    ASSERT_TRUE(Visible("DIALOG_YESNO"));
    Button(yesNo_, "YES", inbox_);
    EXPECT_EQ(online_.messages.calls.back(), "delete 1 0");
    // One message less one leaves an empty order, which leads to the same box as opening an empty
    // mailbox.
    EXPECT_EQ(inbox_->GetOrderSize(), 0u);
    EXPECT_TRUE(Visible("DIALOG_INFO"));
    EXPECT_EQ(Line1(info_), LiveStrings::Of(MPLiveInBox::kEmptyText));
}

TEST_F(LiveInboxTest, TheKindsThatMustBeAnsweredAreDeclinedAndAFailedAnswerKeepsAllButTheInvitation) {
    struct Case {
        std::uint8_t kind;
        const char* call;
    };
    // The last number in each call is the answer, 0 for no. The number before it differs by kind:
    // the sender's 4097 for a friend request, message id 1 for a game invitation, and the team's
    // number for a recruit message.
    const Case cases[] = {{KQXboxMessage::kFriendRequest, "friend 4097 0"},
                          {KQXboxMessage::kGameInvite, "invite 1 0"},
                          {KQXboxMessage::kTeamRecruit, "recruit answer 2882338817 0"}};
    for (bool fails : {false, true}) {
        for (const Case& c : cases) {
            online_.messages.mailbox.Clear();
            online_.messages.calls.clear();
            // The second message keeps the list from running empty, so the empty-mailbox box does
            // not appear after a removal.
            Mail({c.kind, 7});
            // Friend and team answers are scripted as a plain success or failure, while the
            // invitation returns a result code: 0 for success, -5 here for failure.
            online_.friendAnswers = online_.teams.answers = !fails;
            online_.messages.inviteResult = fails ? -5 : 0;
            OpenInbox();
            Press(inbox_, kMsgID_Delete);
            ASSERT_TRUE(Visible("DIALOG_1_2_2TEXT"));
            EXPECT_EQ(Line1(confirm_), LiveStrings::Of(MPLiveInBox::kDeclineText, "Kessa2"));
            Button(confirm_, "DLG_BTN_RIGHT", inbox_);
            EXPECT_EQ(online_.messages.calls.back(), c.call);
            // An invitation leaves the list even when its answer fails. A friend request or
            // recruit message whose answer fails stays, so the order keeps both entries.
            const bool removed = !fails || c.kind == KQXboxMessage::kGameInvite;
            EXPECT_EQ(inbox_->GetOrderSize(), removed ? 1u : 2u) << int(c.kind) << fails;
            // The rows hold mailbox indices, and a removal does not renumber them: with entry 0
            // gone, the first row shows 1.
            EXPECT_EQ(Rows(), removed ? (Rows4{1, -1, -1, -1}) : (Rows4{0, 1, -1, -1}));
            // The inbox is closed here because the next pass replaces the mailbox and opens it
            // afresh.
            Press(inbox_, kMsgID_Back);
        }
    }
}

TEST_F(LiveInboxTest, YOffersOnlyWhatTheSelectedMessagesKindAllows) {
    // A Live message can be neither deleted nor declined; the others can be one or the other.
    Mail({KQXboxMessage::kLiveMessage, kDeletable, KQXboxMessage::kFriendRequest, KQXboxMessage::kLiveMessage});
    OpenInbox();
    EXPECT_FALSE(root_->IsLegendY()) << "a Live message";
    EXPECT_TRUE(root_->IsLegendA());
    // The key is pressed although the legend does not offer it: the inbox itself has to ignore it,
    // not just hide the hint.
    Press(inbox_, kMsgID_Delete);
    EXPECT_FALSE(Visible("DIALOG_YESNO"));
    EXPECT_FALSE(Visible("DIALOG_1_2_2TEXT"));
    EXPECT_EQ(online_.messages.calls, (std::vector<std::string>{"open 0"})) << "nothing asked of the manager";
    Navigate(inbox_, 3);
    EXPECT_TRUE(root_->IsLegendY()) << "a deletable kind";
    Press(inbox_, kMsgID_Delete);
    EXPECT_TRUE(Visible("DIALOG_YESNO"));
    // Each box is answered with no, so all four messages stay and the next step down lands on the
    // next kind.
    Button(yesNo_, "NO", inbox_);
    Navigate(inbox_, 3);
    EXPECT_TRUE(root_->IsLegendY()) << "a friend request, declined";
    Press(inbox_, kMsgID_Delete);
    EXPECT_TRUE(Visible("DIALOG_1_2_2TEXT"));
    Button(confirm_, "DLG_BTN_LEFT", inbox_);
    Navigate(inbox_, 3);
    EXPECT_FALSE(root_->IsLegendY()) << "the second Live message";
    EXPECT_EQ(inbox_->GetOrderSize(), 4u) << "every answer was no";
}

TEST_F(LiveInboxTest, RemovingTheLastMessageOfTheWindowMovesItUpToTheLastFour) {
    Mail({kDeletable, kDeletable, kDeletable, kDeletable, kDeletable, kDeletable});
    OpenInbox();
    // Three steps reach row 3 and two more move the window from start 0 to start 2, which puts the
    // selection on message 5.
    for (int i = 0; i < 5; ++i) Navigate(inbox_, 3);
    ASSERT_EQ(Rows(), (Rows4{2, 3, 4, 5}));
    // Deleting from row 0 down to the last entry leaves it alone in the window.
    for (int i = 0; i < 3; ++i) Navigate(inbox_, 2);
    // Row 0 holds entry 2 at first. Each removal brings the next entry up under the selection, so
    // the same key removes 2, 3 and 4 in turn and leaves 5.
    for (int i = 0; i < 3; ++i) {
        Press(inbox_, kMsgID_Delete);
        Button(yesNo_, "YES", inbox_);
    }
    ASSERT_EQ(Rows(), (Rows4{5, -1, -1, -1}));
    // Removing entry 5 leaves only 0 and 1, both before the window's start at 2. The window has to
    // move back to start 0, or it would show four empty rows while messages remain.
    Press(inbox_, kMsgID_Delete);
    Button(yesNo_, "YES", inbox_);
    EXPECT_EQ(Rows(), (Rows4{0, 1, -1, -1})) << "the earlier entries come back into the window";
    // The selection lands on the last entry that is left: message 1, in row 1.
    EXPECT_EQ(inbox_->GetSelectedRow(), 1);
    EXPECT_EQ(inbox_->GetSelectedMessage(), 1);
    EXPECT_FALSE(inbox_->HasPrevious());
}

TEST_F(LiveInboxTest, NewMailReloadsAndSelectsTheFirstRow) {
    Mail({7, 7, 7});
    OpenInbox();
    Navigate(inbox_, 3);
    ASSERT_EQ(inbox_->GetSelectedRow(), 1);
    // The fourth message goes into the mailbox before the notice, because the reload that the
    // notice starts has to find it there.
    Mail({KQXboxMessage::kFriendRequest});
    Deliver(kMsgID_LiveMailboxUpdated, kLocal);
    EXPECT_EQ(Rows(), (Rows4{0, 1, 2, 3}));
    EXPECT_EQ(inbox_->GetSelectedRow(), 0);
    // One load came from the opening and one from the notice.
    EXPECT_EQ(online_.messages.loads, 2);
    // From another console it is nobody's mail.
    Deliver(kMsgID_LiveMailboxUpdated, 1);
    // A notice from sender 1 causes no third load.
    EXPECT_EQ(online_.messages.loads, 2);
}

TEST_F(LiveInboxTest, OpeningSendsTheContextAndTheReturnReloadsWithoutTheSearchingBox) {
    // The counter exists before the inbox opens, so a context sent merely by opening or moving
    // would also show up in the count.
    presentation_test::MessageCounter contexts(kMsgID_SetLiveMessageContext);
    Mail({7, 7});
    OpenInbox();
    Navigate(inbox_, 3);
    Press(inbox_, kMsgID_Accept);
    EXPECT_EQ(contexts.Count(), 1);
    EXPECT_TRUE(Visible("LIVE_MESSAGE"));
    EXPECT_FALSE(Visible("LIVE_INBOX"));
    EXPECT_EQ(display_->GetState(), MPLiveMessageDisplay::kReadState) << "the context named message 2";
    Press(display_, kMsgID_Back);
    EXPECT_TRUE(Visible("LIVE_INBOX"));
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    // The selection was on row 1 when the message was opened. The return loads the list again and
    // starts at row 0, so the earlier place is not kept.
    EXPECT_EQ(inbox_->GetSelectedRow(), 0);
    EXPECT_EQ(online_.messages.loads, 2);
    // The feedback screen needs a context of its own, since the first went with the opening of the
    // message; hence the count of 2.
    Press(inbox_, kMsgID_XBtnNew);
    EXPECT_EQ(contexts.Count(), 2);
    EXPECT_TRUE(Visible("LIVE_FEEDBACK"));
}

TEST_F(LiveInboxTest, AnAcceptedInvitationGoesStraightToTheMainMenuAndBackClosesTheMailbox) {
    Mail({7});
    online_.autoJoin = true;
    OpenFrom("LIVE_FEATURES", "LIVE_INBOX");
    EXPECT_TRUE(Visible("MAIN"));
    // The log holds a "close" but no "open 0": the join is noticed before the mailbox is opened,
    // and the way out closes it all the same.
    EXPECT_EQ(online_.messages.calls, (std::vector<std::string>{"close"}));
    online_.autoJoin = false;
    // The log is emptied so that the comparison below covers only the ordinary opening and Back.
    online_.messages.calls.clear();
    OpenFrom("LIVE_FEATURES", "LIVE_INBOX");
    Press(inbox_, kMsgID_Back) ;
    EXPECT_TRUE(Visible("LIVE_FEATURES"));
    EXPECT_EQ(online_.messages.calls, (std::vector<std::string>{"open 0", "close"}));
}

// The game's layout gives the three screens every component they bind.
TEST(LiveMessagesLayout, TheScreensFindTheirComponents) {
    const std::string source = tavrin::test::SourceDir();
    // Without the source directory there is no layout to read, so the test is skipped and does not
    // count as failed.
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::ifstream in(source + "/data/ui/game_x.res", std::ios::binary);
    ASSERT_TRUE(in);
    // Install comes before the load and Uninstall after the inner block, so the root container and
    // its screens are gone before the factory is removed.
    VokScreenFactory::Install();
    {
        KQRootContainer root;
        ASSERT_TRUE(root.LoadResource(in, false, "game_x.res"));
        root.UpdatePosition();
        // The getters are checked after Finish, the step in which a header looks up its parts by
        // name.
        root.Finish();
        auto* inbox = dynamic_cast<MPLiveInBox*>(root.FindChild("LIVE_INBOX"));
        ASSERT_NE(inbox, nullptr);
        for (int row = 0; row < MPLiveInBox::kRows; ++row) {
            EXPECT_NE(inbox->GetRowBox(row), nullptr) << row;
            EXPECT_NE(inbox->GetUnreadIcon(row), nullptr) << row;
            const LiveMessageHeader& header = inbox->GetHeader(row);
            EXPECT_NE(header.GetNameField(), nullptr) << row;
            EXPECT_NE(header.GetImportantIcon(), nullptr) << row;
            // Both looks of each pair have to be in the layout, because the highlight hides one
            // and shows the other.
            for (std::uint32_t pair = 0; pair < LiveMessageHeader::kPairs; ++pair)
                EXPECT_TRUE(header.GetOn(LiveMessageHeader::Pair(pair)) && header.GetOff(LiveMessageHeader::Pair(pair)));
        }
        auto* display = dynamic_cast<MPLiveMessageDisplay*>(root.FindChild("LIVE_MESSAGE"));
        ASSERT_NE(display, nullptr);
        EXPECT_NE(display->GetBody(), nullptr);
        EXPECT_NE(display->GetHeader().GetSentField(), nullptr);
        ASSERT_NE(display->GetTextEntry(), nullptr);
        // This is the limit at which a long reply is cut: the message screen's test types 140
        // characters and expects 132 to be verified and sent.
        EXPECT_EQ(display->GetTextEntry()->GetMaxLength(), 132);
        for (const char* view : {"MSG_VIEW", "TEXT_ENTRY_VIEW", "VOICE_BOX", "OPERATIONS"})
            EXPECT_NE(display->FindChild(view), nullptr) << view;
        auto* feedback = dynamic_cast<LiveFeedback*>(root.FindChild("LIVE_FEEDBACK"));
        ASSERT_NE(feedback, nullptr);
        // Finding the name is not enough. The list also has to be a BarrelList, or the cast gives
        // null.
        EXPECT_NE(dynamic_cast<BarrelList*>(feedback->FindChild("LIST")), nullptr);
    }
    VokScreenFactory::Uninstall();
}

}  // namespace
}  // namespace live_messages_test
