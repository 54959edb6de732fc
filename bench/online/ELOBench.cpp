// The placings of a full game of 16 players, predicted from their ratings and actual from their
// game scores with the adjustments (ELO/Placings16), beside two std::stable_sort passes of the
// same 16 scores with a rank lookup by std::upper_bound (ELO/StableSort16); the insertion sort
// and the linear rank search are fine at 16 and the ratio is to stay within 4.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

#include "core/debug/KQDebugger.h"
#include "online/stats/ELO.h"

namespace {

constexpr std::uint32_t kPlayers = 16;

const char* kRanks =
    "<ELORankings><ranks maximum = \"5000000\"><range minimum = \"0\"/><range minimum = \"250000\"/>"
    "<range minimum = \"500000\"/><range minimum = \"750000\"/><range minimum = \"1000000\"/>"
    "<range minimum = \"1500000\"/></ranks></ELORankings>";

struct Game {
    Game() {
        std::istringstream in(kRanks);
        elo.LoadRankRanges(in);
        for (std::uint32_t ii = 0; ii < kPlayers; ++ii) {
            ELOScore rating;
            rating.first = plat::XUID{1000 + ii, 0};
            rating.second = 200000 + (ii * 7919u) % 16u * 90000u;
            ratings.Add(rating);
            ELOScore score = rating;
            score.second = (ii * 37u) % 5u * 10u;  // four sides' scores, ties among them
            scores.Add(score);
        }
    }
    ELO elo;
    KQArray<ELOScore> ratings;
    KQArray<ELOScore> scores;
};

void ELO_Placings16(benchmark::State& state) {
    Game game;
    for (auto _ : state) {
        game.elo.ComputePredictedPlacings(game.ratings);
        game.elo.ComputeActualPlacings(game.scores);
        benchmark::DoNotOptimize(game.elo.GetELOAdjustments().Get(0).second);
    }
}
BENCHMARK(ELO_Placings16);

void ELO_StableSort16(benchmark::State& state) {
    Game game;
    const std::vector<std::uint32_t> minimums = {0, 250000, 500000, 750000, 1000000, 1500000};
    std::vector<ELOScore> ratings(kPlayers);
    std::vector<ELOScore> scores(kPlayers);
    std::vector<std::uint32_t> ranks(kPlayers);
    const auto byScore = [](const ELOScore& a, const ELOScore& b) { return a.second > b.second; };
    for (auto _ : state) {
        for (std::uint32_t ii = 0; ii < kPlayers; ++ii) {
            ratings[ii] = game.ratings[ii];
            scores[ii] = game.scores[ii];
        }
        std::stable_sort(ratings.begin(), ratings.end(), byScore);
        std::stable_sort(scores.begin(), scores.end(), byScore);
        for (std::uint32_t ii = 0; ii < kPlayers; ++ii) {
            ranks[ii] = static_cast<std::uint32_t>(
                std::upper_bound(minimums.begin(), minimums.end(), ratings[ii].second - 1) - minimums.begin());
        }
        benchmark::DoNotOptimize(ranks.data());
        benchmark::DoNotOptimize(scores.data());
    }
}
BENCHMARK(ELO_StableSort16);

}  // namespace
