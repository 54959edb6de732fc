// The multiplayer results screen over companies, soldiers and a score table given by hand: the
// legend by role, the automatic continue, the solo and team orders from live data and from the
// host's table, the statistics page, the highlight, the host's A and the lobby word it sends.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/LiveMessagesFixture.h"
#include "screens/MPAfterAction.h"
#include "screens/ScreensFixture.h"
#include "screens/VokScreenDialogs.h"
#include "state/records/ShooterData.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"

namespace screens_test {
namespace {

using presentation_test::MessageCounter;

// Casts each 16-bit character to one byte, so only ASCII survives intact, which is enough for the
// names and numbers compared here. A null string gives an empty result, the same as an empty one.
std::string Narrow(const KQUnicodeString& text) {
    std::string out;
    for (const char16_t* c = text.CStr(); c && *c; ++c) out += static_cast<char>(*c);
    return out;
}
// A null component reads as "?", so a child that is absent or fails its dynamic_cast shows up in a
// comparison as something other than a cleared text.
std::string TextOf(const KQTextComponent* text) { return text ? Narrow(text->GetText()) : "?"; }

// Replaces the screen's virtual queries about the session, the companies and the clock with plain
// fields that a test sets directly. The screen may read some of them only while it is being shown,
// so tests change them first and then call ShowAs again.
class TestResults : public MPAfterAction {
public:
    // The clock NowSeconds returns. It moves only when a test sets it, so elapsed time is exact.
    float now = 0.0f;
    bool host = true, master = true, waiting = false, won = true, campaign = false;
    // Held through unique_ptr so that a Company keeps its address as the vector grows; the
    // references AddCompany returned and the pointers CompanyAt gave out stay good until the
    // vector is cleared.
    std::vector<std::unique_ptr<Company>> companies;
    std::map<std::int32_t, Soldier> soldiers;
    // Keyed by soldier id. LiveRecord hands out the address inside the map, so a test can edit a
    // record after ShowAs and the screen reads the edit through the same object.
    std::map<std::int32_t, ShooterData> records;
    // First index is the squad: the tests use 0 for Blue, 1 for Gold and 2 for players of no
    // squad. Second index is the entry within it, and gaps between the entries in use are allowed.
    ShooterData table[3][16];

