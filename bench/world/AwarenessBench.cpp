// The awareness update of N soldiers in two companies, frame by frame at 30 frames a second
// (rays and CPU per frame), beside the direct way: every enemy pair tested by ray every
// frame, which is what spreading the passes over time saves. Once on a yard of walls with a
// plain slab test for a ray, a hectare a soldier at every N (a larger mission has a larger
// map), and once with 64 on the sample map (data/maps/kessa_valley.map), its
// soldiers on its ground and its rays through the scene's own ray cast.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "world/awareness/AwarenessFakes.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kSampleMapSoldiers = 64;
constexpr float kFrame = 1.0f / 30.0f;

struct Wall {
    float x0, y0, x1, y1;
};

// Whether the segment crosses a wall's box in the plane (slab test).
bool CrossesWall(const Wall& w, const KQVector3& a, const KQVector3& b) {
    float t0 = 0.0f, t1 = 1.0f;
    const float d[2] = {b.x - a.x, b.y - a.y};
    const float o[2] = {a.x, a.y};
    const float lo[2] = {w.x0, w.y0};
    const float hi[2] = {w.x1, w.y1};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(d[k]) < 1e-6f) {
            if (o[k] < lo[k] || o[k] > hi[k]) return false;
            continue;
        }
        float ta = (lo[k] - o[k]) / d[k], tb = (hi[k] - o[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::fmax(t0, ta);
        t1 = std::fmin(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// The yard of n soldiers: a hectare each (so that a soldier has as many others within his
// sight at every n; the yard is wider than the sight range from 8 up), with a grid of walls
// 25 m apart, each 10 m long and 1 m thick: wall (i, j) starts at (25 i, 25 j).
struct Yard {
    explicit Yard(int n) : side(100.0f * std::sqrt(static_cast<float>(n))), across(static_cast<int>(side / 25.0f)) {}
    float side;
    int across;

    // Whether the segment crosses a wall: the walls of the cells its box covers, so that a
    // ray costs the same however large the yard.
    bool Crosses(const KQVector3& a, const KQVector3& b) const {
        const int i0 = std::max(0, static_cast<int>(std::floor(std::fmin(a.x, b.x) / 25.0f)));
        const int i1 = std::min(across - 1, static_cast<int>(std::floor(std::fmax(a.x, b.x) / 25.0f)));
        const int j0 = std::max(0, static_cast<int>(std::floor(std::fmin(a.y, b.y) / 25.0f)));
        const int j1 = std::min(across - 1, static_cast<int>(std::floor(std::fmax(a.y, b.y) / 25.0f)));
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j)
                if (CrossesWall({i * 25.0f, j * 25.0f, i * 25.0f + 10.0f, j * 25.0f + 1.0f}, a, b)) return true;
        return false;
    }
};

// n soldiers spread evenly over the yard (an additive sequence of two irrational steps).
void Populate(tavrin::test::FakeAwarenessWorld& world, const Yard& yard, int n) {
    world.blocker = [&yard](const KQVector3& a, const KQVector3& b) { return yard.Crosses(a, b); };
    for (int i = 0; i < n; ++i) {
        const float fx = std::fmod(0.5f + 0.7548777f * static_cast<float>(i), 1.0f);
        const float fy = std::fmod(0.5f + 0.5698403f * static_cast<float>(i), 1.0f);
        auto& u = world.Add(i + 1, KQVector3(fx * yard.side, fy * yard.side, 0.0f), i % 2);
        const float a = static_cast<float>(i) * 0.7f;
        u.look = KQVector3(std::cos(a), std::sin(a), 0.0f);
        u.movement = (i % 3) ? IAwarenessUnit::kNoise_Normal : IAwarenessUnit::kNoise_Still;
    }
}

// The sample map's static world for one benchmark's run (the map's singletons exist once
// in a process, and other benchmarks of the program load the map too); no scene when it
// does not load.
struct SampleMap {
    SampleMap() {
        const std::string data = std::string(TAVRIN_SOURCE_DIR) + "/data";
        world = std::make_unique<shtmake::MapWorld>(data);
        std::ifstream cache(data + "/maps/kessa_valley.sht", std::ios::binary);
        if (world->LoadMap("kessa_valley.map") && cache && world->ReadCache(cache)) scene = world->GetScene();
    }
    std::unique_ptr<shtmake::MapWorld> world;
    SimScene* scene = nullptr;
};

// The soldiers spread over the map's ground, each on the floor below his place, with the
// scene's ray cast as the sight test.
void PopulateSampleMap(tavrin::test::FakeAwarenessWorld& world, SimScene& scene) {
    world.blocker = [&scene](const KQVector3& a, const KQVector3& b) {
        const KQVector3 d = b - a;
        const float length = std::sqrt(d.LengthSquared());
        if (!(length > 0.0f)) return false;
        SimCastRayResult hit;
        return scene.CastRay(KQLine3(a, d / length), hit, length, nullptr, 0, false);
    };
    const KQVector3 low = scene.GetBounds().GetMin(), high = scene.GetBounds().GetMax();
    for (int i = 0; i < kSampleMapSoldiers; ++i) {
        const float fx = static_cast<float>((i * 37) % 64) / 64.0f, fy = static_cast<float>((i * 91) % 64) / 64.0f;
        KQVector3 at(low.x + (high.x - low.x) * (0.1f + 0.8f * fx), low.y + (high.y - low.y) * (0.1f + 0.8f * fy),
                     high.z + 1.0f);
        SimCastRayResult ground;
        if (scene.CastRay(KQLine3(at, KQVector3(0.0f, 0.0f, -1.0f)), ground, high.z - low.z + 2.0f, nullptr,
                          SimScene::kGroundMask, false))
            at.z = ground.mPoint.z;
        else
            at.z = low.z;
        auto& u = world.Add(i + 1, at, i % 2);
        const float a = static_cast<float>(i) * 0.7f;
        u.look = KQVector3(std::cos(a), std::sin(a), 0.0f);
        u.movement = (i % 3) ? IAwarenessUnit::kNoise_Normal : IAwarenessUnit::kNoise_Still;
    }
}

// The awareness manager's update, frame after frame, over a populated world.
void RunAwareness(benchmark::State& state, tavrin::test::FakeAwarenessWorld& world) {
    AwarenessMgr mgr;
    mgr.SetWorld(&world);
    std::uint64_t frames = 0;
    for (auto _ : state) {
        world.time += kFrame;
        mgr.Update();
        ++frames;
    }
    state.counters["rays_per_frame"] = static_cast<double>(world.rays) / static_cast<double>(frames);
}

// Every ordered enemy pair, by ray, every frame.
void RunEveryPair(benchmark::State& state, tavrin::test::FakeAwarenessWorld& world) {
    std::uint64_t frames = 0;
    std::uint64_t seen = 0;
    for (auto _ : state) {
        const int n = static_cast<int>(world.Count());
        for (int i = 0; i < n; ++i) {
            auto& o = world.Unit(static_cast<std::size_t>(i));
            for (int j = 0; j < n; ++j) {
                auto& t = world.Unit(static_cast<std::size_t>(j));
                if (i == j || o.company == t.company) continue;
                const KQVector3 d = t.GetViewPosition() - o.GetViewPosition();
                const float length = std::sqrt(d.LengthSquared());
                if (!world.CastAwarenessRay(o.GetViewPosition(), d / length, length, &o, nullptr, 0x804)) ++seen;
            }
        }
        ++frames;
    }
    benchmark::DoNotOptimize(seen);
    state.counters["rays_per_frame"] = static_cast<double>(world.rays) / static_cast<double>(frames);
}

void BM_AwarenessUpdate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Yard yard(n);
    tavrin::test::FakeAwarenessWorld world;
    Populate(world, yard, n);
    RunAwareness(state, world);
}
BENCHMARK(BM_AwarenessUpdate)->RangeMultiplier(2)->Range(8, 128);

void BM_EveryPairEveryFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Yard yard(n);
    tavrin::test::FakeAwarenessWorld world;
    Populate(world, yard, n);
    RunEveryPair(state, world);
}
BENCHMARK(BM_EveryPairEveryFrame)->RangeMultiplier(2)->Range(8, 128);

// Runs a workload over the soldiers placed on the sample map.
void OnSampleMap(benchmark::State& state, void (*run)(benchmark::State&, tavrin::test::FakeAwarenessWorld&)) {
    const SampleMap map;
    SimScene* scene = map.scene;
    if (!scene) {
        state.SkipWithError("the sample map does not load");
        return;
    }
    tavrin::test::FakeAwarenessWorld world;
    PopulateSampleMap(world, *scene);
    run(state, world);
}

void BM_AwarenessUpdate64_SampleMap(benchmark::State& state) { OnSampleMap(state, RunAwareness); }
BENCHMARK(BM_AwarenessUpdate64_SampleMap);

void BM_EveryPairEveryFrame64_SampleMap(benchmark::State& state) { OnSampleMap(state, RunEveryPair); }
BENCHMARK(BM_EveryPairEveryFrame64_SampleMap);

}  // namespace
