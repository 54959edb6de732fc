// The online search screen: the quick match searched at once and joined or cancelled, the
// optimatch criteria and their rules, the team line without a team, the host's options.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/IVokOnlineGameInfoMgr.h"
#include "screens/ScreensFixture.h"

namespace screens_test {
namespace {

// A fake online manager with one switch: team decides whether a current team is reported. The
// other overrides return fixed answers or do nothing.
struct TeamOnline : IKQXboxOnlineMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    bool GetCurrentTeamID(std::uint8_t id[8]) const override {
        // Only the first byte is written, and only when there is a team. The other seven keep what
        // the caller had in them.
        if (team) id[0] = 7;
        return team;
    }
    bool team = false;
};

// Sessions found, and the one selected.
struct Sessions : IVokOnlineGameInfoMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool SelectLastHost() override { return false; }
    // Both counts come from games, so a test sets the size of the search result with one number.
    // The per-index queries below stay false or null whatever that number is.
    std::int32_t GetNumGameInfos() const override { return games; }
    std::int32_t GetNumValidGameInfos() const override { return games; }
    bool GetHostAddress(std::int32_t, XNADDR&) const override { return false; }
    bool FindHost(const XNADDR&, std::int32_t&) const override { return false; }
    bool IsGameInfoValid(std::int32_t) const override { return false; }
    bool HasGameInfo(std::int32_t) const override { return false; }
    VokGameInfo* GetHostInfo(std::int32_t) const override { return nullptr; }
    // Keeps the index of the last selection. The initial -1 means that no host has been selected
    // yet, so index 0 can be told apart from no selection.
    void SelectHost(std::int32_t index) override { selected = index; }
    std::uint16_t GetInfoMgrType() const override { return 0; }
    bool IsHostJoinable(std::int32_t) const override { return false; }
    bool IsSearching() const override { return false; }
    void StartBandwidthProbe() override {}
    void CancelBandwidthProbe() override {}
    std::int32_t GetRecommendedMaxPlayers(std::int32_t) const override { return 0; }
    std::int32_t GetDefaultRecommendedPlayers() const override { return 0; }
    std::int32_t GetMaxPlayers(std::int32_t) const override { return 0; }
    std::int32_t games = 0, selected = -1;
};

// The search messages: "1192 kind ...", "1193", "42 mode screen".
struct SearchMessages {
    // Registers one handler for all three ids, from any sender, so the log keeps the order in
    // which the different messages arrived.
    SearchMessages() {
        for (std::uint16_t id : {kMsgID_StartOnlineSearch, kMsgID_CancelOnlineSearch, kMsgID_ChangeGameStates})
            KQGameMessageHandler<SearchMessages>::Register(this, id, &SearchMessages::On, KQSenderRights::Anyone());
    }
    // Each id is unregistered for this object, because the manager would otherwise keep a
    // processor that no longer exists. The null check covers a manager that has already gone.
    ~SearchMessages() {
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get())
            for (std::uint16_t id : {kMsgID_StartOnlineSearch, kMsgID_CancelOnlineSearch, kMsgID_ChangeGameStates})
                mgr->UnregisterProcessor(id, this);
    }
    // Turns a message into one line: the id, then the values, each after a space. A game state
    // change packs mode and screen into one word, which is split here, so mode 3 and screen 25
    // give "42 3 25".
    void On(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID());
        if (msg->GetMessageID() == kMsgID_ChangeGameStates) {
            const std::uint32_t word = msg->GetPayloadULong(0);
            line += " " + std::to_string(IVokStateMgr::GetGameStateMode(word)) + " " +
                    std::to_string(IVokStateMgr::GetGameStateScreen(word));
        } else {
            // The type of each payload is tested before it is read with the matching getter. A
            // payload of any other type adds nothing to the line.
            for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
                if (msg->GetPayloadChecked(i, kClassID_KQInt)) line += " " + std::to_string(msg->GetPayloadInt(i));
                else if (msg->GetPayloadChecked(i, kClassID_KQUInt)) line += " " + std::to_string(msg->GetPayloadUInt(i));
                else if (msg->GetPayloadChecked(i, kClassID_KQBool)) line += msg->GetPayloadBool(i) ? " true" : " false";
            }
        }
        log.push_back(line);
    }
    std::vector<std::string> log;
};

