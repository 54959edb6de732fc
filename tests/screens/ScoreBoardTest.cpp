// The scoreboard over companies and soldiers given by hand: the solo ranking, the alive
// marks and deaths by respawn type, the team order, the sixteen-row bound and the refresh
// rhythm.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/ScoreBoard.h"
#include "screens/ScreensFixture.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"

namespace screens_test {
namespace {

// A scoreboard whose clock, companies and soldiers come from public fields. The overrides below
// replace the places where the board asks the outside world, so its sorting, layout and timing run
// unchanged on the given data.
class TestBoard : public ScoreBoard {
public:
    // Milliseconds, moved by the tests alone, so no test has to wait for real time.
    std::uint32_t now = 0;
    std::vector<std::unique_ptr<Company>> companies;
    std::map<std::int32_t, PlayerLine> soldiers;
    // Each PlayerLine points at its name in this map. Map entries keep their address when others
    // are added, so the pointers stay valid as companies are appended.
    std::map<std::int32_t, KQUnicodeString> names;
    // The highest player index of the network; -1 stands for no such bound, and the sixteen-row
    // limit then applies alone.
    std::int32_t lastPlayer = -1;
    std::int32_t firstRank = 1;

    // A company of one player platoon whose fire team 0 holds the soldiers, with its
    // squad and score; each soldier's name is "S<id>" and his rank as given.
    void AddCompany(std::int32_t squad, std::int32_t score, std::vector<std::pair<std::int32_t, std::int32_t>> idsAndRanks) {
        auto company = std::make_unique<Company>(KQString("C"), 0);
        company->SetSquad(squad);
        company->SetScore(score);
        Platoon* platoon = company->AddPlatoon(0, KQString("P"));
        platoon->MarkHasPlayers();
        FireTeam* team = platoon->AddFireTeam(0, KQString("F"));
        std::uint32_t index = 0;
        for (const auto& [id, rank] : idsAndRanks) {
            team->AddMember(index++, id);
            names[id].Set(("S" + std::to_string(id)).c_str());
            PlayerLine line;
            line.name = &names[id];
            line.rank = rank;
            // Ten times the id, so a row's kills can be told from its company's score: in the solo
            // test S2 has 20 kills but a company score of 10.
            line.kills = id * 10;
            // Stored as a copy, which a test may still change before the board is shown, as the
            // respawn test does with down and deaths.
            soldiers[id] = line;
        }
        companies.push_back(std::move(company));
    }

protected:
    std::uint32_t NowMs() const override { return now; }
    std::uint32_t CompanyCount() const override { return static_cast<std::uint32_t>(companies.size()); }
    const Company* CompanyAt(std::uint32_t i) const override { return i < companies.size() ? companies[i].get() : nullptr; }
    // An unknown id returns false and leaves line untouched, so the caller must not use it in that
    // case.
    bool DescribeSoldier(std::int32_t id, PlayerLine& line) const override {
        const auto found = soldiers.find(id);
        if (found == soldiers.end()) return false;
        line = found->second;
        return true;
    }
    std::int32_t RankOf(std::int32_t id) const override {
        const auto found = soldiers.find(id);
        return found == soldiers.end() ? 0 : found->second.rank;
    }
    std::int32_t LastPlayerIndex() const override { return lastPlayer; }
    std::int32_t FirstRecordRank() const override { return firstRank; }
};

class ScoreBoardTest : public ScreensTest {
protected:
    // Builds the two views with numbered parts. The names are made from a prefix and an index
    // counted from 0, such as PLAYER0 to PLAYER15, one for each of the sixteen rows.
    void SetUp() override {
        ScreensTest::SetUp();
        board_ = Screen(new TestBoard(), "SCOREBOARD");
        auto* coop = Child<KQContainer>(board_, "SP_COOP_VIEW");
        for (const char* name : {"MISSION_INFO", "MISSION_WON", "TOTAL_VALUE"}) Child<KQTextComponent>(coop, name);
        for (const char* part : {"SCORE_NAMES", "SCORE_VALUES"})
            for (int i = 0; i < 6; ++i) Child<KQTextComponent>(coop, (part + std::to_string(i)).c_str());
        auto* view = Child<KQContainer>(board_, "SCORE_VIEW");
        for (const char* name : {"TITLES0", "TITLES1", "SOLO_TITLE", "SQUAD_TITLES0", "SQUAD_TITLES1", "DETAIL_BAR0", "DETAIL_BAR1"})
            Child<KQTextComponent>(view, name);
        for (const char* part : {"ROW", "LOCAL_PLAYER_ICON", "HOST_ICON", "GUEST_ICON", "ALIVE"})
            for (int i = 0; i < 16; ++i) Child<KQComponent>(view, (part + std::to_string(i)).c_str());
        for (const char* part : {"PLAYER", "SOLO_RANK", "GUEST", "SCORE_OR_KILLS", "DEATHS"})
            for (int i = 0; i < 16; ++i) Child<KQTextComponent>(view, (part + std::to_string(i)).c_str());
        board_->Finish();
        // The game state points at a member of this fixture, so TearDown clears the pointer before
        // game_ is destroyed.
        state_.mGameDescription = &game_;
    }
    void TearDown() override {
        state_.mGameDescription = nullptr;
        ScreensTest::TearDown();
    }
    // A multiplayer game of the lobby configuration and respawn type, the board shown.
    void Play(std::int32_t lobby, std::int32_t respawn) {
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
        game_.SetLobbyConfig(lobby);
        game_.SetRespawnType(respawn);
        // Hiding first makes each call a fresh show, which refreshes at once. Without it, a second
        // Play in the same test would depend on the refresh timer.
        board_->Show(false);
        board_->Show(true);
    }
    // A missing text component gives "?", which matches no expected value, so the test fails on
    // the comparison instead of crashing.
    static std::u16string TextOf(const KQTextComponent* text) { return text ? std::u16string(text->GetText().CStr()) : u"?"; }
    std::vector<std::u16string> Players() const {
        std::vector<std::u16string> out;
        for (std::uint32_t i = 0; i < board_->GetRowsUsed(); ++i) out.push_back(TextOf(board_->GetRow(i).player));
        return out;
    }

