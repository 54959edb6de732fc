// The leaderboard screens: the choice steps and their way back, the download asked with the
// game type's board and the filter, and the page of at most ten rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/gametype/GameTypeFile.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "online/components/KQXboxOnlineStats.h"
#include "screens/LiveMessagesFixture.h"
#include "screens/ScreensFixture.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/VokDataTable.h"

namespace screens_test {
namespace {

// Three game types: a co-operative one of lobby kind 1 with two missions, a team game
// (board 12) of kind 4 and a solo game of kind 3 without a board of its own.
class BoardData : public IVokDataMgr {
public:
    BoardData() : mGameTypes(8) {
        // Each pair is a lobby kind and a board id, and -1 stands for no board. The position gives
        // the table index: 0 for the co-operative type, 1 for the team game, 2 for the solo game.
        const std::pair<std::int32_t, std::int32_t> types[] = {{1, 10}, {4, 12}, {3, -1}};
        for (const auto& [lobby, board] : types) {
            auto* type = new GameTypeFile();
            type->SetName(KQString(("type" + std::to_string(lobby)).c_str()));
            type->SetLobbyConfig(lobby);
            type->SetLeaderBoardId(board);
            mGameTypes.Append(type);
        }
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Only the game types exist here; a request for another table gets null.
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::GameTypes ? &mGameTypes : nullptr;
    }
    // The result holds table indexes, not lobby kinds: kind 4 gives the single entry 1. The array
    // is cleared first, so nothing from an earlier call remains.
    void GetGameTypesOfLobby(std::int32_t lobby, KQArray<std::uint16_t>& lists) override {
        lists.Clear();
        for (std::uint16_t i = 0; i < mGameTypes.Count(); ++i)
            if (mGameTypes.Get(i)->GetLobbyConfig() == lobby) lists.Add(i);
        // The lists gathered by file-name prefix follow the game types of their kind.
        if (pseudoLists && lobby == 1)
            for (std::uint16_t list : {kVehicleList, kMissionList}) lists.Add(list);
    }
    // These three answers depend on pseudoLists as well, so with the flag off the numbers 3 to 5
    // are not recognised as lists at all.
    bool IsSinglePlayerVehicleList(std::uint32_t list) override { return pseudoLists && list == kVehicleList; }
    bool IsSinglePlayerMissionList(std::uint32_t list) override { return pseudoLists && list == kMissionList; }
    bool IsCoopMissionList(std::uint32_t list) override { return pseudoLists && list == kCoopList; }

    // The values start right after the last table index, 2, so a list number can never be mistaken
    // for a game type. With pseudoLists set, kind 1 yields 0, 3 and 4; kCoopList is recognised but
    // not handed out.
    static constexpr std::uint16_t kVehicleList = 3, kMissionList = 4, kCoopList = 5;
    bool pseudoLists = false;
    // Only list 0 has missions. The 3 and 4 added here are mission indexes and have nothing to do
    // with the list numbers of the same value; another list gets an empty array and 0.
    std::uint32_t GetMissionIndices(std::uint32_t list, KQArray<std::uint16_t>& indices) override {
        indices.Clear();
        if (list == 0)
            for (std::uint16_t m : {3, 4}) indices.Add(m);
        return indices.Size();
    }

private:
    VokDataTable<GameTypeFile> mGameTypes;
};

// Tests play the service by hand: they fill entries, set busy for a running download, and deliver
// the completion message themselves.
struct BoardOnline : IKQXboxOnlineMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    // The list may be empty but is never null; the null case is tested by calling FillList
    // directly.
    const KQArray<UserStatistic>* GetLeaderBoardEntries() const override { return &entries; }
    bool IsStatDownloadInProgress() const override { return busy; }
    KQArray<UserStatistic> entries;
    bool busy = false;
};

// The downloads asked: "board filter".
struct Downloads {
    Downloads() {
        KQGameMessageHandler<Downloads>::Register(this, kMsgID_DownloadStatsFromOnlineService, &Downloads::On,
                                                  KQSenderRights::Anyone());
    }
    // Tests destroy this object before the message manager goes, but the manager is still checked
    // for null before the registration is removed.
    ~Downloads() {
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get())
            mgr->UnregisterProcessor(kMsgID_DownloadStatsFromOnlineService, this);
    }
    void On(KQGameMessage* msg) {
        // Payload 0 is the board and payload 1 the filter, so board 12 with filter 1 is kept as
        // "12 1". Further payloads are not looked at.
        asked.push_back(std::to_string(msg->GetPayloadInt(0)) + " " + std::to_string(msg->GetPayloadInt(1)));
    }
    std::vector<std::string> asked;
};

