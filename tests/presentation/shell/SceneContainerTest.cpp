// The screen base: the PDA centre's quit, the pressed flag of a key, the Back to the owner,
// the shared transition box by its time and its blink, and the shell movies by screen name.
#include <gtest/gtest.h>

#include "effects/VokUIDataMgr.h"
#include "effects/ui/UICamera.h"
#include "effects/ui/UIHuman.h"
#include "presentation/root/RootFixture.h"

namespace presentation_test {
namespace {

// A movie player that opens every file and has a frame at once.
struct FakeMovie : IVokShellMovie {
    // Open sets this flag and Close clears it, and IsPlaying reports the same flag, so the movie
    // never runs out by itself. A test may also set it by hand to pass the movie off as opened.
    bool open = false;
    int decodes = 0, draws = 0, opens = 0;
    // The comma expression sets the flag, counts the call and returns its last operand, so opening
    // succeeds whatever the path is.
    bool Open(const char*, bool) override { return open = true, ++opens, true; }
    void Close() override { open = false; }
    void ReleaseTextures() override {}
    bool IsOpen() const override { return open; }
    bool IsPlaying() const override { return open; }
    // Becomes true with the first DecodeFrame and stays true after Close, because decodes is never
    // reset.
    bool HasFrame() const override { return decodes > 0; }
    void DecodeFrame() override { ++decodes; }
    std::uint32_t GetFramesSinceDraw() const override { return 0; }
    void Draw() override { ++draws; }
};

// Counts key messages without looking at their pressed flag, so any filtering by that flag must
// have happened in the screen before the message came here.
struct KeyChild : KQComponent {
    int keys = 0;
    void ProcessMessage(KQGameMessage* msg) override {
        if (msg->GetMessageID() == kMsgID_KeyPressed) ++keys;
    }
};

// The plainest concrete screen: it adds nothing but a count of the accepts, so the tests see the
// base's own behaviour under whatever name they give it.
struct MenuScreen : VokSceneContainer {
    int accepts = 0;
    void OnAccept() override { ++accepts; }
};

class SceneContainerTest : public RootTest {
protected:
    // The movies, the transition switch and its length are static and outlive a test. The
    // FakeMovie objects are locals of a test body and already gone here, so their pointers are
    // cleared before the base's TearDown runs.
    void TearDown() override {
        for (std::uint32_t i = 0; i < VokSceneContainer::kMovies; ++i) VokSceneContainer::SetShellMovie(i, nullptr);
        VokSceneContainer::ShowTransition() = false;
        VokSceneContainer::TransitionTime() = 300.0f;
        RootTest::TearDown();
    }
};

TEST_F(SceneContainerTest, PdaCentrePostsOneQuitAndAKeyReachesTheFocusOnlyWhenPressed) {
    auto* screen = Screen(new MenuScreen(), "SP_MENU");
    auto* pda = Child<KQButton>(screen, "PDA_CENTER");
    auto* other = Child<KQButton>(screen, "OTHER");
    auto* focus = Child<KeyChild>(screen, "FOCUS");
    // The key below comes from player 0; setting the focus for all players makes FOCUS its
    // receiver.
    screen->SetCurrentComponentAll(focus);
    MessageRecorder quit(kMsgID_UI_Quit);
    // The casts give both list elements one type, without which the initializer list cannot be
    // deduced. OTHER is sent as the counter-example: a screen that quit on any selection would
    // post two messages.
    for (KQComponent* selected : {static_cast<KQComponent*>(pda), static_cast<KQComponent*>(other)}) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        msg->AddPayload(static_cast<KQObject*>(selected));
        screen->ProcessMessage(msg);
        msg->Release();
    }
    mgr_->Update();
    ASSERT_EQ(quit.Count(), 1u);
    EXPECT_EQ(quit.First()[0], 0);
    // The released key goes first and the pressed one second. KeyChild would count both, so a
    // total of 1 shows that the screen held one back.
    for (bool pressed : {false, true}) {
        KQGameMessage* key = KQGameMessage::Create(kMsgID_KeyPressed);
        key->SetSenderPlayerNdx(0);
        key->AddPayload(60);
        key->AddPayload(pressed);
        screen->ProcessMessage(key);
        key->Release();
    }
    EXPECT_EQ(focus->keys, 1);
    KQGameMessage* accept = KQGameMessage::Create(kMsgID_NextScreen);
    screen->ProcessMessage(accept);
    accept->Release();
    EXPECT_EQ(screen->accepts, 1);
}

TEST_F(SceneContainerTest, BackClosesTheScreenAndReopensItsOwner) {
    auto* first = Screen(new MenuScreen(), "FIRST");
    Screen(new MenuScreen(), "SECOND");
    root_->OpenScreen("FIRST", false);
    // The second argument makes FIRST the owner of SECOND, which is what Back later returns to.
    first->OpenScreen("SECOND", true);
    mgr_->Update();
    ASSERT_TRUE(IsOpen("SECOND"));
    // FIRST is closed before the Back is sent, so finding it open at the end can only mean that
    // the Back reopened it.
    root_->CloseScreen("FIRST");
    KQGameMessage* back = KQGameMessage::Create(kMsgID_Back);
    static_cast<KQContainer*>(root_->FindChild("SECOND"))->ProcessMessage(back);
    back->Release();
    mgr_->Update();
    EXPECT_FALSE(IsOpen("SECOND"));
    EXPECT_TRUE(IsOpen("FIRST"));
}

TEST_F(SceneContainerTest, TheTransitionBlinksGrowsAndFillsTheScreen) {
    KQComponent* box = Child<KQComponent>(root_, "TRANSITION");
    // The blink is watched through this indexed value: it starts at 23 and goes to 14 and back.
    box->SetIndexedValue(1, 23);
    auto* screen = Screen(new MenuScreen(), "SP_MENU");
    screen->Finish();
    VokSceneContainer::ShowTransition() = true;
    VokSceneContainer::TransitionTime() = 1000.0f;
    // The times below are offsets from this reading and are handed to UpdateTransition directly;
    // the test does not move the clock itself.
    const std::uint32_t start = clock_->GetRealTicks();
    VokSceneContainer::SelectSinglePlayerMovie();
    // The blink: at most one toggle in 21 ms.
    VokSceneContainer::UpdateTransition(start + 10);
    EXPECT_EQ(box->GetIndexedValue(1), 23u);
    VokSceneContainer::UpdateTransition(start + 21);
    EXPECT_EQ(box->GetIndexedValue(1), 14u);
    // Only 9 ms have passed since the toggle at 21, so the value stays. At 42 another full 21 ms
    // are over and it returns to 23.
    VokSceneContainer::UpdateTransition(start + 30);
    EXPECT_EQ(box->GetIndexedValue(1), 14u);
    VokSceneContainer::UpdateTransition(start + 42);
    EXPECT_EQ(box->GetIndexedValue(1), 23u);
    EXPECT_TRUE(VokSceneContainer::IsTransitionRunning());
    // With a length of 1000 ms the box still has its small size at 200: 100 by 50 at (100, 200).
    // By 900 it has grown to 640 by 480 at (0, 0).
    VokSceneContainer::UpdateTransition(start + 200);
    EXPECT_EQ(box->GetX(), 100);
    EXPECT_EQ(box->GetY(), 200);
    EXPECT_EQ(box->GetWidth(), 100);
    EXPECT_EQ(box->GetHeight(), 50);
    VokSceneContainer::UpdateTransition(start + 899);
    // One millisecond before the full size the test uses bounds instead of exact values, which
    // leaves room for rounding in the growth.
    EXPECT_LE(box->GetX(), 1);
    EXPECT_GE(box->GetWidth(), 630);
    EXPECT_EQ(box->GetIndexedValue(1), 24u);
    VokSceneContainer::UpdateTransition(start + 900);
    EXPECT_EQ(box->GetX(), 0);
    EXPECT_EQ(box->GetWidth(), 640);
    EXPECT_EQ(box->GetHeight(), 480);
    EXPECT_EQ(box->GetIndexedValue(1), 4u);
    EXPECT_FALSE(VokSceneContainer::IsMovieEnabled(1)) << "the old movie stands until the end";
    // The first time checked beyond the 1000 ms length. The movies change over here, while the box
    // already covers the whole screen, and the transition stops running.
    VokSceneContainer::UpdateTransition(start + 1001);
    EXPECT_TRUE(VokSceneContainer::IsMovieEnabled(1));
    EXPECT_FALSE(VokSceneContainer::IsMovieEnabled(0));
    EXPECT_FALSE(VokSceneContainer::IsTransitionRunning());
    // A length of 0 is taken as 1 ms.
    VokSceneContainer::TransitionTime() = 0.0f;
    VokSceneContainer::SelectMainMovie();
    // 5000 ms is far past the 1 ms length, so this single update carries the transition to its end
    // and movie 0 is back.
    VokSceneContainer::UpdateTransition(start + 5000);
    EXPECT_TRUE(VokSceneContainer::IsMovieEnabled(0));
}

TEST_F(SceneContainerTest, MoviesAreDrawnByScreenNameAndOpenedOnlyOnSomeScreens) {
    FakeMovie movies[VokSceneContainer::kMovies];
    for (std::uint32_t i = 0; i < VokSceneContainer::kMovies; ++i) VokSceneContainer::SetShellMovie(i, &movies[i]);
    VokSceneContainer::UpdateTransition(0);  // without the transition: the main movie at once
    ASSERT_TRUE(VokSceneContainer::IsMovieEnabled(0));
    // No file system here: nothing opens, and the screens that open none never try.
    auto* loading = Screen(new MenuScreen(), "LOADING");
    auto* menu = Screen(new MenuScreen(), "SP_MENU");
    loading->Show(true);
    menu->Show(true);
    loading->Update();
    EXPECT_EQ(movies[0].draws, 0);
    // Set by hand because nothing can be opened here; from now on the draw counts depend only on
    // which screen updates.
    movies[0].open = true;
    loading->Update();
    EXPECT_EQ(movies[0].draws, 0) << "LOADING draws no shell movie";
    menu->Update();
    EXPECT_EQ(movies[0].draws, 1);
    // The scoreboard opens none but draws one that plays.
    MenuScreen scoreboard;
    // This screen is a local that never joins the root, so it gets its name by hand, and before
    // Update, which goes by that name.
    scoreboard.SetName(KQString("SCOREBOARD"));
    scoreboard.SetStateBits(kState_HasRenderNode, false);
    scoreboard.Update();
    EXPECT_EQ(movies[0].draws, 2);
    // The root's release request closes them on the next release.
    VokSceneContainer::RequestShellRelease();
    // The request by itself closes nothing. The next screen to release its render node carries it
    // out and takes the request back, so it does not linger in the static state for later
    // releases.
    menu->ReleaseRenderNode();
    EXPECT_FALSE(movies[0].open);
    EXPECT_FALSE(VokSceneContainer::IsReleaseRequested());
}

TEST_F(SceneContainerTest, OnlyTheSevenNamedScreensKeepTheirOwnBackground) {
    for (const char* name : {"SCOREBOARD", "MAIN_MENU", "EQUIP_SETUP"}) {
        auto* screen = new MenuScreen();
        screen->SetName(KQString(name));
        // The bit is set by hand and Finish then decides whether it stays: SCOREBOARD and
        // EQUIP_SETUP keep it, MAIN_MENU loses it.
        screen->SetStateBits(kState_HasRenderNode, true);
        screen->Finish();
        // The name is wrapped in a std::string so that the text is compared and not two pointers.
        EXPECT_EQ(screen->HasStateBits(kState_HasRenderNode), std::string(name) != "MAIN_MENU") << name;
        // The screen was never added to the root, so the test deletes it itself.
        delete screen;
    }
}

}  // namespace
}  // namespace presentation_test

