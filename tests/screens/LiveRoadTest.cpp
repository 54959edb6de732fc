// The online road's screens: Live select storing the search mode, the backdrop of the Live
// pages and its roads back, and the features menu's item sets, controller and sign-out.
#include <gtest/gtest.h>

#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/IVokOnlineGameInfoMgr.h"
#include "online/components/KQXboxOnlineTeams.h"
#include "screens/ScreensFixture.h"

namespace screens_test {
namespace {

// An online manager that records the pages asked for and started and the logoffs.
struct RoadOnline : IKQXboxOnlineMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    bool IsOnline() const override { return online; }
    // Keeps the request where the two getters below read it, so a test can either set it up in
    // advance or look at what a screen asked for.
    void SetUIXFeatureToStart(std::uint32_t f, std::uint8_t c, std::uint32_t p) override {
        feature = f, controller = c, param = p;
    }
    std::uint32_t GetUIXFeatureToStart() const override { return feature; }
    std::uint32_t GetLogonFeatureParam() const override { return param; }
    bool StartUIXFeature() override {
        // Counts attempts, including those that starts then refuses.
        ++started;
        return starts;
    }
    void CheckForNewContent() override { ++contentChecks; }
    bool IsAutoJoinGame() const override { return autoJoin; }
    void LogOff() override { ++logoffs; }
    void LaunchDownloader(std::uint8_t c) override { downloader = c; }
    IKQXboxOnlineTeams* Teams() override { return &teams; }

    // The Live manager's own teams, with the membership the test sets.
    struct Teams : KQXboxOnlineTeams {
        // Only the membership is scripted; the rest of the service is inherited.
        bool IsATeamMember(std::uint8_t) const override { return member; }
        bool member = false;
    } teams;
    bool online = true, starts = true, autoJoin = false;
    // With feature 4 the backdrop starts nothing, so a fresh manager has no page pending.
    std::uint32_t feature = 4, param = 0;
    // No test passes controller 9, so a 0 found here later must have been written by a screen.
    std::uint8_t controller = 9;
    // The downloader starts at -1 so that controller 0 can be told from no request at all.
    int started = 0, contentChecks = 0, logoffs = 0, downloader = -1;
};

// A session manager holding a number of found games.
struct FoundGames : IVokOnlineGameInfoMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool SelectLastHost() override { return false; }
    // Found and valid games share one number, so a test cannot have a found game that is not
    // valid.
    std::int32_t GetNumGameInfos() const override { return games; }
    std::int32_t GetNumValidGameInfos() const override { return games; }
    bool GetHostAddress(std::int32_t, XNADDR&) const override { return false; }
    bool FindHost(const XNADDR&, std::int32_t&) const override { return false; }
    bool IsGameInfoValid(std::int32_t) const override { return false; }
    bool HasGameInfo(std::int32_t) const override { return false; }
    VokGameInfo* GetHostInfo(std::int32_t) const override { return nullptr; }
    void SelectHost(std::int32_t) override {}
    std::uint16_t GetInfoMgrType() const override { return 0; }
    bool IsHostJoinable(std::int32_t) const override { return false; }
    bool IsSearching() const override { return false; }
    void StartBandwidthProbe() override {}
    void CancelBandwidthProbe() override {}
    std::int32_t GetRecommendedMaxPlayers(std::int32_t) const override { return 0; }
    std::int32_t GetDefaultRecommendedPlayers() const override { return 0; }
    std::int32_t GetMaxPlayers(std::int32_t) const override { return 0; }
    std::int32_t games = 0;
};

class LiveRoadTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
        previousGames_ = IVokOnlineGameInfoMgr::Set(&games_);
    }
    // Puts the managers back in the reverse order of SetUp, before online_ and games_ are
    // destroyed with the fixture.
    void TearDown() override {
        IVokOnlineGameInfoMgr::Set(previousGames_);
        IKQXboxOnlineMgr::Set(previousOnline_);
        ScreensTest::TearDown();
    }
    // Opens the screen with the named owner, as a screen of the front end does.
    void OpenFrom(const char* owner, const char* name) {
        Deliver(kMsgID_OpenScreen, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayload(owner);
            msg.AddPayload(name);
            msg.AddPayload(true);
        });
    }
    // Updates the backdrop whether or not it is visible, then the manager. Tests that expect a
    // change at the next update call this after the message that causes it.
    void Frame() {
        backdrop_->Update();
        mgr_->Update();
    }
    // The feature ids the menu lists, in order.
    std::vector<std::int32_t> Features() const {
        std::vector<std::int32_t> ids;
        for (std::int32_t i = 0; i < features_->GetFeatureCount(); ++i) ids.push_back(features_->GetFeatureAt(i));
        return ids;
    }
    // The features menu's list turned to a feature and chosen by a controller.
    void ChooseFeature(std::int32_t feature, std::uint8_t controller = 0) {
        auto* list = dynamic_cast<BarrelList*>(features_->FindChild("FEATURE_LIST"));
        // A feature that is not listed leaves the list where it was, and the press below then
        // chooses the current line. Check Features() first where that matters.
        for (std::int32_t i = 0; i < features_->GetFeatureCount(); ++i)
            if (features_->GetFeatureAt(i) == feature) list->SelectItem(i);
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        msg->SetSenderPlayerNdx(controller);
        // The press carries row 1 for every feature; which one is meant follows from SelectItem
        // alone. The cast picks the object form of the payload.
        msg->AddPayload(static_cast<KQObject*>(list->GetRow(1)));
        msg->AddPayload(false);
        features_->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }

    RoadOnline online_;
    FoundGames games_;