UserStatistic Entry(const char* tag, std::int32_t rank, std::int32_t marks = 0) {
    UserStatistic entry;
    entry.gamertag.Set(tag);
    entry.rank = rank;
    // The score falls as the rank rises, so rank 10 has 990. A rank above 1000 would go negative
    // and turn into a huge unsigned number.
    entry.rating = static_cast<std::uint64_t>(1000 - rank);
    entry.rankRange = marks;
    return entry;
}

// A null component reads as an empty text. Each wide character is cut to one char, so only ASCII
// comes through unchanged.
std::string Narrow(const KQTextComponent* text) {
    if (!text) return "";
    const KQUnicodeString& wide = text->GetText();
    return std::string(wide.CStr(), wide.CStr() + wide.Length());
}

class LeaderboardTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        previousData_ = IVokDataMgr::Set(&data_);
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
        downloads_ = std::make_unique<Downloads>();
    }
    void TearDown() override {
        // The recorder goes first, before the base class is torn down; the two managers are then
        // put back before data_ and online_ are destroyed with the fixture.
        downloads_.reset();
        IKQXboxOnlineMgr::Set(previousOnline_);
        IVokDataMgr::Set(previousData_);
        ScreensTest::TearDown();
    }
    void OpenFilter() {
        Deliver(kMsgID_OpenScreen, kLocal, [](KQGameMessage& msg) {
            msg.AddPayload("LIVE_FEATURES");
            msg.AddPayload("LEADERBOARD_FILTER");
            msg.AddPayload(true);
        });
    }
    // A row of the current step chosen.
    void Pick(std::int32_t row) {
        // Pick works on FILTER_LIST only. The map step has its own list, MAP_LIST, so tests use
        // Select there.
        auto* list = dynamic_cast<BarrelList*>(filter_->FindChild("FILTER_LIST"));
        list->SelectItem(row);
        Choose(filter_, "FILTER_LIST");
    }
    void Back() {
        // The screen is called directly, and the update then handles what it queued, such as a
        // change of screen.
        filter_->OnBack();
        mgr_->Update();
    }

    BoardData data_;
    BoardOnline online_;
    std::unique_ptr<Downloads> downloads_;

private:
    IVokDataMgr* previousData_ = nullptr;
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
};

TEST_F(LeaderboardTest, TheStepsOfALobbyKindAndTheFixedBoardForthAndBack) {
    OpenFilter();
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepLobby);
    // The four rows are lobby kind 1, the fixed board, kind 4 and kind 3, in that order; the Pick
    // calls in the tests below rely on it.
    EXPECT_EQ(filter_->GetItemCount(), 4);
    // The team games: their game type, the filter, then the download of board 12.
    Pick(2);
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepGameType);
    // Only one game type has lobby kind 4, so the list has one row, and picking it selects board
    // 12.
    EXPECT_EQ(filter_->GetItemCount(), 1);
    Pick(0);
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepFilter);
    Back();
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepGameType);
    Pick(0);
    Pick(1);
    // The whole list is compared: stepping back and picking the game type a second time must not
    // have asked for anything.
    EXPECT_EQ(downloads_->asked, (std::vector<std::string>{"12 1"}));
    EXPECT_TRUE(Visible("LEADERBOARD_DISPLAY"));
    EXPECT_FALSE(Visible("LEADERBOARD_FILTER"));

    // Row 1 is the fixed board: no game type; back from the filter is the first step.
    downloads_->asked.clear();
    OpenFilter();
    // The last visit ended on the filter step, so two steps back lead over the game type to the
    // first step.
    Back();
    Back();
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepLobby);
    Pick(1);
    EXPECT_TRUE(filter_->IsFixedBoard());
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepFilter);
    // With the fixed board the game type step was never taken, so one step back is enough here
    // where the team game needed two.
    Back();
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepLobby);
    Pick(1);
    // The team filter adds the team step; the request still carries filter 3.
    Pick(3);
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepTeam);
    EXPECT_EQ(filter_->GetItemCount(), 4);
    Back();
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepFilter);
    Pick(3);
    Pick(2);
    // The fixed board is asked for as board 1. The recorder keeps only board and filter, so the
    // chosen team, row 2, leaves no trace in this text.
    EXPECT_EQ(downloads_->asked, (std::vector<std::string>{"1 3"}));

    // Back from the first step: the features menu.
    OpenFilter();
    while (filter_->GetStep() != MPLeaderboardFilter::kStepLobby) Back();
    // The step is known to be the first one now, so this Back leaves the screen instead of
    // changing the step.
    Back();
    EXPECT_FALSE(Visible("LEADERBOARD_FILTER"));
    EXPECT_TRUE(Visible("LIVE_FEATURES"));
}