    // A company of one player platoon holding the soldiers (id, rank), named "S<id>".
    Company& AddCompany(std::int32_t squad, std::int32_t score, std::vector<std::pair<std::int32_t, std::uint16_t>> soldierRanks) {
        // Soldiers and records are separate maps filled under the same id, so a test can remove
        // the soldier and still keep the team membership and the record with its rank.
        auto company = std::make_unique<Company>(KQString("C"), 0);
        company->SetSquad(squad);
        company->SetScore(score);
        Platoon* platoon = company->AddPlatoon(0, KQString("P"));
        platoon->MarkHasPlayers();
        FireTeam* team = platoon->AddFireTeam(0, KQString("F"));
        std::uint32_t index = 0;
        for (const auto& [id, rank] : soldierRanks) {
            // The member index counts up from 0 in the order of the list, while the rank comes
            // from the pair, so the two orders can be made to differ.
            team->AddMember(index++, id);
            Soldier& soldier = soldiers[id];
            soldier.name.Set(("S" + std::to_string(id)).c_str());
            soldier.objectID = id;
            soldier.squad = squad;
            records[id].SetPlace(rank);
        }
        companies.push_back(std::move(company));
        return *companies.back();
    }
    // A table entry of the squad, present, with its name, rank and score.
    ShooterData& Entry(std::uint32_t squad, std::uint32_t at, const char* name, std::uint16_t rank, std::uint16_t kills) {
        // Indexes the array directly, so squad must be below 3 and at below 16; TableEntry wraps
        // its arguments, this does not. The returned reference is the table's own entry, and later
        // edits through it are seen by the screen.
        ShooterData& entry = table[squad][at];
        entry.SetFlag(kShooterFlag_Present, true);
        entry.SetName(KQString(name));
        entry.SetPlace(rank);
        entry.SetSquad(static_cast<std::int32_t>(squad));
        // Counter 2 holds the kills: the team rows, FIELD0 of the statistics page and the co-op
        // total are all checked against it.
        entry.mCounters[2] = kills;
        return entry;
    }

protected:
    float NowSeconds() const override { return now; }
    std::uint32_t CompanyCount() const override { return static_cast<std::uint32_t>(companies.size()); }
    const Company* CompanyAt(std::uint32_t i) const override { return i < companies.size() ? companies[i].get() : nullptr; }
    // Copies the soldier out. For an unknown id it returns false and leaves out as it was, which
    // is how a test makes a soldier gone.
    bool FindSoldier(std::int32_t id, Soldier& out) const override {
        const auto found = soldiers.find(id);
        if (found == soldiers.end()) return false;
        out = found->second;
        return true;
    }
    const ShooterData* LiveRecord(std::int32_t id) const override {
        const auto found = records.find(id);
        return found == records.end() ? nullptr : &found->second;
    }
    // The remainders keep every index inside the array: entry 16 reads entry 0 again, and squad 3
    // reads squad 0.
    const ShooterData& TableEntry(std::uint32_t squad, std::uint32_t entry) const override { return table[squad % 3][entry % 16]; }
    // The player's company is the first one added, and its platoon 0 exists because AddCompany
    // creates it. With no companies the index is -1 and the platoon null.
    const Platoon* PlayersPlatoon(std::int32_t& company) const override {
        company = companies.empty() ? -1 : 0;
        return companies.empty() ? nullptr : companies[0]->GetPlatoon(0);
    }
    bool MissionWon() const override { return won; }
    bool InCampaign() const override { return campaign; }
    bool IsHost() const override { return host; }
    bool IsNetworkMaster() const override { return master; }
    bool IsWaiting() const override { return waiting; }
};

// Builds the screen with a child for every name listed in SetUp, and gives the tests ShowAs to
// open it in a given lobby and Names and Legend to read back what it shows.
class MPAfterActionTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        results_ = Screen(new TestResults(), "MPAFTER_ACTION");
        // A bare container is enough for the lobby: the tests only ask whether it was opened.
        Screen(new VokSceneContainer(), "GAME_LOBBY");
        auto* score = Child<KQContainer>(results_, "SCORE_VIEW");
        for (const char* name : {"DETAIL_BAR0", "DETAIL_BAR1", "TITLES0", "TITLES1", "SOLO_TITLE", "SQUAD_TITLES0", "SQUAD_TITLES1"})
            Child<KQTextComponent>(score, name);
        // Sixteen of each part, numbered 0 to 15, as many as one squad has entries in the table.
        // Icons and backs are plain components; the parts in the next loop must be text components
        // because their text is read back.
        for (const char* part : {"ROW", "LOCAL_PLAYER_ICON", "HOST_ICON", "GUEST_ICON", "ALIVE"})
            for (int i = 0; i < 16; ++i) Child<KQComponent>(score, (part + std::to_string(i)).c_str());
        for (const char* part : {"PLAYER", "SOLO_RANK", "GUEST", "SCORE_OR_KILLS", "DEATHS"})
            for (int i = 0; i < 16; ++i) Child<KQTextComponent>(score, (part + std::to_string(i)).c_str());
        auto* stat = Child<KQContainer>(results_, "STAT_VIEW");
        Child<KQTextComponent>(stat, "PLAYER");
        for (int i = 0; i < 13; ++i) Child<KQTextComponent>(stat, ("FIELD" + std::to_string(i)).c_str());
        for (int i = 0; i < 8; ++i) Child<KQTextComponent>(stat, ("KILL_NAME" + std::to_string(i)).c_str());
        for (int i = 0; i < 8; ++i) Child<KQComponent>(stat, ("KILL_GUEST_ICON" + std::to_string(i)).c_str());
        auto* coop = Child<KQContainer>(results_, "COOP_VIEW");
        for (const char* name : {"MISSION_INFO", "MISSION_WON", "TOTAL_VALUE"}) Child<KQTextComponent>(coop, name);
        for (const char* part : {"SCORE_NAMES", "SCORE_VALUES"})
            for (int i = 0; i < 6; ++i) Child<KQTextComponent>(coop, (part + std::to_string(i)).c_str());
        Child<KQComponent>(coop, "PREV");
        Child<KQComponent>(coop, "NEXT");
        countdown_ = Child<KQTextComponent>(results_, "LAUNCH_COUNT_DOWN");
        root_->UpdatePosition();
        // Comes after the last child is added, so the whole tree is in place when the screen
        // finishes its setup.
        results_->Finish();
        // The state gets the address of a fixture member, so TearDown has to clear it before the
        // fixture is destroyed.
        state_.mGameDescription = &game_;
    }
    void TearDown() override {
        // Done before the base teardown, while the screen still exists.
        results_->UnregisterHandlers();
        state_.mGameDescription = nullptr;
        ScreensTest::TearDown();
    }
    // Set host before calling this, because the game state's mode is picked from it.
    void ShowAs(std::int32_t lobby, std::int32_t respawn = 1) {
        state_.SetGameState(kGameStatePhase_PostAction, results_->host ? kGameStateMode_MultiplayerServer
                                                                      : kGameStateMode_MultiplayerClient);
        game_.SetLobbyConfig(lobby);
        game_.SetRespawnType(respawn);
        // Hiding first turns each call into a fresh showing, so one test can change its data and
        // call ShowAs several times.
        results_->Show(false);
        results_->Show(true);
    }
    // Goes through the displayed count and not all sixteen rows, so comparing the result checks
    // the number of players along with their order.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (int i = 0; i < results_->GetNumPlayersDisplayed(); ++i) out.push_back(TextOf(results_->GetRow(i).mName));
        return out;
    }
    // The order is A, B, Y, X, START, with Y ahead of X; the expected lists in the tests follow
    // it.
    std::vector<bool> Legend() const {
        return {root_->IsLegendA(), root_->IsLegendB(), root_->IsLegendY(), root_->IsLegendX(), root_->IsLegendStart()};
    }

    TestResults* results_ = nullptr;
    KQTextComponent* countdown_ = nullptr;
    VokGameInfo game_;
};