private:
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
    IVokOnlineGameInfoMgr* previousGames_ = nullptr;
};

TEST_F(LiveRoadTest, LiveSelectStoresTheModeGoesThroughModeSelectionAndKeepsTheItem) {
    BarrelList* list = liveSelect_->GetSelectList();
    OpenFrom("PROFILE_SELECTION", "LIVE_SELECT");
    EXPECT_EQ(list->GetNextIndex(), 1) << "host at the first showing";
    EXPECT_FALSE(root_->CameFromLiveSelect());
    // Pairs of list item and expected search mode: item 2 stores mode 0, item 0 mode 1 and item 1
    // mode 4, so the mode cannot be taken from the item's position. The last pair decides which
    // item is expected on return after the loop.
    const std::pair<std::int32_t, std::int32_t> items[] = {{2, 0}, {0, 1}, {1, 4}};
    for (const auto& [item, mode] : items) {
        Open("LIVE_SELECT");
        EXPECT_FALSE(root_->CameFromLiveSelect()) << "cleared while shown";
        list->SelectItem(item);
        Choose(liveSelect_, "SELECT_LIST");
        EXPECT_EQ(root_->GetLiveSearchMode(), mode) << item;
        EXPECT_TRUE(root_->CameFromLiveSelect());
        EXPECT_TRUE(Visible("MODE_SELECTION")) << "quick match too goes through the game mode";
        EXPECT_FALSE(Visible("LIVE_SELECT"));
    }
    Open("LIVE_SELECT");
    EXPECT_EQ(list->GetNextIndex(), 1) << "the item chosen last";
    Deliver(kMsgID_Back, kLocal);
    liveSelect_->OnBack();
    mgr_->Update();
    // The owner given at the first opening still holds after three trips to the mode selection.
    EXPECT_TRUE(Visible("PROFILE_SELECTION"));
}

TEST_F(LiveRoadTest, TheBackdropsRoadsBackFromTheSignIn) {
    struct Case {
        const char* owner;
        bool signedIn;
        const char* after;
    };
    // The way back depends on owner and sign-in together: from MULTI_PLAYER a successful sign-in
    // leads on to the profiles and a failed one returns, while from MAIN even a successful one
    // returns.
    const Case cases[] = {
        {"MULTI_PLAYER", true, "PROFILE_SELECTION"},
        {"MULTI_PLAYER", false, "MULTI_PLAYER"},
        {"MAIN", true, "MAIN"},
    };
    for (const Case& c : cases) {
        // The last argument is the logon parameter; with 4 the backdrop shows its four-player
        // sign-in.
        online_.SetUIXFeatureToStart(3, 0, 4);
        // Offline while the page opens, then set to the case's outcome before the logon message,
        // as the backdrop checks for new content just when the player is online.
        online_.online = false;
        OpenFrom(c.owner, "UIX_BKGRND");
        EXPECT_EQ(online_.started, 1) << c.owner;
        EXPECT_TRUE(backdrop_->FindChild("FOUR_PLAYER_LOGON")->IsVisible()) << "four-player sign-in";
        online_.online = c.signedIn;
        Deliver(kMsgID_LogonComplete, kLocal);
        EXPECT_EQ(online_.contentChecks, c.signedIn ? 1 : 0);
        // The exit alone does not change the screen; the switch comes with the Frame that follows.
        Deliver(kMsgID_UIXExited, kLocal);
        EXPECT_TRUE(Visible("UIX_BKGRND")) << "back at the next update";
        Frame();
        EXPECT_TRUE(Visible(c.after)) << c.owner << " " << c.signedIn;
        EXPECT_FALSE(Visible("UIX_BKGRND"));
        // The manager is shared by the rounds, so its counters go back to 0 for the exact counts
        // expected above.
        online_.started = online_.contentChecks = 0;
        // Closes the screen this round ended on, so the next round's visibility check cannot pass
        // because of a leftover.
        Deliver(kMsgID_CloseScreen, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(c.after); });
    }
}

