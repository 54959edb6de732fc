// The scoreboard's refresh of a team game of sixteen players (the score view's rows, filled
// from two companies of eight) beside a plain qsort of sixteen records by rank, the work a
// board needs at the least; the live heap blocks before and after the timed refreshes are
// counted (a board whose numbers stand makes none).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "render/font/FontTestFile.h"
#include "render/font/KQFontMgr.h"
#include "screens/ScoreBoard.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokForce.h"
#include "state/records/VokGameInfo.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Times the refresh of a scoreboard whose data comes from overrides, and sorts as many plain
// records by rank for comparison. BenchBoard builds its companies and a line per soldier once, in
// its constructor, and the overrides answer from these, so the input is the same at each refresh.
// The benchmark installs a game state, adds the named child components, then calls Finish, Show
// and one untimed Refresh before it reads the heap count. The board is deleted before the former
// state manager returns, while the local state and game description still exist.
constexpr std::uint32_t kPlayers = 16;

template <typename T>
T* Child(KQComponent* parent, const char* name) {
    auto* child = new T();
    child->SetName(KQString(name));
    parent->AddChild(child);
    return child;
}

// The board over two companies of eight soldiers given by hand.
class BenchBoard : public ScoreBoard {
public:
    BenchBoard() {
        for (std::uint32_t c = 0; c < 2; ++c) {
            auto company = std::make_unique<Company>(KQString("C"), 0);
            company->SetSquad(static_cast<std::int32_t>(c));
            company->SetScore(100 * static_cast<std::int32_t>(c));
            Platoon* platoon = company->AddPlatoon(0, KQString("P"));
            platoon->MarkHasPlayers();
            FireTeam* team = platoon->AddFireTeam(0, KQString("F"));
            for (std::uint32_t m = 0; m < kPlayers / 2; ++m) {
                // Company 0 gets soldiers 0 to 7 and company 1 gets 8 to 15; the 8 has to match
                // kPlayers / 2, or ids would overlap or leave gaps in names and lines.
                const std::uint32_t id = c * 8 + m;
                team->AddMember(m, static_cast<std::int32_t>(id));
                names[id].Set(("Soldier " + std::to_string(id)).c_str());
                // Points into this same object, so the board must stay at one address while its
                // lines are in use.
                lines[id].name = &names[id];
                // 7 and 16 share no factor, so the ranks are 1 to 16 with no repeat but out of
                // order: soldiers 0, 1, 2 and 3 get 1, 8, 15 and 6.
                lines[id].rank = static_cast<std::int32_t>((id * 7) % kPlayers + 1);
                lines[id].kills = static_cast<std::int32_t>(id);
                lines[id].deaths = id % 3;
            }
            companies.push_back(std::move(company));
        }
    }
    std::vector<std::unique_ptr<Company>> companies;
    std::array<KQUnicodeString, kPlayers> names;
    std::array<PlayerLine, kPlayers> lines;

protected:
    std::uint32_t NowMs() const override { return 0; }
    std::uint32_t CompanyCount() const override { return static_cast<std::uint32_t>(companies.size()); }
    const Company* CompanyAt(std::uint32_t i) const override { return i < companies.size() ? companies[i].get() : nullptr; }
    // Leaves line untouched when the id is out of range. The copied line shares the name by
    // pointer with the one kept here.
    bool DescribeSoldier(std::int32_t id, PlayerLine& line) const override {
        if (id < 0 || static_cast<std::uint32_t>(id) >= kPlayers) return false;
        line = lines[static_cast<std::size_t>(id)];
        return true;
    }
    std::int32_t RankOf(std::int32_t id) const override {
        return id >= 0 && static_cast<std::uint32_t>(id) < kPlayers ? lines[static_cast<std::size_t>(id)].rank : 0;
    }
    std::int32_t LastPlayerIndex() const override { return static_cast<std::int32_t>(kPlayers) - 1; }
    std::int32_t FirstRecordRank() const override { return 1; }
};

