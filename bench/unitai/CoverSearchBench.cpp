// The soldiers' cover search: VokAIMgr::FindCover within LongCoverSearch for 64 soldiers spread
// over the sample map's yard, each hiding from a threat at the yard's edge. Beside it, the
// cover points' own nearest search for the same soldiers and threat, which FindCover runs
// after its pass over the vehicles' cover points (target: at most 1.3 times its time).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "ai/AIParams.h"
#include "ai/VokAIMgr.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"
#include "world/scene/SimScene.h"

namespace {

struct Yard {
    std::unique_ptr<shtmake::MapWorld> map;
    VokAIMgr* mgr = nullptr;
    std::vector<KQVector3> soldiers;
    KQVector3 threat{-30.0f, 0.0f, 1.5f};
    float radius = 0.0f;
    bool ok = false;

    Yard() {
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        mgr = VokAIMgr::Create();
        radius = AIParam(AIParams::aipLongCoverSearch);
        // Eight rows of eight, 3 m apart, round the yard's middle.
        for (int i = 0; i < 64; ++i)
            soldiers.emplace_back(-10.5f + 3.0f * static_cast<float>(i % 8), -10.5f + 3.0f * static_cast<float>(i / 8), 0.0f);
        ok = map->GetScene()->GetCoverPointMgr()->GetTotalCoverPoints() > 0;
    }
    // Made and unmade by each run, as this program's other sample worlds are: two alive at
    // once would share the map loader's globals.
    ~Yard() { delete mgr; }
    Yard(const Yard&) = delete;
    Yard& operator=(const Yard&) = delete;
};

void BM_CoverSearch_FindCover_64Soldiers(benchmark::State& state) {
    Yard yard;
    if (!yard.ok) {
        state.SkipWithError("the sample yard does not load");
        return;
    }
    std::size_t found = 0;
    for (auto _ : state) {
        for (const KQVector3& at : yard.soldiers) {
            CoverPoint* point = nullptr;
            found += yard.mgr->FindCover(at, yard.threat, yard.radius, 0, true, point) && point;
            benchmark::DoNotOptimize(point);
        }
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CoverSearch_FindCover_64Soldiers);

void BM_CoverSearch_NearestCoverPointAlone_64Soldiers(benchmark::State& state) {
    Yard yard;
    if (!yard.ok) {
        state.SkipWithError("the sample yard does not load");
        return;
    }
    CoverPointMgr* covers = yard.map->GetScene()->GetCoverPointMgr();
    std::size_t found = 0;
    for (auto _ : state) {
        for (const KQVector3& at : yard.soldiers) {
            CoverPoint* point = nullptr;
            found += covers->FindNearestCoverPoint(at, &yard.threat, yard.radius, &point, true) && point;
            benchmark::DoNotOptimize(point);
        }
    }
    state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CoverSearch_NearestCoverPointAlone_64Soldiers);

}  // namespace
