// Lines of fire on the sample map: 64 soldiers' shots, swept as spheres, at 8 targets across
// the yard through the AI manager's HasLineOfFire (the cast past the aim point and its
// answer); beside the same 512 sphere casts made directly on the simulation manager.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "ai/VokAIMgr.h"
#include "frame/classes/KQClassUtils.h"
#include "simulation/VokSimulationMgr.h"

namespace {

constexpr int kSoldiers = 64;
constexpr int kTargets = 8;
constexpr float kSweep = 0.1f;

struct YardShots {
    std::unique_ptr<shtmake::MapWorld> map;
    VokSimulationMgr* sim = nullptr;
    VokAIMgr* ai = nullptr;
    std::vector<KQVector3> soldiers;
    std::vector<KQVector3> targets;
    bool ok = false;

    YardShots() {
        KQClassUtils::Create()->Initialize();
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        sim = VokSimulationMgr::Create();
        ai = VokAIMgr::Create();
        // Eight rows of eight soldiers south of the hut, at eye height; the targets in a row
        // to the north, behind the hut, the trees and the open ground.
        for (int i = 0; i < kSoldiers; ++i)
            soldiers.emplace_back(-28.0f + 8.0f * static_cast<float>(i % 8), -30.0f + 2.0f * static_cast<float>(i / 8),
                                  1.6f);
        for (int i = 0; i < kTargets; ++i) targets.emplace_back(-28.0f + 8.0f * static_cast<float>(i), 26.0f, 1.2f);
        ok = true;
    }
};

YardShots& Shots() {
    static YardShots shots;
    return shots;
}

void BM_HasLineOfFire(benchmark::State& state) {
    YardShots& shots = Shots();
    if (!shots.ok) {
        state.SkipWithError("the sample map did not load");
        return;
    }
    KQVector3 hit(0.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        int clear = 0;
        for (const KQVector3& from : shots.soldiers)
            for (const KQVector3& to : shots.targets) clear += shots.ai->HasLineOfFire(from, to, kSweep, 0, nullptr, nullptr, hit);
        benchmark::DoNotOptimize(clear);
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers * kTargets);
}
BENCHMARK(BM_HasLineOfFire);

// The same casts, 30 past each target, straight on the simulation manager.
void BM_SphereCastDirect(benchmark::State& state) {
    YardShots& shots = Shots();
    if (!shots.ok) {
        state.SkipWithError("the sample map did not load");
        return;
    }
    KQVector3 hit(0.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        int hits = 0;
        for (const KQVector3& from : shots.soldiers)
            for (const KQVector3& to : shots.targets) {
                const KQVector3 way = to - from;
                const float length = std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z);
                const KQVector3 past = to + way * (30.0f / length);
                VokSimController* controller = nullptr;
                hits += shots.sim->SphereCast(from, past, hit, kSweep, nullptr, &controller, 0);
            }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers * kTargets);
}
BENCHMARK(BM_SphereCastDirect);

}  // namespace