TEST_F(LiveRoadTest, TheBackdropWithoutAFeatureOrWithOneThatDoesNotStart) {
    online_.feature = 4;
    OpenFrom("LIVE_FEATURES", "UIX_BKGRND");
    EXPECT_EQ(online_.started, 0) << "nothing to start";
    EXPECT_TRUE(Visible("UIX_BKGRND"));
    EXPECT_FALSE(backdrop_->FindChild("FOUR_PLAYER_LOGON")->IsVisible());
    // Closes the first backdrop, so that the second half opens it afresh.
    backdrop_->OnBack();
    mgr_->Update();
    online_.SetUIXFeatureToStart(1, 0, 0);
    // The page now refuses to start. The count of 1 below is this one attempt, since the first
    // half made none.
    online_.starts = false;
    OpenFrom("MAIN", "UIX_BKGRND");
    EXPECT_EQ(online_.started, 1);
    EXPECT_FALSE(Visible("UIX_BKGRND")) << "a page that does not start sends the player back";
    EXPECT_TRUE(Visible("MAIN"));
}

TEST_F(LiveRoadTest, AFriendsGamePickedWaitsBehindTheConnectBox) {
    online_.SetUIXFeatureToStart(1, 0, 0);
    online_.autoJoin = true;
    // The first round finds one game and goes on to the profiles; the second finds none and shows
    // the info box instead.
    for (std::int32_t found : {1, 0}) {
        games_.games = found;
        OpenFrom("LIVE_FEATURES", "UIX_BKGRND");
        // Leaving the friends page with autoJoin set opens the connect box, and the backdrop stays
        // behind it until the search results arrive.
        Deliver(kMsgID_UIXExited, kLocal);
        Frame();
        EXPECT_TRUE(connect_->IsVisible());
        EXPECT_TRUE(Visible("UIX_BKGRND")) << "waits for the search";
        Deliver(kMsgID_OnlineSearchResultsAvailable, kLocal);
        EXPECT_FALSE(connect_->IsVisible());
        EXPECT_EQ(Visible("PROFILE_SELECTION"), found == 1) << found;
        EXPECT_EQ(info_->IsVisible(), found == 0) << "the game could not be joined";
        // Closes the profiles reached in the first round, because the second one expects them
        // hidden.
        Deliver(kMsgID_CloseScreen, kLocal, [&](KQGameMessage& msg) { msg.AddPayload("PROFILE_SELECTION"); });
    }
    // Without a join the friends pages end back on the features menu.
    online_.autoJoin = false;
    // The same road with autoJoin off: no connect box, and the next frame returns to the owner.
    OpenFrom("LIVE_FEATURES", "UIX_BKGRND");
    Deliver(kMsgID_UIXExited, kLocal);
    Frame();
    EXPECT_TRUE(Visible("LIVE_FEATURES"));
}

TEST_F(LiveRoadTest, TheFeaturesListedByOpenerGameAndTeam) {
    using V = std::vector<std::int32_t>;
    OpenFrom("MAIN", "LIVE_FEATURES");
    // Everything but feature 2, which appears in the list further down, opened from a running
    // online game.
    EXPECT_EQ(Features(), (V{0, 1, 3, 4, 5, 6, 7}));
    // From MAIN the menu takes controller 0 without having been told of one, unlike the shell
    // menu's road below.
    EXPECT_EQ(features_->GetActiveController(), 0);
    EXPECT_TRUE(root_->IsLegendStart());
    features_->OnBack();
    mgr_->Update();
    EXPECT_TRUE(Visible("MAIN"));
    // Going back forgets the controller, which is why each later opening in this test is preceded
    // by a new controlling-player message.
    EXPECT_EQ(features_->GetActiveController(), MPLiveFeatures::kNoControllingPlayer);

    // The shell menu outside an online game: sign-out and friends, START hidden.
    Deliver(kMsgID_ControllingPlayer, kLocal, [](KQGameMessage& msg) { msg.AddPayload(static_cast<unsigned char>(1)); });
    OpenFrom("SHELL_MENU_NEW", "LIVE_FEATURES");
    EXPECT_EQ(Features(), (V{0, 1}));
    // The 1 comes from the message sent before the opening, not from a default.
    EXPECT_EQ(features_->GetActiveController(), 1);
    EXPECT_FALSE(root_->IsLegendStart());
    features_->OnBack();
    mgr_->Update();

    // In an online game, from the action menu: the recent players too.
    root_->SetNetworkKind(2);
    // The client mode and the network kind set just before make this an online game; opened from
    // the action menu, the list then gains feature 2.
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    Deliver(kMsgID_ControllingPlayer, kLocal, [](KQGameMessage& msg) { msg.AddPayload(static_cast<unsigned char>(0)); });
    OpenFrom("ACTION_MENU", "LIVE_FEATURES");
    EXPECT_EQ(Features(), (V{0, 1, 2}));
    features_->OnBack();
    mgr_->Update();
}