TEST(MPAfterActionRule, TimesHitPercentsAndTheContinueTimer) {
    // 3599.6 seconds rounds up to 3600 before it is split, giving 1:00:00 and not 59:60. The hours
    // appear only once there are any: 125 seconds is 02:05.
    EXPECT_EQ(Narrow(MPAfterAction::ElapsedText(59 * 60 + 59.6f)), "1:00:00");
    EXPECT_EQ(Narrow(MPAfterAction::ElapsedText(125.0f)), "02:05");
    EXPECT_EQ(Narrow(MPAfterAction::ElapsedText(0.0f)), "00:00");
    struct Shots {
        std::uint16_t first, second;
        // 7 of 9 is 77.8 and rounds to 78. Zero in the first number gives 0 instead of a division
        // by zero, and 7 of 5 is held at 100.
        std::uint32_t percent;
    } shots[] = {{9, 7, 78}, {0, 5, 0}, {5, 7, 100}, {3, 1, 33}};
    for (const Shots& s : shots) EXPECT_EQ(MPAfterAction::HitPercent(s.first, s.second), s.percent) << s.first << "/" << s.second;
    struct Timer {
        float timer, shownFor;
        // Only the whole seconds of the timer count: 3.7 is due at 3.0, and 0.5 has none, so it is
        // not due even after 1000 seconds.
        bool due;
    } timers[] = {{0.0f, 1000.0f, false}, {0.5f, 1000.0f, false}, {3.0f, 2.9f, false}, {3.0f, 3.0f, true}, {3.7f, 3.0f, true}};
    for (const Timer& t : timers) EXPECT_EQ(MPAfterAction::ContinueDue(t.timer, t.shownFor), t.due) << t.timer << " " << t.shownFor;
    // The terms add up to 2129, and the expected score is twice that, 4258.
    EXPECT_EQ(MPAfterAction::SoldierScore(1, 1, 1, false, true, true), 2 * (3 + 6 + 20 + 100 + 2000));
}

