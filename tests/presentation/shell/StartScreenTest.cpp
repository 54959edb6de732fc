// The start screen: the label's pulse, the idle minute that starts the attract movie only
// from the top, the space question against the free blocks with its two answers, the
// silent logon and the accepted invitation, and the root's first quit press.
#include <gtest/gtest.h>

#include <fstream>

#include "presentation/shell/ScreensFixture.h"
#include "support/TestEnvironment.h"
#include "ui/IVokUIMgr.h"
#include "ui/KQStrMgr.h"

namespace presentation_test {
namespace {

// The unsigned payloads of each message of one id that reaches this console.
class ULongRecorder {
public:
    // Registers for one message id with rights for anyone, so no sender is filtered out before On
    // sees the message. The destructor gives the same id and pointer back, which matters because
    // the recorder lives on a test's stack.
    explicit ULongRecorder(std::uint16_t id) : mID(id) {
        KQGameMessageHandler<ULongRecorder>::Register(this, id, &ULongRecorder::On, KQSenderRights::Anyone());
    }
    ~ULongRecorder() {
        // The message manager may already be gone when the recorder dies, hence the null check.
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) messages->UnregisterProcessor(mID, this);
    }
    void On(KQGameMessage* msg) {
        std::vector<std::uint32_t> values;
        // A payload that is not a KQULong is kept as 0xDEAD instead of being skipped, so later
        // values hold their index and a wrong type shows up as a mismatch.
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i)
            values.push_back(msg->GetPayloadChecked(i, kClassID_KQULong) ? msg->GetPayloadULong(i) : 0xDEADu);
        mMessages.push_back(values);
    }
    std::vector<std::vector<std::uint32_t>> mMessages;

private:
    std::uint16_t mID;
};

class StartScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        const std::string source = tavrin::test::SourceDir();
        // Returning here leaves strings_ null, either because there is no source tree to read or
        // because another owner already made the string manager. Tests that compare text must
        // check strings_ first.
        if (source.empty() || KQStrMgr::Instance()) return;
        std::ifstream in(source + "/data/ui/strings_x.res", std::ios::binary);
        strings_ = KQStrMgr::Create();
        ASSERT_TRUE(strings_->ReadBinary(in, "strings_x.res"));
    }
    void TearDown() override {
        // Destroys the string manager only when SetUp made it, so an instance found already there
        // is left to its owner.
        if (strings_) KQStrMgr::Destroy();
        ScreensTest::TearDown();
    }
    void OpenStart() {
        root_->OpenScreen("STARTSCREEN", false);
        mgr_->Update();
    }
    // Hands the message straight to the start screen, past the message manager and its sender
    // checks, then runs one update so that the test sees the outcome. Release gives up the
    // reference that Create returned.
    void Send(std::uint16_t id, std::uint8_t sender = 0) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetSenderPlayerNdx(sender);
        start_->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    // Plays a button choice by naming the component in the payload. The message goes to the start
    // screen whether or not the dialog is open, but DIALOG_YESNO must exist under the root because
    // the pointer is used unchecked.
    void Answer(const char* button) {
        auto* dialog = static_cast<KQContainer*>(root_->FindChild("DIALOG_YESNO"));
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        msg->AddPayload(static_cast<KQObject*>(dialog->FindChild(button)));
        start_->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    // The quit button (START) pressed and let go.
    void Quit() {
        // One press is a true followed by a false; a test that sent only the first would leave the
        // button held.
        DeliverBool(kMsgID_UI_Quit, true);
        DeliverBool(kMsgID_UI_Quit, false);
    }
    // Real seconds in frames of 50 ms.
    void Idle(float seconds) {
        // Twenty frames of 50 ms make a second, so Idle(60.0f) runs 1200 frames. The cast drops
        // any part shorter than a frame.
        for (int i = 0; i < static_cast<int>(seconds * 20.0f); ++i) Frame(50);
    }

    KQStrMgr* strings_ = nullptr;
};