// The game type here does have a board, 10, so the empty request list comes from the map step and
// not from a lack of a board.
TEST_F(LeaderboardTest, LobbyKindOnesMapStepOpensTheDisplayWithoutARequest) {
    OpenFilter();
    Pick(0);
    Pick(0);
    EXPECT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepMap);
    // The two rows are the missions that BoardData reports for list 0.
    EXPECT_EQ(filter_->GetItemCount(), 2);
    EXPECT_TRUE(filter_->FindChild("MAP_LIST")->IsVisible());
    EXPECT_FALSE(filter_->FindChild("FILTER_LIST")->IsVisible());
    Select(filter_, filter_->FindChild("MAP_LIST"));
    EXPECT_TRUE(Visible("LEADERBOARD_DISPLAY"));
    EXPECT_TRUE(downloads_->asked.empty());
}

TEST_F(LeaderboardTest, TheListsWithoutAGameTypeFileAreNamedAndAskNothing) {
    // Lobby kind 1 lists its game type, then the vehicle missions and the single-player
    // missions, which have no file (and so no name or board) of their own.
    data_.pseudoLists = true;
    // Created before the screen opens, so that the texts are there when the rows are named.
    const live_messages_test::LiveStrings strings;
    OpenFilter();
    Pick(0);
    ASSERT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepGameType);
    auto* list = dynamic_cast<BarrelList*>(filter_->FindChild("FILTER_LIST"));
    // One game type and the two lists make three rows; the test stops here otherwise, since the
    // lines below read all of them.
    ASSERT_EQ(list->GetCount(), 3);
    using live_messages_test::LiveStrings;
    using live_messages_test::Narrow;
    // The using declarations hide the Narrow of this namespace, which takes a component, for the
    // rest of the test; here it is given strings.
    EXPECT_EQ(Narrow(list->GetItemText(0)), Narrow(data_.GetGameType(0)->GetDisplayName()));
    EXPECT_EQ(Narrow(list->GetItemText(1)), LiveStrings::Of(0xE0027A));
    EXPECT_EQ(Narrow(list->GetItemText(2)), LiveStrings::Of(0xE00275));
    // Row 2 is list 4, for which BoardData reports no missions. The map step is reached all the
    // same.
    Pick(2);
    ASSERT_EQ(filter_->GetStep(), MPLeaderboardFilter::kStepMap);
    Select(filter_, filter_->FindChild("MAP_LIST"));
    EXPECT_TRUE(downloads_->asked.empty());
}

TEST_F(LeaderboardTest, AGameTypeWithoutABoardOfItsOwnAsksNothing) {
    OpenFilter();
    // Row 3 leads to the solo game, whose board is -1. The last Pick, on the filter step, would
    // normally start the download; here it asks nothing and the screen stays open.
    Pick(3);
    Pick(0);
    Pick(0);
    EXPECT_TRUE(downloads_->asked.empty());
    EXPECT_TRUE(Visible("LEADERBOARD_FILTER"));
}