TEST_F(MPAfterActionTest, TheLegendFollowsTheConsolesRole) {
    struct Case {
        const char* role;
        bool host, waiting;
        std::vector<bool> legend;  // A, B, Y, X, START
    } cases[] = {
        {"host", true, false, {true, true, true, true, true}},
        {"client", false, false, {false, false, true, false, true}},
        {"waiting client", false, true, {false, true, false, false, true}},
    };
    results_->AddCompany(2, 5, {{3, 1}});  // live data: Y pages
    for (const Case& c : cases) {
        results_->host = c.host;
        results_->waiting = c.waiting;
        ShowAs(MPAfterAction::kLobbySolo);
        EXPECT_EQ(Legend(), c.legend) << c.role;
        EXPECT_EQ(results_->IsLocalWaiting(), c.waiting) << c.role;
    }
    // While the host counts down to the next round only Y and START stay.
    results_->host = true;
    results_->waiting = false;
    ShowAs(MPAfterAction::kLobbySolo);
    Deliver(kMsgID_LaunchCountdown, kLocal, [](KQGameMessage& msg) {
        msg.AddPayload(true);
        // The cast makes the count an unsigned short; a bare 4 would be an int.
        msg.AddPayload(static_cast<unsigned short>(4));
    });
    EXPECT_TRUE(countdown_->IsVisible());
    EXPECT_EQ(TextOf(countdown_), "4");
    EXPECT_EQ(Legend(), (std::vector<bool>{false, false, true, false, true}));
}

TEST_F(MPAfterActionTest, AfterALostCampaignMissionTheHostHasNoX) {
    struct Case {
        bool campaign, won, x;
    } cases[] = {{false, false, true}, {true, true, true}, {true, false, false}};
    for (const Case& c : cases) {
        results_->campaign = c.campaign;
        results_->won = c.won;
        ShowAs(MPAfterAction::kLobbyCoop);
        EXPECT_EQ(root_->IsLegendX(), c.x) << c.campaign << c.won;
        EXPECT_TRUE(root_->IsLegendA());
    }
}

TEST_F(MPAfterActionTest, SoloRowsGoByRankFromLiveDataOrTheHostsTable) {
    // The company with the higher score is added first but holds rank 2, so neither score order
    // nor insertion order could produce the expected S8, S7.
    results_->AddCompany(2, 20, {{7, 2}});
    results_->AddCompany(2, 10, {{8, 1}});
    ShowAs(MPAfterAction::kLobbySolo);
    EXPECT_TRUE(results_->UsesLiveData());
    // The extra parentheses keep the preprocessor from splitting the braced list into macro
    // arguments at its commas.
    EXPECT_EQ(Names(), (std::vector<std::string>{"S8", "S7"}));
    EXPECT_EQ(TextOf(results_->GetRow(0).mScoreOrKills), "10") << "a solo row shows its company's score";
    EXPECT_EQ(TextOf(results_->GetRow(0).mSoloRank), "1");
    // Without companies the host's table fills the rows, ranks ascending, equal ranks in order.
    results_->companies.clear();
    // "Third" sits ahead of "First" in the table and entries 1, 2 and 4 are left unused, so the
    // rows must be both sorted and packed. The two of rank 3 keep their table order, 0 before 5.
    results_->Entry(2, 0, "Third", 3, 0);
    results_->Entry(2, 3, "First", 1, 0);
    results_->Entry(2, 5, "Also third", 3, 0);
    ShowAs(MPAfterAction::kLobbySolo);
    EXPECT_FALSE(results_->UsesLiveData());
    EXPECT_EQ(Names(), (std::vector<std::string>{"First", "Third", "Also third"}));
    EXPECT_EQ(results_->GetRow(3).mObjectID, -1);
    EXPECT_EQ(TextOf(results_->GetRow(3).mName), "") << "rows past the players stay cleared";
}