// The samples are the peak, the trough and the midpoints. 3000 giving the same 0.4 as 1000 shows
// that the pulse repeats every 2000 ticks.
TEST_F(StartScreenTest, TheLabelPulsesOverTwoSeconds) {
    const struct {
        std::uint32_t ticks;
        float alpha;
    } cases[] = {{0, 1.0f}, {500, 0.7f}, {1000, 0.4f}, {1500, 0.7f}, {2000, 1.0f}, {3000, 0.4f}};
    for (const auto& c : cases) EXPECT_NEAR(StartScreen::PulseAlpha(c.ticks), c.alpha, 1e-5f) << c.ticks;
    OpenStart();
    Frame();
    // The label is compared with the clock's real ticks as they stand after the frame, so the test
    // needs no fixed start time. Red staying at 1 shows that the pulse leaves that channel alone.
    EXPECT_NEAR(label_->GetTextColor().a, StartScreen::PulseAlpha(clock_->GetRealTicks()), 1e-5f);
    EXPECT_EQ(label_->GetTextColor().r, 1.0f);
}

TEST_F(StartScreenTest, ShowingStartsTheMusicAndSetsTheScreenFlag) {
    // Both flags are set to the opposite of what opening should leave, so the checks below can't
    // pass by default.
    IVokUIMgr::Get()->SetScreenFlag(true);
    root_->ShowButtonLegend(true);
    OpenStart();
    EXPECT_FALSE(IVokUIMgr::Get()->GetScreenFlag());
    EXPECT_FALSE(root_->IsButtonLegendShown());
    EXPECT_EQ(sound_.mMenuStarts, 1);
    root_->CloseScreen("STARTSCREEN");
    mgr_->Update();
    EXPECT_TRUE(IVokUIMgr::Get()->GetScreenFlag());
}

TEST_F(StartScreenTest, SeventyIdleSecondsOnTopStartTheAttractMovieAndAnyMessageWaitsAgain) {
    WriteMovies({"attract.xmv"});
    // Far more frames than the 1600 that the last Idle call steps through, so the movie is still
    // showing at the end.
    player_.mFrames = 100000;
    OpenStart();
    Idle(60.0f);
    Send(kMsgID_KeyTyped);  // ignored, but it is a message
    EXPECT_EQ(start_->GetIdleTime(), 0.0f);
    // Two stretches of 60 seconds add up to 120, well past the 70. The movie stays closed only
    // because the message between them put the count back to zero.
    Idle(60.0f);
    EXPECT_FALSE(IsOpen("INTRO_MOVIE"));

    // Under a dialog the minute passes without a movie.
    root_->OpenScreen("DIALOG_INFO_NO_OK", false);
    mgr_->Update();
    ASSERT_EQ(root_->FirstVisibleChild(), cableDialog_);
    // The count stood at 60, so 15 more seconds cross the limit of 70 while the dialog is on top.
    // No movie opens and the count restarts, which leaves about 5 seconds, under the 10 checked
    // below.
    Idle(15.0f);
    EXPECT_FALSE(IsOpen("INTRO_MOVIE"));
    EXPECT_LT(start_->GetIdleTime(), 10.0f) << "the count starts again";
    root_->CloseScreen("DIALOG_INFO_NO_OK");
    mgr_->Update();

    // 71 seconds pass the limit even if closing the dialog has put the count back to zero.
    Idle(71.0f);
    ASSERT_TRUE(IsOpen("INTRO_MOVIE"));
    EXPECT_TRUE(movie_->IsAttract());
    EXPECT_EQ(movie_->GetAttractExitAction(), StartScreen::kAttractExitAction);
    ASSERT_EQ(player_.mOpened.size(), 1u);
    EXPECT_NE(player_.mOpened[0].find("attract.xmv"), std::string::npos);
    Idle(80.0f);
    EXPECT_EQ(start_->GetIdleTime(), 0.0f) << "no count while the movie shows";
}