namespace presentation_test {
namespace {

TEST_F(SceneContainerTest, ScreensShareTheFourUISoldiersUntilAReleaseIsRequested) {
    VokUIDataMgr* data = VokUIDataMgr::Create();
    ASSERT_EQ(data->Initialize(), 0);
    auto* first = Screen(new MenuScreen(), "PROFILES");
    auto* second = Screen(new MenuScreen(), "PROFILE_EDIT");
    // Creating the render node is the step that brings the four soldiers into being and hands them
    // to the camera.
    first->CreateRenderNode();
    UICamera* camera = data->GetUICamera();
    for (std::uint32_t i = 0; i < 4; ++i) {
        UIHuman* soldier = first->GetUISoldier(i);
        ASSERT_NE(soldier, nullptr) << i;
        EXPECT_EQ(soldier->GetName(), VokSceneContainer::UISoldierName(i));
        EXPECT_EQ(camera->GetHuman(i), soldier);
    }
    EXPECT_EQ(VokSceneContainer::UISoldierName(3), KQString("UI_Soldier_3"));
    // Kept to compare identity: the second screen must return this very pointer, and the count
    // must stay at 4 instead of rising to 8.
    UIHuman* kept = first->GetUISoldier(2);
    second->CreateRenderNode();
    EXPECT_EQ(second->GetUISoldier(2), kept) << "found, not made again";
    EXPECT_EQ(data->GetUIHumanCount(), 4u);

    // Without a request a release keeps them; with one they go.
    second->ReleaseRenderNode();
    EXPECT_EQ(data->GetUIHumanCount(), 4u);
    VokSceneContainer::RequestShellRelease();
    // Only the second screen releases here, yet the first one must lose its soldiers too, since
    // both show the same four objects.
    second->ReleaseRenderNode();
    EXPECT_EQ(data->GetUIHumanCount(), 0u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(camera->GetHuman(i), nullptr);
        EXPECT_EQ(first->GetUISoldier(i), nullptr) << "no screen keeps a deleted soldier";
    }
    // Deleted last, because the camera checked above was obtained from this manager.
    delete data;
}

}  // namespace
}  // namespace presentation_test