TEST_F(MPAfterActionTest, ATeamGameListsTheLeadingSquadFirstInItsColour) {
    // The table's Blue entry (0, 0) ranks 1: Blue leads, its score in the first title in 33.
    results_->Entry(0, 0, "Blue one", 1, 4);
    results_->Entry(1, 0, "Gold one", 2, 9);
    // With 4 in counter 2 and 1 in counter 12, the title below is expected to read 5, while Gold's
    // row shows its 9 kills.
    results_->table[0][0].mCounters[12] = 1;
    ShowAs(MPAfterAction::kLobbyTeam);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Blue one", "Gold one"}));
    const auto* titles = dynamic_cast<KQContainer*>(results_->FindChild("SCORE_VIEW"));
    auto* first = dynamic_cast<KQTextComponent*>(titles->FindChild("SQUAD_TITLES0"));
    EXPECT_EQ(TextOf(first), "5");
    EXPECT_EQ(results_->GetRow(0).mHostIcon->GetIndexedValue(0), static_cast<std::uint32_t>(MPAfterAction::kColorBlue))
        << "the leading squad's row in its colour";
    EXPECT_EQ(TextOf(results_->GetRow(1).mScoreOrKills), "9") << "a team row shows its kills";
    // Gold's entry ranks first once the table says so.
    results_->table[0][0].SetPlace(2);
    ShowAs(MPAfterAction::kLobbyTeam);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Gold one", "Blue one"}));
}

TEST_F(MPAfterActionTest, TheHighlightedRowOfNoSquadIsColourFourOn108) {
    results_->AddCompany(2, 5, {{3, 1}});
    results_->AddCompany(2, 1, {{4, 2}});
    ShowAs(MPAfterAction::kLobbySolo);
    const MPAfterAction::PlayerRow& top = results_->GetRow(0);
    EXPECT_EQ(results_->GetSelectedRow(), 0);
    EXPECT_EQ(top.mAlive->GetIndexedValue(0), 4u);
    EXPECT_EQ(top.mRowBack->GetIndexedValue(0), 108u);
    EXPECT_EQ(results_->GetRow(1).mAlive->GetIndexedValue(0), 107u);
    // Backs without the highlight differ by row: 17 here on row 1, and 14 on row 0 once the
    // highlight has left it.
    EXPECT_EQ(results_->GetRow(1).mRowBack->GetIndexedValue(0), 17u);
    // Down moves the highlight; on the last filled row it stays.
    for (int i = 0; i < 3; ++i) {
        // Three presses on two rows: the first goes from 0 to 1, and the other two must leave it
        // there. Each message is handed straight to the screen and then released by the test that
        // created it.
        KQGameMessage* down = KQGameMessage::Create(kMsgID_UIMessage);
        down->AddPayload(1);
        down->AddPayload(3);
        results_->ProcessMessage(down);
        down->Release();
    }
    EXPECT_EQ(results_->GetSelectedRow(), 1);
    EXPECT_EQ(results_->GetRow(1).mRowBack->GetIndexedValue(0), 108u);
    EXPECT_EQ(results_->GetRow(0).mRowBack->GetIndexedValue(0), 14u);
}