class LiveSearchTest : public ScreensTest {
protected:
    // The base fixture comes first, because root_ and the message manager are needed below. Each
    // Set returns the manager it replaced, which is kept for TearDown. The game type 4 is the same
    // 4 that the expected search lines carry.
    void SetUp() override {
        ScreensTest::SetUp();
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
        previousSessions_ = IVokOnlineGameInfoMgr::Set(&sessions_);
        messages_ = std::make_unique<SearchMessages>();
        root_->SetGameType(4);
    }
    // Undoes SetUp in reverse order: the recorder unregisters and the previous managers return
    // before the base fixture is taken down.
    void TearDown() override {
        messages_.reset();
        IVokOnlineGameInfoMgr::Set(previousSessions_);
        IKQXboxOnlineMgr::Set(previousOnline_);
        ScreensTest::TearDown();
    }
    // The mode has to be set before the open message, since the quick match starts searching as
    // soon as the screen opens.
    void OpenIn(std::int32_t mode) {
        root_->SetLiveSearchMode(mode);
        Deliver(kMsgID_OpenScreen, kLocal, [](KQGameMessage& msg) {
            msg.AddPayload("MODE_SELECTION");
            msg.AddPayload("LIVE_SEARCH");
            msg.AddPayload(true);
        });
    }
    // Wide characters are narrowed one by one, which is enough for the ASCII texts compared here.
    std::string Progress() const {
        const auto* text = dynamic_cast<const KQTextComponent*>(search_->FindChild("QUICK_MATCH_PROGRESS"));
        const KQUnicodeString& wide = text->GetText();
        return std::string(wide.CStr(), wide.CStr() + wide.Length());
    }
    TeamOnline online_;
    Sessions sessions_;
    std::unique_ptr<SearchMessages> messages_;

private:
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
    IVokOnlineGameInfoMgr* previousSessions_ = nullptr;
};

TEST_F(LiveSearchTest, AQuickMatchJoinsTheFirstGameOrSaysThereIsNone) {
    for (std::int32_t games : {2, 0}) {
        sessions_.games = games;
        // Both passes share one recorder, so the first pass's lines must go before the second pass
        // compares the whole log.
        messages_->log.clear();
        OpenIn(MPLiveSearch::kQuickMatchMode);
        EXPECT_TRUE(search_->IsSearching());
        EXPECT_TRUE(searchBox_->IsVisible());
        EXPECT_FALSE(search_->FindChild("SETTINGS_LIST")->IsVisible());
        // The message only says that results exist. How many there are is read from sessions_, so
        // the same message leads to a join with 2 games and to the text with 0.
        Deliver(kMsgID_OnlineSearchResultsAvailable, kLocal);
        EXPECT_FALSE(search_->IsSearching());
        if (games) {
            EXPECT_EQ(messages_->log, (std::vector<std::string>{"1192 0 4", "42 3 25"}));
            EXPECT_EQ(sessions_.selected, 0);
            EXPECT_TRUE(searchBox_->IsVisible()) << "joining";
            EXPECT_EQ(Progress(), "");
        } else {
            EXPECT_EQ(messages_->log, (std::vector<std::string>{"1192 0 4"}));
            EXPECT_EQ(Progress(), "No sessions available. Press B to continue");
            EXPECT_FALSE(searchBox_->IsVisible());
        }
        // Returns to the mode selection, from which the next pass opens the screen again.
        search_->OnBack();
        mgr_->Update();
        EXPECT_TRUE(Visible("MODE_SELECTION"));
    }
}

TEST_F(LiveSearchTest, BDuringAQuickMatchCancelsItAndAFailureSaysThereIsNone) {
    OpenIn(MPLiveSearch::kQuickMatchMode);
    // B reaches the search box, which hands it to the screen.
    KQGameMessage* back = KQGameMessage::Create(kMsgID_Back);
    // The message goes straight to the box instead of through Deliver, so this checks the path
    // from the box to the screen.
    searchBox_->ProcessMessage(back);
    back->Release();
    mgr_->Update();
    EXPECT_EQ(messages_->log, (std::vector<std::string>{"1192 0 4", "1193"}));
    EXPECT_FALSE(searchBox_->IsVisible());
    EXPECT_TRUE(Visible("MODE_SELECTION"));

    // A second opening searches afresh after the cancel. A failed search ends with the same text
    // as one that found nothing.
    OpenIn(MPLiveSearch::kQuickMatchMode);
    Deliver(kMsgID_OnlineSearchFailed, kLocal);
    EXPECT_EQ(Progress(), "No sessions available. Press B to continue");
    EXPECT_FALSE(search_->IsSearching());
}

