// The movie screen: the start-up chain (a missing movie skipped with its line, the shell at
// its end), skips by a held button and the outro's first second without them (its end told
// to the after-action screen), the pad messages that end only a visible attract movie, and
// the mission movie's own follow-up with its white clear and the game's bindings.
#include <gtest/gtest.h>

#include "presentation/shell/ScreensFixture.h"

namespace presentation_test {
namespace {

bool EndsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// The after-action screen as the movie screen sees it: told when its end movie is over.
class EndMovieWatcher : public VokSceneContainer {
public:
    void OnEndMovieFinished() override { ++ended; }
    int ended = 0;
};

class MovieScreenTest : public ScreensTest {
protected:
    void OpenMovies() {
        root_->OpenScreen("INTRO_MOVIE", false);
        mgr_->Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
};

TEST_F(MovieScreenTest, TheStartUpChainSkipsAMissingIntroAndEntersTheShellOnBlack) {
    WriteMovies({"logopellam.xmv", "logonorvane.xmv"});
    data_.mIntroDone = true;
    OpenMovies();
    ASSERT_TRUE(Visible("INTRO_MOVIE"));
    ASSERT_EQ(player_.mOpened.size(), 1u);
    EXPECT_TRUE(EndsWith(player_.mOpened[0], "logopellam.xmv")) << player_.mOpened[0];
    EXPECT_FALSE(data_.mIntroDone) << "the first logo starts the intro again";
    EXPECT_EQ(input_.mCalls, std::vector<std::string>{"clear"}) << "no button messages while it plays";

    Frames(2);
    EXPECT_EQ(player_.mOpened.size(), 1u);
    EXPECT_EQ(player_.mDraws, 2);
    Frame();  // the first logo's last frame
    ASSERT_EQ(player_.mOpened.size(), 2u);
    EXPECT_TRUE(EndsWith(player_.mOpened[1], "logonorvane.xmv")) << player_.mOpened[1];
    EXPECT_EQ(game_.mShellEntries, 0);

    Frames(3);
    EXPECT_EQ(player_.mOpened.size(), 2u) << "the intro is not there";
    EXPECT_TRUE(Logged("MovieScreen: d:\\video\\intro.xmv is not in the game's files; skipped"));
    EXPECT_EQ(game_.mShellEntries, 1);
    EXPECT_TRUE(data_.mIntroDone);
    EXPECT_TRUE(movie_->IsFinished());
    EXPECT_EQ(LastClearColor(), MovieScreen::kBlack);
    const int draws = player_.mDraws;
    Frames(2);
    EXPECT_EQ(player_.mDraws, draws) << "nothing more is drawn once the chain is done";

    // Closing the screen gives every pad its menu bindings back.
    root_->CloseScreen("INTRO_MOVIE");
    mgr_->Update();
    EXPECT_EQ(input_.mCalls.back(), "menu 255");
}

TEST_F(MovieScreenTest, AHeldButtonSkipsALogoAtOnceButTheOutroOnlyAfterOneSecond) {
    WriteMovies({"logopellam.xmv", "logonorvane.xmv", "intro.xmv", "outro.xmv"});
    player_.mFrames = 1000;
    input_.mAnyButton = true;
    OpenMovies();
    Frame();
    ASSERT_EQ(player_.mOpened.size(), 2u) << "skipped in its first frame";
    // A skip message goes on too.
    KQGameMessage* skip = KQGameMessage::Create(kMsgID_Delete);
    movie_->ProcessMessage(skip);
    skip->Release();
    ASSERT_EQ(player_.mOpened.size(), 3u);
    EXPECT_TRUE(EndsWith(player_.mOpened[2], "intro.xmv"));
    root_->CloseScreen("INTRO_MOVIE");
    mgr_->Update();

    // The after-action screen opens the outro as its owner.
    root_->FindChild("AFTER_ACTION")->SetName(KQString("AFTER_ACTION_PLAIN"));
    auto* afterAction = Screen(new EndMovieWatcher(), "AFTER_ACTION");
    movie_->SetOutroMovie("d:\\video\\outro.wmv");
    EXPECT_EQ(std::string(movie_->GetMovieName().CStr()), "d:\\video\\outro.xmv");
    afterAction->OpenScreen("INTRO_MOVIE", true);
    mgr_->Update();
    ASSERT_EQ(player_.mOpened.size(), 4u);
    Frames(61);  // 976 ms of the outro with the button held
    EXPECT_TRUE(player_.IsPlaying());
    EXPECT_TRUE(IsOpen("INTRO_MOVIE"));
    Frames(2);
    EXPECT_FALSE(player_.IsOpen());
    EXPECT_FALSE(IsOpen("INTRO_MOVIE")) << "the outro closes its screen";
    EXPECT_EQ(afterAction->ended, 1) << "and hands the after-action screen back its own";
    EXPECT_EQ(player_.mOpened.size(), 4u) << "no other movie follows it";
    EXPECT_EQ(LastClearColor(), MovieScreen::kBlack);
    EXPECT_EQ(game_.mShellEntries, 0);
}

TEST_F(MovieScreenTest, APadRemovedOrInsertedEndsOnlyTheAttractMovieWhileItShows) {
    WriteMovies({"logopellam.xmv", "attract.xmv"});
    player_.mFrames = 1000;
    OpenMovies();
    Pad(kMsgID_GamePadRemoved, 2);
    EXPECT_TRUE(player_.IsPlaying()) << "the logo plays on";
    root_->CloseScreen("INTRO_MOVIE");
    mgr_->Update();

    movie_->SetAttractMode(StartScreen::kAttractExitAction);
    Pad(kMsgID_GamePadInserted, 2);
    EXPECT_TRUE(movie_->IsAttract()) << "hidden, the screen takes no pad message";
    EXPECT_EQ(player_.mOpened.size(), 1u);

    const int menuStarts = sound_.mMenuStarts;
    OpenMovies();
    ASSERT_EQ(player_.mOpened.size(), 2u);
    EXPECT_TRUE(EndsWith(player_.mOpened[1], "attract.xmv"));
    EXPECT_EQ(sound_.mStops, 1) << "the menu music stops for it";
    Frame();
    Pad(kMsgID_GamePadInserted, 2);
    EXPECT_FALSE(IsOpen("INTRO_MOVIE")) << "back to the start screen";
    EXPECT_FALSE(player_.IsOpen());
    EXPECT_EQ(sound_.mMenuStarts, menuStarts + 1);
    EXPECT_EQ(input_.mCalls.back(), "menu 255");
    EXPECT_EQ(game_.mShellEntries, 0);
}

TEST_F(MovieScreenTest, AMissionMovieResumesTheGameOnWhiteWithItsBindings) {
    WriteMovies({"briefing.xmv"});
    MessageRecorder resume(kMsgID_AboutToResumeAction);
    MessageRecorder overlay(kMsgID_TriggerOverlay);
    game_.mSuspended = true;
    movie_->SetMissionMovie("d:\\video\\briefing.xmv");
    OpenMovies();
    ASSERT_EQ(player_.mOpened.size(), 1u);
    Frames(3);
    EXPECT_FALSE(IsOpen("INTRO_MOVIE"));
    EXPECT_FALSE(game_.mSuspended);
    EXPECT_EQ(game_.mResumes, 1);
    EXPECT_EQ(resume.Count(), 1u);
    ASSERT_EQ(overlay.Count(), 1u);
    EXPECT_EQ(overlay.First()[0], 1);
    EXPECT_EQ(LastClearColor(), MovieScreen::kWhite);
    // The game's controls stay when the screen hides.
    EXPECT_EQ(input_.mCalls, (std::vector<std::string>{"clear", "game 255"}));
    EXPECT_EQ(game_.mShellEntries, 0);
}

}  // namespace
}  // namespace presentation_test