TEST_F(MPAfterActionTest, TheStatisticsPageShowsTheSelectedPlayersCountsAndKillers) {
    using live_messages_test::LiveStrings;
    // A named local so that it lasts to the end of the test, although its name is not read again.
    const LiveStrings strings;
    results_->AddCompany(2, 5, {{3, 1}});
    results_->AddCompany(2, 1, {{4, 2}});
    ShowAs(MPAfterAction::kLobbySolo);
    // The counts are written after the screen is shown but before the page is turned, so the page
    // has to take them from the live record.
    ShooterData& record = results_->records[3];
    record.mCounters[0] = 9;
    record.mCounters[1] = 7;
    record.mCounters[2] = 2;
    record.AddThreat(4);
    record.AddTarget(4);
    record.AddTarget(4);
    // Turns from the scores to the statistics; the second call further down turns back.
    results_->OnDelete();
    EXPECT_EQ(results_->GetPage(), MPAfterAction::kPageStats);
    const auto* stat = dynamic_cast<KQContainer*>(results_->FindChild("STAT_VIEW"));
    auto text = [&](const char* name) { return TextOf(dynamic_cast<KQTextComponent*>(stat->FindChild(name))); };
    EXPECT_EQ(text("PLAYER"), "1" + LiveStrings::Of(screens::kBracketOpen) + "S3" + LiveStrings::Of(screens::kBracketClose))
        << "the rank, the name in brackets";
    EXPECT_EQ(text("FIELD0"), "2");
    // 7 of 9 from counters 1 and 0, rounded from 77.8.
    EXPECT_EQ(text("FIELD1"), "78");
    // One threat by soldier 4 gives the count 1 beside the name S4; the two targets on the same
    // soldier give FIELD9 its 2 under a single name.
    EXPECT_EQ(text("FIELD4"), "1");
    EXPECT_EQ(text("KILL_NAME0"), "S4");
    EXPECT_EQ(text("FIELD9"), "2");
    EXPECT_EQ(text("KILL_NAME4"), "S4");
    EXPECT_EQ(text("FIELD5"), "") << "one killer only";
    EXPECT_TRUE(stat->IsVisible());
    EXPECT_FALSE(results_->FindChild("SCORE_VIEW")->IsVisible());
    results_->OnDelete();
    EXPECT_EQ(results_->GetPage(), MPAfterAction::kPageScore);
}

TEST_F(MPAfterActionTest, AGoneSoldierIsARowClearedNeverAGuest) {
    results_->AddCompany(2, 5, {{3, 1}});
    results_->soldiers[3].guest = true;  // guest information without a player slot
    ShowAs(MPAfterAction::kLobbySolo);
    EXPECT_FALSE(results_->GetRow(0).mGuestIcon->IsVisible());
    EXPECT_TRUE(results_->GetRow(0).mName->IsVisible());
    // The company still lists id 3 and its record is still there; only FindSoldier fails now, and
    // that alone must clear the row.
    results_->soldiers.clear();
    ShowAs(MPAfterAction::kLobbySolo);
    EXPECT_EQ(TextOf(results_->GetRow(0).mName), "");
    EXPECT_EQ(results_->GetRow(0).mObjectID, -1);
}

TEST_F(MPAfterActionTest, TheHostsATakesEveryConsoleToTheLobby) {
    ScreenMessages screens;
    // Created before the accept, so that they count the messages it sends.
    MessageCounter closes(kMsgID_CloseAllScreens), resets(kMsgID_ResetMission), takes(kMsgID_TakeServerSemaphore),
        releases(kMsgID_ReleaseServerSemaphore);
    ShowAs(MPAfterAction::kLobbySolo);
    results_->OnAccept();
    // The accept is checked only after the manager has had an update, here and in the client's
    // half below.
    mgr_->Update();
    EXPECT_NE(std::find(screens.log.begin(), screens.log.end(), "194 MPAFTER_ACTION>GAME_LOBBY own"), screens.log.end())
        << testing::PrintToString(screens.log);
    EXPECT_GE(closes.Count(), 1);
    EXPECT_EQ(resets.Count(), 1);
    EXPECT_EQ(takes.Count(), 1);
    EXPECT_EQ(releases.Count(), 1);
    // A client's A does nothing.
    results_->host = false;
    ShowAs(MPAfterAction::kLobbySolo);
    // Drops what was logged so far, so that anything left in the log comes from the client's A.
    screens.log.clear();
    results_->OnAccept();
    mgr_->Update();
    EXPECT_TRUE(screens.log.empty()) << testing::PrintToString(screens.log);
}

