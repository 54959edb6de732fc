// The game lobby's refresh of its 16 rows and five info lines from a player table of 16
// beside copying the same 16 player records into an array; the live heap blocks before and
// after the timed refreshes are counted (a refresh makes none once the texts are sized).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "presentation/root/VokRootContainer.h"
#include "screens/MPGameLobby.h"
#include "state/IVokNetworkMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "ui/text/KQTextComponent.h"

namespace {

// Sixteen players, two squads and the unassigned.
class SixteenPlayers : public IVokNetworkMgr {
public:
    // Spreads the players so that the rows differ: system IDs 0 to 7 are used twice, told apart by
    // controller 0 or 1, squads go round 0, 1, 2 and every second player is ready. Player 9, for
    // example, has system 1, controller 1 and squad 0, and is not ready.
    SixteenPlayers() {
        for (int i = 0; i < MPGameLobby::kRows; ++i) {
            auto player = std::make_unique<VokPlayerInfo>();
            player->SetSystemID(static_cast<KQSystemIDValue>(i % 8));
            player->SetControllerIdx(static_cast<std::uint8_t>(i / 8));
            player->SetSquad(i % 3);
            player->SetReady(i % 2 == 0);
            player->SetName(("Player" + std::to_string(i)).c_str());
            players.push_back(std::move(player));
        }
    }
    bool IsGameLocal() const override { return false; }
    bool IsSystemLinkGame() const override { return true; }
    // The cast comes before the subtraction, so an empty table would give -1 and not a wrapped
    // unsigned value; with sixteen players it is 15.
    std::int32_t GetLastPlayerIndex() const override { return static_cast<std::int32_t>(players.size()) - 1; }
    std::int32_t GetPlayerCount() const override { return static_cast<std::int32_t>(players.size()); }
    // The index must lie between 0 and GetLastPlayerIndex; the record stays owned by players.
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override { return players[index].get(); }
    std::vector<std::unique_ptr<VokPlayerInfo>> players;
};

template <typename T>
T* Child(KQComponent* parent, const char* name) {
    auto* child = new T();
    child->SetName(KQString(name));
    parent->AddChild(child);
    return child;
}

MPGameLobby* MakeLobby(VokRootContainer* root) {
    auto* lobby = Child<MPGameLobby>(root, "GAME_LOBBY");
    auto* area = Child<KQContainer>(lobby, "MAIN_AREA");
    for (const char* column : {"ROW", "HOST", "LOCAL_PLAYER", "GUEST_ICON", "READY", "OBSERVE"})
        for (int n = 0; n < MPGameLobby::kRows; ++n) Child<KQComponent>(area, (column + std::to_string(n)).c_str());
    for (const char* column : {"PLAYER", "GUEST"})
        for (int n = 0; n < MPGameLobby::kRows; ++n) Child<KQTextComponent>(area, (column + std::to_string(n)).c_str());
    // Each rank container holds its own boxes, numbered from 0 again, so the name RANK_BOX0 occurs
    // once per row and the parent says which row it belongs to.
    for (int n = 0; n < MPGameLobby::kRows; ++n) {
        auto* rank = Child<KQContainer>(area, ("RANK" + std::to_string(n)).c_str());
        for (int k = 0; k < MPGameLobby::kRankBoxes; ++k) Child<KQComponent>(rank, ("RANK_BOX" + std::to_string(k)).c_str());
    }
    for (int i = 0; i < MPGameLobby::kInfoLines; ++i) Child<KQTextComponent>(area, ("INFO" + std::to_string(i)).c_str());
    root->UpdatePosition();
    lobby->Finish();
    return lobby;
}

void BM_LobbyRefreshSixteen(benchmark::State& state) {
    SixteenPlayers network;
    // The lobby is given no players directly; this puts the local table in place before the lobby
    // is made and keeps the former manager for the end.
    IKQRemoteSender* previous = IKQRemoteSender::Set(&network);
    VokRootContainer* root = VokRootContainer::Create();
    MPGameLobby* lobby = MakeLobby(root);
    // Untimed, so that what the first fill allocates falls before the count is read.
    lobby->Refresh();
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        lobby->Refresh();
        benchmark::DoNotOptimize(lobby->GetReadyCount());
    }
    // The difference over the whole run, not per refresh.
    state.counters["heapBlocksMade"] = static_cast<double>(LiveHeapBlocks() - before);
    state.counters["rowsFilled"] = lobby->GetBlueCount() + lobby->GetGoldCount() + lobby->GetUnassignedCount();
    // The root goes while the player table is still installed, and the former manager returns
    // before network leaves scope.
    delete root;
    IKQRemoteSender::Set(previous);
}
BENCHMARK(BM_LobbyRefreshSixteen)->Unit(benchmark::kMicrosecond);

void BM_CopySixteenPlayerRecords(benchmark::State& state) {
    SixteenPlayers network;
    std::vector<VokPlayerInfo> copies(network.players.size());
    for (auto _ : state) {
        // Assigns into records made before the timing, so their construction is not measured.
        for (std::size_t i = 0; i < copies.size(); ++i) copies[i] = *network.players[i];
        benchmark::DoNotOptimize(copies.data());
    }
}
BENCHMARK(BM_CopySixteenPlayerRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