TEST_F(LeaderboardTest, TheDisplayWaitsForTheDownloadItAskedAndShowsTenRowsAtMost) {
    // Fifteen entries are more than the page holds, so the rows must stop at the tenth. Ranks
    // start at 1, one above the index.
    for (int i = 0; i < 15; ++i) online_.entries.Add(Entry(("Player" + std::to_string(i)).c_str(), i + 1, 2));
    online_.busy = true;
    Open("LEADERBOARD_DISPLAY");
    EXPECT_TRUE(waitBox_->IsVisible());
    EXPECT_FALSE(display_->GetRow(0).filled) << "nothing before the download ends";
    // The flag is cleared before the message is delivered, so that the display finds the download
    // finished when it handles it.
    online_.busy = false;
    Deliver(kMsgID_DownloadStatsFromOnlineServiceComplete, kLocal);
    EXPECT_FALSE(waitBox_->IsVisible());
    for (std::uint32_t i = 0; i < MPLeaderboardDisplay::kRows; ++i) EXPECT_TRUE(display_->GetRow(i).filled) << i;
    // The last row shows the entry at index 9: rank 10, and a score of 1000 - 10 = 990.
    const auto& row = display_->GetRow(9);
    EXPECT_EQ(Narrow(row.name), "Player9");
    EXPECT_EQ(Narrow(row.position), "10");
    EXPECT_EQ(Narrow(row.score), "990");
    EXPECT_EQ(Narrow(row.icon), "*");
    // Mark count 2: marks 0 and 1 shown, 2-4 hidden.
    for (std::uint32_t k = 0; k < MPLeaderboardDisplay::kRankMarks; ++k) EXPECT_EQ(row.marks[k]->IsVisible(), k < 2) << k;

    // A 1202 nobody on this page waited for changes nothing.
    online_.entries.Clear();
    // The entries are gone by now, so a page that refilled itself on this message would lose row
    // 0.
    Deliver(kMsgID_DownloadStatsFromOnlineServiceComplete, kLocal);
    EXPECT_TRUE(display_->GetRow(0).filled);
}

TEST_F(LeaderboardTest, ThreeEntriesClearTheOtherRowsAndNoneSaysNoScores) {
    // Nine marks are more than the row has boxes for, which must light all of them and not reach
    // past the last.
    online_.entries.Add(Entry("Kessa1", 1, 9));
    online_.entries.Add(Entry("AVeryLongGamertagIndeed", 2));
    online_.entries.Add(Entry("Kessa3", 3));
    online_.entries[0].isFriend = true;
    online_.entries[1].isHighlighted = true;
    Open("LEADERBOARD_DISPLAY");
    EXPECT_FALSE(waitBox_->IsVisible()) << "no download running: the stored page at once";
    // Rows 0 to 2 are filled and the rest must be explicitly empty, including their rank box and
    // name.
    for (std::uint32_t i = 0; i < MPLeaderboardDisplay::kRows; ++i) EXPECT_EQ(display_->GetRow(i).filled, i < 3) << i;
    EXPECT_FALSE(display_->GetRow(3).rankBox->IsVisible());
    EXPECT_EQ(Narrow(display_->GetRow(3).name), "");
    EXPECT_EQ(Narrow(display_->GetRow(1).name).size(), MPLeaderboardDisplay::kNameWidth) << "cut to the row";
    for (std::uint32_t k = 0; k < MPLeaderboardDisplay::kRankMarks; ++k)
        EXPECT_TRUE(display_->GetRow(0).marks[k]->IsVisible()) << "nine marks show the five boxes";
    // A friend, a highlighted player and a plain entry each get a colour of their own; no entry
    // here has both flags set.
    EXPECT_EQ(MPLeaderboardDisplay::NameColor(online_.entries[0]), 109);
    EXPECT_EQ(MPLeaderboardDisplay::NameColor(online_.entries[1]), 110);
    EXPECT_EQ(MPLeaderboardDisplay::NameColor(online_.entries[2]), 23);

    // A null list is accepted: it empties the three rows filled before and writes the notice into
    // the name of row 5, which still doesn't count as filled.
    display_->FillList(nullptr);
    for (std::uint32_t i = 0; i < MPLeaderboardDisplay::kRows; ++i) EXPECT_FALSE(display_->GetRow(i).filled);
    EXPECT_EQ(Narrow(display_->GetRow(5).name), "No scores!");
}

}  // namespace
}  // namespace screens_test