TEST_F(LiveRoadTest, TheFeaturesMenuWithoutAControllerGoesBack) {
    // No controlling-player message was sent, so the menu has nobody to obey and gives way to its
    // owner at once.
    OpenFrom("SHELL_MENU_NEW", "LIVE_FEATURES");
    EXPECT_FALSE(Visible("LIVE_FEATURES"));
    EXPECT_TRUE(Visible("SHELL_MENU_NEW"));
}

TEST_F(LiveRoadTest, TheFeaturesChoicesAndTheLineHighlightedOnReturn) {
    // Set before the menu opens, because choosing the teams leads a member to TEAM_LIST.
    online_.teams.member = true;
    OpenFrom("MAIN", "LIVE_FEATURES");
    // The menu was opened for controller 0, so a press from controller 1 must change nothing; the
    // same choice by controller 0 follows.
    ChooseFeature(MPLiveFeatures::kLeaderboards, 1);
    EXPECT_TRUE(Visible("LIVE_FEATURES")) << "another controller's press is ignored";
    ChooseFeature(MPLiveFeatures::kLeaderboards);
    EXPECT_TRUE(Visible("LEADERBOARD_FILTER"));
    // The sub-screen names itself as the owner on the way back. The menu must not take it for its
    // real owner, which the last line of the test checks.
    OpenFrom("LEADERBOARD_FILTER", "LIVE_FEATURES");
    EXPECT_EQ(features_->GetSelectedFeature(), MPLiveFeatures::kLeaderboards) << "its line again";
    ChooseFeature(MPLiveFeatures::kTeams);
    EXPECT_TRUE(Visible("TEAM_LIST")) << "a team member sees the team";
    OpenFrom("TEAM_LIST", "LIVE_FEATURES");
    ChooseFeature(MPLiveFeatures::kContentDownload);
    // The field starts at -1, so 0 shows that the downloader was asked for and by which
    // controller. The menu stays open, as no other screen takes its place.
    EXPECT_EQ(online_.downloader, 0);
    EXPECT_TRUE(Visible("LIVE_FEATURES"));
    ChooseFeature(MPLiveFeatures::kFriends);
    // Choosing the friends hands the manager feature 1 and the choosing controller, then opens the
    // backdrop, which runs the page and returns here after the exit.
    EXPECT_EQ(online_.feature, 1u);
    EXPECT_EQ(online_.controller, 0);
    EXPECT_TRUE(Visible("UIX_BKGRND"));
    Deliver(kMsgID_UIXExited, kLocal);
    Frame();
    EXPECT_TRUE(Visible("LIVE_FEATURES"));
    EXPECT_EQ(features_->GetSelectedFeature(), MPLiveFeatures::kFriends);
    features_->OnBack();
    mgr_->Update();
    EXPECT_TRUE(Visible("MAIN")) << "the owner kept over the sub-screens";
}

TEST_F(LiveRoadTest, SigningOutAsTheHostEndsTheGameFirst) {
    // Created before the first sign-out so that it covers both halves: none outside a game, one in
    // it.
    presentation_test::MessageCounter closeAll(kMsgID_CloseAllScreens);
    OpenFrom("MAIN", "LIVE_FEATURES");
    ChooseFeature(MPLiveFeatures::kSignOut);
    EXPECT_TRUE(yesNo_->IsVisible());
    // The answer is given to the menu, which owns the question; signing out waits for this YES.
    Select(features_, yesNo_->FindChild("YES"));
    EXPECT_EQ(online_.logoffs, 1);
    EXPECT_TRUE(Visible("MAIN")) << "outside a game: back to the owner";
    EXPECT_EQ(closeAll.Count(), 0);

    root_->SetNetworkKind(2);
    // Server mode makes the player the host, and that is what brings the close-all message in this
    // half.
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    Deliver(kMsgID_ControllingPlayer, kLocal, [](KQGameMessage& msg) { msg.AddPayload(static_cast<unsigned char>(0)); });
    OpenFrom("ACTION_MENU", "LIVE_FEATURES");
    ChooseFeature(MPLiveFeatures::kSignOut);
    Select(features_, yesNo_->FindChild("YES"));
    EXPECT_EQ(closeAll.Count(), 1) << "every screen closed";
    // The count runs on from the first half, so 2 means one logoff for each sign-out.
    EXPECT_EQ(online_.logoffs, 2);
    EXPECT_FALSE(Visible("ACTION_MENU"));
}

}  // namespace
}  // namespace screens_test