    TestBoard* board_ = nullptr;
    VokGameInfo game_;
};

TEST_F(ScoreBoardTest, ASoloGameListsThePlayersByRankWithTheirCompanysScore) {
    // Ranks 2, 1, 3 are added in that order, so neither the order of adding nor that of the ids
    // yields the expected S2, S1, S3.
    board_->AddCompany(2, 20, {{1, 2}});
    board_->AddCompany(2, 10, {{2, 1}});
    board_->AddCompany(2, 30, {{3, 3}});
    Play(ScoreBoard::kLobbySolo, 1);
    EXPECT_EQ(board_->GetView(), 1);
    EXPECT_EQ(Players(), (std::vector<std::u16string>{u"S2", u"S1", u"S3"}));
    EXPECT_EQ(TextOf(board_->GetRow(0).score), u"10");
    EXPECT_EQ(TextOf(board_->GetRow(2).score), u"30");
    EXPECT_EQ(TextOf(board_->GetRow(1).rank), u"2");
    EXPECT_TRUE(board_->GetRow(0).rank->IsVisible());
    // Passes whether the unused row is hidden or merely emptied.
    EXPECT_FALSE(board_->GetRow(3).player->IsVisible() && !TextOf(board_->GetRow(3).player).empty()) << "rows past the players stay cleared";

    ScoreBoard::RankEntry entries[] = {{3, 0}, {1, 1}, {2, 2}, {1, 3}};
    ScoreBoard::SortByRank(entries, 4);
    // Equal neighbours are accepted, so the order among equal ranks is left open.
    for (std::uint32_t i = 1; i < 4; ++i) EXPECT_LE(entries[i - 1].rank, entries[i].rank);
}

TEST_F(ScoreBoardTest, WithoutRespawnsTheAliveMarksStandForTheDeaths) {
    board_->AddCompany(2, 0, {{1, 1}});
    board_->AddCompany(2, 0, {{2, 2}});
    board_->soldiers[2].down = true;
    board_->soldiers[2].deaths = 3;
    Play(ScoreBoard::kLobbySolo, 0);
    EXPECT_TRUE(board_->GetRow(0).alive->IsVisible());
    EXPECT_FALSE(board_->GetRow(0).deaths->IsVisible());
    EXPECT_FALSE(board_->GetRow(1).alive->IsVisible()) << "a down player's mark is gone";

    Play(ScoreBoard::kLobbySolo, 1);
    EXPECT_FALSE(board_->GetRow(0).alive->IsVisible());
    EXPECT_TRUE(board_->GetRow(1).deaths->IsVisible());
    // A player who is down counts as one death more than recorded: 3 + 1 = 4.
    EXPECT_EQ(TextOf(board_->GetRow(1).deaths), u"4") << "three deaths and down now";
}

TEST_F(ScoreBoardTest, ATeamGameListsTheSquadOfTheFirstRankFirst) {
    // Squad 0 holds the ranks 1 and 3, squad 1 the rank 2. Listing by rank alone would give S1,
    // S5, S2, so the expected orders show that squads stay together.
    board_->AddCompany(0, 50, {{1, 1}, {2, 3}});
    board_->AddCompany(1, 70, {{5, 2}});
    const struct {
        std::int32_t firstRank;
        std::vector<std::u16string> order;
        std::u16string firstTitle;
    } cases[] = {{1, {u"S1", u"S2", u"S5"}, u"50"}, {2, {u"S5", u"S1", u"S2"}, u"70"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstRank);
        // Decides which squad leads: 1 is the rank of S1 in squad 0, 2 that of S5 in squad 1.
        // Within a squad the players still follow their ranks.
        board_->firstRank = c.firstRank;
        Play(ScoreBoard::kLobbyTeam, 1);
        EXPECT_EQ(Players(), c.order);
        EXPECT_EQ(TextOf(dynamic_cast<KQTextComponent*>(board_->FindChild("SCORE_VIEW", "SQUAD_TITLES0"))), c.firstTitle);
        // Within each case the two figures differ: 10 kills against a score of 50 for S1, 50
        // against 70 for S5.
        EXPECT_EQ(TextOf(board_->GetRow(0).score), std::u16string(c.order[0] == u"S1" ? u"10" : u"50")) << "kills, not the company score";
    }
    // One squad alone lists nobody.
    board_->companies.pop_back();
    Play(ScoreBoard::kLobbyTeam, 1);
    EXPECT_EQ(board_->GetRowsUsed(), 0u);
}

TEST_F(ScoreBoardTest, NoMoreRowsThanSixteenOrTheNetworksPlayers) {
    for (std::int32_t i = 0; i < 20; ++i) board_->AddCompany(2, i, {{100 + i, i + 1}});
    Play(ScoreBoard::kLobbySolo, 1);
    EXPECT_EQ(board_->GetRowsUsed(), ScoreBoard::kMaxRows);
    // An index counted from 0, so 4 allows five rows. Refresh is called directly, without waiting
    // for the timer.
    board_->lastPlayer = 4;
    board_->Refresh();
    EXPECT_EQ(board_->GetRowsUsed(), 5u);
    EXPECT_EQ(ScoreBoard::RowLimit(-1), 16u);
    EXPECT_EQ(ScoreBoard::RowLimit(40), 16u);
}

TEST_F(ScoreBoardTest, EachShowRefreshesAtOnceThenEveryHalfSecond) {
    board_->now = 1000;
    board_->Show(true);
    EXPECT_EQ(board_->GetView(), 0) << "single play shows the co-op view";
    EXPECT_TRUE(board_->FindChild("SP_COOP_VIEW")->IsVisible());
    EXPECT_FALSE(board_->FindChild("SCORE_VIEW")->IsVisible());
    // The number of refreshes per show is taken as measured instead of assumed to be one; the
    // later sums rest on it.
    const std::uint32_t shown = board_->GetRefreshCount();
    EXPECT_GE(shown, 1u);
    // The show at 1000 makes the next refresh due at 1500, so 1499 is the last moment without one.
    board_->now = 1499;
    board_->UpdateRenderNode();
    EXPECT_EQ(board_->GetRefreshCount(), shown);
    board_->now = 1500;
    board_->UpdateRenderNode();
    EXPECT_EQ(board_->GetRefreshCount(), shown + 1);
    // Shown again within the second: at once, whatever the timer says.
    board_->Show(false);
    board_->now = 1600;
    board_->Show(true);
    // The first show, the timed refresh and the second show add up to shown + 1 + shown.
    EXPECT_EQ(board_->GetRefreshCount(), 2 * shown + 1);
    // The show at 1600 restarted the timer, so the next refresh is due at 2100. Had the old rhythm
    // from 1500 gone on, one would have come at 2000 and been counted here.
    board_->now = 2099;
    board_->UpdateRenderNode();
    EXPECT_EQ(board_->GetRefreshCount(), 2 * shown + 1);
}

}  // namespace
}  // namespace screens_test