// The font manager outlives a run: a benchmark function can be called several times, and later
// calls find it already made.
void MakeFonts() {
    if (KQFontMgr::Get()) return;
    const std::vector<std::uint8_t> bytes = tavrin::test::MakeFontBytes();
    KQFontMgr::Create()->LoadFromBytes(bytes.data(), bytes.size(), "bench.res");
}

void BM_ScoreBoardTeamRefresh(benchmark::State& state) {
    MakeFonts();
    VokStateStandIn game;
    VokGameInfo description;
    description.SetLobbyConfig(ScoreBoard::kLobbyTeam);
    description.SetRespawnType(1);
    game.mGameDescription = &description;
    game.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    IVokStateMgr* previous = IVokStateMgr::Set(&game);
    auto* board = new BenchBoard();
    board->SetName(KQString("SCOREBOARD"));
    auto* coop = Child<KQContainer>(board, "SP_COOP_VIEW");
    for (const char* name : {"MISSION_INFO", "MISSION_WON", "TOTAL_VALUE"}) Child<KQTextComponent>(coop, name);
    auto* view = Child<KQContainer>(board, "SCORE_VIEW");
    for (const char* name : {"TITLES0", "TITLES1", "SOLO_TITLE", "SQUAD_TITLES0", "SQUAD_TITLES1", "DETAIL_BAR0", "DETAIL_BAR1"})
        Child<KQTextComponent>(view, name);
    for (const char* part : {"ROW", "LOCAL_PLAYER_ICON", "HOST_ICON", "GUEST_ICON", "ALIVE"})
        for (std::uint32_t i = 0; i < kPlayers; ++i) Child<KQComponent>(view, (part + std::to_string(i)).c_str());
    for (const char* part : {"PLAYER", "SOLO_RANK", "GUEST", "SCORE_OR_KILLS", "DEATHS"})
        for (std::uint32_t i = 0; i < kPlayers; ++i) Child<KQTextComponent>(view, (part + std::to_string(i)).c_str())->SetFont(0);
    // Reaches the titles too, which were added without a font. The cast gives null for plain
    // components such as ROW0, which are passed over; the texts hang directly under these two
    // containers, so one level is enough.
    for (KQContainer* parent : {coop, view})
        for (std::uint32_t i = 0; i < parent->GetChildCount(); ++i)
            if (auto* text = dynamic_cast<KQTextComponent*>(parent->GetChild(i))) text->SetFont(0);
    board->Finish();
    board->SetStateBits(kState_Visible, false);
    board->Show(true);
    board->Refresh();
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) board->Refresh();
    state.counters["heapBlocksMade"] = static_cast<double>(LiveHeapBlocks() - before);
    state.counters["rows"] = board->GetRowsUsed();
    board->Show(false);
    delete board;
    IVokStateMgr::Set(previous);
}
BENCHMARK(BM_ScoreBoardTeamRefresh)->Unit(benchmark::kMicrosecond);

struct Record {
    std::int32_t rank;
    std::int32_t index;
};
// Compares instead of subtracting, which could overflow for ranks far apart; the smaller rank
// sorts first and equal ranks give 0.
int ByRank(const void* a, const void* b) {
    const std::int32_t ra = static_cast<const Record*>(a)->rank, rb = static_cast<const Record*>(b)->rank;
    return ra > rb ? 1 : (ra < rb ? -1 : 0);
}

// The counterpart: sixteen records sorted by rank, as a board must at the least.
void BM_SortSixteenByRank(benchmark::State& state) {
    std::array<Record, kPlayers> records{};
    for (auto _ : state) {
        // Refilled inside the timed loop because the sort before left the array in order, so the
        // fill is part of the measured time. Ranks start as 1, 8, 15, 6 and end as 1, 2, 3, 4,
        // with index 7 in second place.
        for (std::uint32_t i = 0; i < kPlayers; ++i) records[i] = Record{static_cast<std::int32_t>((i * 7) % kPlayers + 1), static_cast<std::int32_t>(i)};
        std::qsort(records.data(), records.size(), sizeof(Record), ByRank);
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_SortSixteenByRank)->Unit(benchmark::kMicrosecond);

}  // namespace