TEST_F(MPAfterActionTest, TheAfterActionTimerContinuesOnlyWhenItHasWholeSeconds) {
    ScreenMessages screens;
    // Searches the log from the start of the test, so each false result also covers the steps
    // before it.
    auto lobbyOpened = [&] {
        return std::find(screens.log.begin(), screens.log.end(), "194 MPAFTER_ACTION>GAME_LOBBY own") != screens.log.end();
    };
    for (float timer : {0.0f, 0.5f}) {
        game_.SetAARTimer(timer);
        ShowAs(MPAfterAction::kLobbySolo);
        results_->now = 500.0f;
        results_->UpdateRenderNode();
        mgr_->Update();
        EXPECT_FALSE(lobbyOpened()) << timer;
        // Back to 0 before the next showing. If the clock stayed at 500, the next round would set
        // it to 500 again and no time would have passed on screen, so the check would prove
        // nothing.
        results_->now = 0.0f;
    }
    game_.SetAARTimer(5.0f);
    ShowAs(MPAfterAction::kLobbySolo);
    results_->now = 4.9f;
    results_->UpdateRenderNode();
    mgr_->Update();
    EXPECT_FALSE(lobbyOpened());
    results_->now = 5.0f;
    results_->UpdateRenderNode();
    mgr_->Update();
    EXPECT_TRUE(lobbyOpened());
}

TEST_F(MPAfterActionTest, AClientFollowsTheHostToTheLobbyAndNothingElse) {
    results_->host = false;
    ShowAs(MPAfterAction::kLobbySolo);
    constexpr KQSystemIDValue kHost = 1, kOther = 2;
    // Makes system 1 the master on every channel, so that the sender is what separates the host's
    // word from another client's.
    for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, kHost);
    auto word = [&](KQSystemIDValue from, const char* target) {
        Deliver(kMsgID_OpenScreen, from, [&](KQGameMessage& msg) {
            msg.AddPayload("MPAFTER_ACTION");
            msg.AddPayload(target);
            msg.AddPayload(true);
        });
    };
    // The refused words come before the accepted one: once the lobby is open, a wrongly obeyed
    // word could no longer be told apart.
    word(kOther, "GAME_LOBBY");
    EXPECT_FALSE(Visible("GAME_LOBBY")) << "another client's word";
    word(kHost, "MAIN");
    EXPECT_FALSE(Visible("MAIN")) << "the host opens the lobby and nothing else";
    // The host's close of every screen comes first: the word still finds the lobby.
    results_->Show(false);
    word(kHost, "GAME_LOBBY");
    EXPECT_TRUE(Visible("GAME_LOBBY"));
}

TEST_F(MPAfterActionTest, ACoopRoundShowsTheSummaryFromTheTableOnAWaitingConsole) {
    results_->waiting = true;
    results_->host = false;
    ShooterData& a = results_->Entry(0, 0, "A", 1, 3);
    a.SetFlag(kShooterFlag_Won, true);
    a.mCounters[4] = 1;  // a teammate killed, taken off the kills
    ShooterData& b = results_->Entry(0, 1, "B", 1, 2);
    b.SetFlag(kShooterFlag_Dead, true);
    ShowAs(MPAfterAction::kLobbyCoop);
    EXPECT_EQ(results_->GetPage(), MPAfterAction::kPageCoop);
    EXPECT_TRUE(results_->IsCoopSummary());
    EXPECT_FALSE(results_->UsesLiveData());
    // Kills less teammates killed, over both entries: 3 - 1 + 2 = 4. With B's kills raised to 5
    // below, it becomes 3 - 1 + 5 = 7.
    EXPECT_EQ(Narrow(results_->GetCoopValue(2)), "4");
    EXPECT_EQ(Narrow(results_->GetCoopValue(5)), "1") << "one soldier up";
    EXPECT_EQ(Narrow(results_->GetCoopValue(6)), "3") << "entry (0, 0)'s score";
    EXPECT_TRUE(results_->FindChild("COOP_VIEW")->IsVisible());
    // A new table from the host rebuilds the values.
    results_->table[0][1].mCounters[2] = 5;
    // The screen is not shown again here, so the new total has to come from handling this message.
    Deliver(kMsgID_DownloadScoreBoardStats, kLocal);
    EXPECT_EQ(Narrow(results_->GetCoopValue(2)), "7");
}

}  // namespace
}  // namespace screens_test