TEST_F(StartScreenTest, TheSpaceCheckAsksOnlyWhenBlocksAreShortAndAnswersGoOnOrToTheDashboard) {
    ULongRecorder dashboard(kMsgID_RebootToDashboard);
    OpenStart();
    // Needed: the profile's block and two saves of 17.
    data_.mFree = 35;
    Send(kMsgID_Accept, 2);
    EXPECT_FALSE(IsOpen("DIALOG_YESNO")) << "exactly enough";
    EXPECT_EQ(start_->GetBlocksNeeded(), 35);
    // The order of the calls is part of the check: silence is switched on before the start and off
    // again after it, even though this logon fails. The shell is entered all the same.
    EXPECT_EQ(live_.mCalls, (std::vector<std::string>{"silent on", "feature 3 2 1", "start", "silent off"}));
    EXPECT_TRUE(Logged("Silent logon failed.\n"));
    EXPECT_EQ(game_.mShellEntries, 1);
    EXPECT_FALSE(root_->IsStartScreenQuitPending()) << "a quit press after Accept asks nothing";

    // 35 needed less 31 free leaves the 4 that the question names.
    data_.mFree = 31;
    Send(kMsgID_Accept);
    ASSERT_TRUE(IsOpen("DIALOG_YESNO"));
    if (strings_) {
        EXPECT_NE(TextOf(yesNo_, "TEXT1").find("4 more free blocks needed"), std::string::npos) << TextOf(yesNo_, "TEXT1");
    }
    EXPECT_EQ(TextOf(yesNo_, "TEXT2"), "");
    EXPECT_EQ(yesNo_->GetCurrentComponent(0), yesNo_->FindChild("YES")) << "the pad answers at once";
    EXPECT_EQ(game_.mShellEntries, 1) << "no logon before the answer";
    Answer("NO");
    ASSERT_EQ(dashboard.mMessages.size(), 1u);
    // The last value is the whole need of 35 blocks, not the 4 that are missing.
    EXPECT_EQ(dashboard.mMessages[0], (std::vector<std::uint32_t>{2, 'E', 35}));
    // A component that is neither YES nor NO changes nothing, so the shell count stays at 1.
    Answer("OTHER");
    EXPECT_EQ(game_.mShellEntries, 1);
    Answer("YES");
    EXPECT_EQ(game_.mShellEntries, 2);
    // The four calls are those of the first Accept; neither the second Accept nor YES added one.
    EXPECT_EQ(live_.mCalls.size(), 4u) << "YES goes on without a logon";
}

TEST_F(StartScreenTest, AnAcceptedInvitationFromSomeoneIsHandedOnWithoutALogon) {
    OpenStart();
    live_.mHasInvite = true;
    Send(kMsgID_Accept);
    // With an invitation from nobody, Accept stops short: it makes no call at all, not even the
    // silent logon, and does not enter the shell.
    EXPECT_TRUE(live_.mCalls.empty()) << "an invitation from nobody";
    EXPECT_EQ(game_.mShellEntries, 0);
    for (std::uint8_t& b : live_.mInvite) b = 7;
    Send(kMsgID_Accept);
    EXPECT_EQ(live_.mCalls, std::vector<std::string>{"invite"});
    // A byte far into the block is checked, to show that more than the start of the invitation was
    // handed on.
    EXPECT_EQ(live_.mJoined[100], 7);
    EXPECT_EQ(game_.mShellEntries, 1);
}

TEST_F(StartScreenTest, TheFirstQuitPressAsksWhenSpaceIsShort) {
    // One block under the need of 35, so the press ends at the question and the shell is not
    // entered.
    data_.mFree = 34;
    OpenStart();
    Quit();
    EXPECT_TRUE(IsOpen("DIALOG_YESNO"));
    EXPECT_EQ(game_.mShellEntries, 0);
    EXPECT_FALSE(root_->IsStartScreenQuitPending()) << "the first press only";
}

TEST_F(StartScreenTest, TheFirstQuitPressWithRoomEnoughGoesOnAsAccept) {
    data_.mFree = 35;
    OpenStart();
    Quit();
    EXPECT_FALSE(IsOpen("DIALOG_YESNO")) << "no question of negative blocks";
    // The same number of calls as an Accept makes with enough room, so the quit press takes the
    // logon path too.
    EXPECT_EQ(live_.mCalls.size(), 4u);
    EXPECT_EQ(game_.mShellEntries, 1);
}

}  // namespace
}  // namespace presentation_test