TEST_F(LiveSearchTest, TheCriteriaWrapAndTheMaximumNeverFallsBelowTheMinimum) {
    OpenIn(MPLiveSearch::kOptiMatchMode);
    EXPECT_EQ(search_->GetActivePanel(), MPLiveSearch::kCriteriaPanel);
    EXPECT_TRUE(search_->FindChild("SETTINGS_LIST")->IsVisible());
    EXPECT_FALSE(search_->FindChild("RANK_SETTING")->IsVisible()) << "rank 0 is a text";
    struct Step {
        std::int32_t item;
        bool up;
        std::int32_t players, rank, voice;
    };
    // The rows build on each other, and each holds the values expected after its step. Item 0 is
    // the player count, where 16 wraps up to 2. Item 1 is the rank, where 0 wraps down to 5. Item
    // 2 is the voice choice, which cycles through -1, 0 and 1. The last row leaves 2 players, rank
    // 1 and voice 0 for the search below.
    const Step steps[] = {
        {0, false, 16, 0, -1}, {0, true, 2, 0, -1},  {0, false, 16, 0, -1}, {0, true, 2, 0, -1},
        {1, false, 2, 5, -1},  {1, true, 2, 0, -1},  {1, true, 2, 1, -1},   {2, false, 2, 1, 1},
        {2, true, 2, 1, -1},   {2, true, 2, 1, 0},
    };
    for (const Step& s : steps) {
        search_->Adjust(s.item, s.up);
        EXPECT_EQ(search_->GetMaxPlayers(), s.players) << s.item << s.up;
        EXPECT_EQ(search_->GetRank(), s.rank) << s.item << s.up;
        EXPECT_EQ(search_->GetVoice(), s.voice) << s.item << s.up;
    }
    EXPECT_TRUE(search_->FindChild("RANK_SETTING")->IsVisible());
    // The boxes count from 0, so rank 1 shows RANK_BOX0 and leaves RANK_BOX1 hidden.
    auto* rank = dynamic_cast<KQContainer*>(search_->FindChild("RANK_SETTING"));
    EXPECT_TRUE(rank->FindChild("RANK_BOX0")->IsVisible());
    EXPECT_FALSE(rank->FindChild("RANK_BOX1")->IsVisible());

    // Without a team the team line is inactive, keeps no choice and says no.
    search_->Adjust(3, true);
    EXPECT_FALSE(search_->IsTeamOnly());
    online_.team = true;
    search_->Adjust(3, true);
    EXPECT_TRUE(search_->IsTeamOnly());

    search_->OnAccept();
    mgr_->Update();
    // The line carries the state left by the steps above: 2 players, rank 1, voice 0 and the team
    // choice as true.
    EXPECT_EQ(messages_->log, (std::vector<std::string>{"1192 1 4 2 1 1 0 true"}));
    EXPECT_TRUE(Visible("GAME_LIST"));
    EXPECT_TRUE(search_->SearchAgain()) << "the game list's search again";
}

TEST_F(LiveSearchTest, TheHostsOptionsThenItsScreenAndNoSearchAgain) {
    OpenIn(MPLiveSearch::kHostMode);
    EXPECT_EQ(search_->GetActivePanel(), MPLiveSearch::kServerPanel);
    EXPECT_TRUE(search_->FindChild("SERVER_OPTIONS")->IsVisible());
    EXPECT_FALSE(search_->SearchAgain());
    search_->OnAccept();
    mgr_->Update();
    EXPECT_TRUE(Visible("SERVER_SCREEN"));
    // The recorder also takes game state changes, so the empty log shows that none was sent
    // either.
    EXPECT_TRUE(messages_->log.empty()) << "hosting searches nothing";
    // With the campaign game type the same accept leads to a different screen.
    root_->SetGameType(MPLiveSearch::kCampaignGameType);
    OpenIn(MPLiveSearch::kHostMode);
    search_->OnAccept();
    mgr_->Update();
    EXPECT_TRUE(Visible("MP_CAMPAIGN"));
}

}  // namespace
}  // namespace screens_test
