// A frame of 8 active barrages of 8 tubes on the sample map (kessa_valley, its static world built
// as the map tools build it) in which every tube fires and its round lands: the aim points, the
// 64 ground rays, the launch and impact messages; beside the same 64 ground rays cast directly
// through the scene, so the difference is the barrages' own overhead.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "core/math/KQRandom.h"
#include "data/mission/SetupFilePointEntries.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "simulation/SimBarrageWorld.h"
#include "simulation/barrage/BarrageEffect.h"
#include "simulation/barrage/BarrageKinds.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kBarrages = 8;
// Longer than any shot interval and flight: each update fires every tube and lands its round.
constexpr float kFrame = 10.0f;

struct BarragesOnMap {
    std::unique_ptr<shtmake::MapWorld> map;
    std::vector<BarrageEntry> entries;
    std::vector<std::unique_ptr<BarrageEffect>> barrages;
    std::vector<KQVector3> points;
    bool ok = false;

    BarragesOnMap() {
        static const bool frame = [] {
            KQClassUtils::Create()->Initialize();
            KQClockMgr::Create()->Initialize();
            KQGameMessageMgr::Create()->Initialize();
            return true;
        }();
        (void)frame;
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        gRandom.Seed(24301);
        entries.resize(kBarrages);
        for (int i = 0; i < kBarrages; ++i) {
            BarrageEntry& entry = entries[static_cast<std::size_t>(i)];
            const float x = -40.0f + 10.0f * static_cast<float>(i);
            entry.mZone.mCorner0 = KQVector3(x, -20.0f, 0.0f);
            entry.mZone.mCorner1 = KQVector3(x + 20.0f, 20.0f, 0.0f);
            entry.mTubeCount = 8;
            entry.mIntensity = 2;
            entry.mAirburstPercentage = 0.0f;
            entry.mNoLaunchEffects = true;
            auto barrage = std::make_unique<BarrageEffect>(i, &SimBarrageWorld::Instance());
            if (!barrage->Initialize(&entry, GetBarrageKind(0), KQArray<std::int32_t>(), true)) return;
            barrage->Activate(0.0f);
            barrages.push_back(std::move(barrage));
        }
        for (int k = 0; k < kBarrages * 8; ++k)
            points.emplace_back(gRandom.FloatRange(-40.0f, 50.0f), gRandom.FloatRange(-20.0f, 20.0f), 500.0f);
        ok = true;
    }
};

BarragesOnMap& Get() {
    static BarragesOnMap world;
    return world;
}

void BM_Barrages_FrameOfEightByEight(benchmark::State& state) {
    BarragesOnMap& world = Get();
    if (!world.ok) {
        state.SkipWithError("the sample map did not load");
        return;
    }
    std::uint32_t rays = 0;
    for (auto _ : state) {
        const std::uint32_t before = SimScene::Get()->GetRayCastCount();
        for (const auto& barrage : world.barrages) barrage->Update(kFrame);
        rays += SimScene::Get()->GetRayCastCount() - before;
    }
    state.counters["rays/frame"] = benchmark::Counter(rays, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Barrages_FrameOfEightByEight);

void BM_Barrages_DirectGroundRays(benchmark::State& state) {
    BarragesOnMap& world = Get();
    if (!world.ok) {
        state.SkipWithError("the sample map did not load");
        return;
    }
    float height = 0.0f;
    std::int32_t property = 0;
    for (auto _ : state) {
        for (const KQVector3& from : world.points)
            benchmark::DoNotOptimize(SimBarrageWorld::Instance().CastGroundRay(from, 525.0f, height, property));
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_Barrages_DirectGroundRays);

}  // namespace
