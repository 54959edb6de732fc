// The game list's two-second refresh of its ten rows over 64 system-link host records, one in
// eight of them no longer valid, with the highlight kept on the selected game, beside copying
// the same 64 records into an array. The ratio asked for is at most 10. The live heap blocks
// before and after the timed refreshes are counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "netgame/info/IKQLanGameInfoMgr.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/MPGameList.h"
#include "state/IVokNetworkMgr.h"
#include "state/records/VokGameInfo.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Builds a game list component by component, times its Refresh over a fixed set of host records,
// and times plain copies of those records for comparison. The list is handed no records directly:
// a network manager and a host manager, both locals of the benchmark, are installed through the
// static Set calls before the list is made. The former managers are put back after the root has
// been deleted, while the locals still exist. One refresh runs before the heap count is read,
// which keeps first-time allocations out of the figure.
constexpr int kRecords = 64;

// A system-link game in its set-up.
class LinkGame : public IVokNetworkMgr {
public:
    bool IsGameLocal() const override { return false; }
    bool IsSystemLinkGame() const override { return true; }
    bool IsOnlineGame() const override { return false; }
};

// 64 host records, every eighth not valid, the information client already searching.
class SixtyFourHosts : public IKQLanGameInfoMgr {
public:
    SixtyFourHosts() {
        for (int i = 0; i < kRecords; ++i) {
            auto game = std::make_unique<VokGameInfo>();
            game->SetGameName(KQString(("Host game " + std::to_string(i)).c_str()));
            game->SetLobbyConfig(2 + i % 3);
            game->SetMaxPlayers(16);
            // Runs from 1 to 16 and starts again, so the count never passes the maximum of 16 set
            // above: record 15 is full, record 16 has one player.
            game->SetNumPlayersInGame(1 + i % 16);
            games.push_back(std::move(game));
        }
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool SelectLastHost() override { return false; }
    std::int32_t GetNumGameInfos() const override { return kRecords; }
    // 64 - 64 / 8 = 56, which has to agree with IsGameInfoValid: that turns down 7, 15 and so on
    // up to 63, eight records in all.
    std::int32_t GetNumValidGameInfos() const override { return kRecords - kRecords / 8; }
    bool GetHostAddress(std::int32_t, XNADDR&) const override { return false; }
    bool FindHost(const XNADDR&, std::int32_t& index) const override { return (index = -1), false; }
    // The range test comes first, so a negative index or 64 gives false and GetHostInfo can index
    // games without a check of its own.
    bool IsGameInfoValid(std::int32_t i) const override { return i >= 0 && i < kRecords && i % 8 != 7; }
    bool HasGameInfo(std::int32_t i) const override { return IsGameInfoValid(i); }
    // The record stays owned by games; the caller gets null for every eighth one.
    VokGameInfo* GetHostInfo(std::int32_t i) const override { return IsGameInfoValid(i) ? games[i].get() : nullptr; }
    void SelectHost(std::int32_t) override {}
    std::uint16_t GetInfoMgrType() const override { return 0; }
    void RefreshGameList() override {}
    void RequestGameInfo() override {}
    bool IsClientActive() const override { return true; }
    std::vector<std::unique_ptr<VokGameInfo>> games;
};

// The child is made with new and handed to the parent; the benchmark later deletes the root and no
// child singly.
template <typename T>
T* Child(KQComponent* parent, const char* name) {
    auto* child = new T();
    child->SetName(KQString(name));
    parent->AddChild(child);
    return child;
}

MPGameList* MakeList(VokRootContainer* root) {
    auto* list = Child<MPGameList>(root, "GAME_LIST");
    list->SetStateBits(kState_Visible, false);
    auto* area = Child<KQContainer>(list, "MAIN_AREA");
    Child<KQComponent>(area, "PREV");
    Child<KQComponent>(area, "NEXT");
    for (const char* title : {"TITLES0", "TITLES3"}) Child<KQTextComponent>(area, title);
    for (const char* column : {"SESSION", "NUMBER_PLAYERS", "TIME", "GAME_TYPE", "GAME_MODE"})
        for (int r = 0; r < MPGameList::kRows; ++r) Child<KQTextComponent>(area, (column + std::to_string(r)).c_str());
    for (int r = 0; r < MPGameList::kRows; ++r) Child<KQComponent>(area, ("ROW" + std::to_string(r)).c_str());
    for (const char* group : {"PING", "RANK"})
        for (int r = 0; r < MPGameList::kRows; ++r) {
            auto* g = Child<KQContainer>(area, (group + std::to_string(r)).c_str());
            // Box numbers start again in each group, so PING_BOX0 exists under PING0 and under
            // PING1 alike and the parent tells them apart.
            for (int b = 0; b < MPGameList::kBoxes; ++b)
                Child<KQComponent>(g, (std::string(group) + "_BOX" + std::to_string(b)).c_str());
        }
    root->UpdatePosition();
    list->Finish();
    return list;
}

void BM_GameListRefreshSixtyFourHosts(benchmark::State& state) {
    LinkGame network;
    SixtyFourHosts hosts;
    IKQRemoteSender* previousNetwork = IKQRemoteSender::Set(&network);
    IKQLanGameInfoMgr* previousHosts = IKQLanGameInfoMgr::Set(&hosts);
    VokRootContainer* root = VokRootContainer::Create();
    MPGameList* list = MakeList(root);
    list->Show(true);
    list->Refresh();
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        list->Refresh();
        benchmark::DoNotOptimize(list->GetSelectedSession());
    }
    state.counters["heapBlocksMade"] = static_cast<double>(LiveHeapBlocks() - before);
    // Counts the rows whose session index is not negative, which shows how many rows the refreshes
    // filled.
    state.counters["rowsShown"] = [&] {
        int rows = 0;
        for (int r = 0; r < MPGameList::kRows; ++r) rows += list->GetRowSession(r) >= 0;
        return rows;
    }();
    list->Show(false);
    delete root;
    IKQLanGameInfoMgr::Set(previousHosts);
    IKQRemoteSender::Set(previousNetwork);
}
BENCHMARK(BM_GameListRefreshSixtyFourHosts)->Unit(benchmark::kMicrosecond);

void BM_CopySixtyFourHostRecords(benchmark::State& state) {
    SixtyFourHosts hosts;
    std::vector<VokGameInfo> copies(kRecords);
    for (auto _ : state) {
        // Reads games directly because GetHostInfo would give null for every eighth record; all 64
        // are copied, over the same 64 destinations each time.
        for (int i = 0; i < kRecords; ++i) copies[i].Copy(*hosts.games[i]);
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CopySixtyFourHostRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
