// The scene's ray cast over the sample map's yard (data/maps/kessa_yard_ht.dat, 260 ground
// triangles, with a barn wall) and over a rolling 180 x 180 m terrain in 36 chunks of 200
// triangles: a downward ground ray and a level sight ray, each beside Bullet's own closest
// ray test of the same world, so the difference is the layer's and the scene's overhead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/math/KQFastMath.h"
#include "platform/physics/PhysWorld.h"
#include "world/HeightScene.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

struct World {
    std::unique_ptr<SimScene> scene;
    std::vector<KQVector3> probes;  // a metre above the ground
    float wallX = 0.0f;
};

World Make(int across, int down, float x0, float y0, float size, const std::vector<float>& heights, int chunkCells) {
    World world;
    world.scene = std::make_unique<SimScene>();
    world.wallX = world_bench::BuildHeightScene(*world.scene, across, down, x0, y0, size, heights, chunkCells);
    std::uint32_t seed = 12345;
    for (int k = 0; k < 1024; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const int i = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(across));
        seed = seed * 1664525u + 1013904223u;
        const int j = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(down));
        world.probes.emplace_back(x0 + (i + 0.5f) * size, y0 + (j + 0.5f) * size, heights[i + j * (across + 1)] + 1.0f);
    }
    return world;
}

const World& GetYard() {
    static const World world = [] {
        return Make(10, 13, 8.4f, -3.8f, 1.0f, world_bench::ReadYardHeights(TAVRIN_SOURCE_DIR), 16);
    }();
    return world;
}

const World& GetRolling() {
    static const World world = [] {
        std::vector<float> heights;
        for (int j = 0; j <= 60; ++j) {
            for (int i = 0; i <= 60; ++i) heights.push_back(2.0f * std::sin(i * 0.15f) * std::cos(j * 0.12f));
        }
        return Make(60, 60, 0.0f, 0.0f, 3.0f, heights, 10);
    }();
    return world;
}

// kind 0: straight down 10000 m (the ground queries); 1: level towards +x for 100 m.
void Ray(const World& world, std::size_t k, int kind, KQVector3& from, KQVector3& direction, float& length) {
    from = world.probes[k];
    direction = kind == 0 ? KQVector3(0, 0, -1) : KQVector3(1, 0, 0);
    length = kind == 0 ? 10000.0f : 100.0f;
}

void BM_SimScene_CastRay(benchmark::State& state, const World& (*get)(), int kind) {
    const World& world = get();
    std::size_t k = 0;
    for (auto _ : state) {
        KQVector3 from, direction;
        float length;
        Ray(world, k, kind, from, direction, length);
        SimCastRayResult hit;
        benchmark::DoNotOptimize(world.scene->CastRay(KQLine3(from, direction), hit, length, nullptr,
                                                      kind == 0 ? SimScene::kGroundMask : 0, false));
        benchmark::DoNotOptimize(hit.mSurfaceProperty);
        k = (k + 1) & 1023;
    }
}

// The ground ray with the column grid dropped: cast through the static meshes' trees.
void BM_SimScene_CastRay_NoColumnGrid(benchmark::State& state, const World& (*get)()) {
    const World& world = get();
    world.scene->GetHavokWorld()->DropColumnGrid();
    BM_SimScene_CastRay(state, get, 0);
    world.scene->GetHavokWorld()->BuildColumnGrid(4.0f);
}

void BM_Bullet_RayTest(benchmark::State& state, const World& (*get)(), int kind) {
    const World& world = get();
    const plat::phys::World& physics = *world.scene->GetHavokWorld();
    std::size_t k = 0;
    for (auto _ : state) {
        KQVector3 from, direction;
        float length;
        Ray(world, k, kind, from, direction, length);
        const KQVector3 to = from + direction * length;
        const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
        plat::phys::RayHit hit;
        benchmark::DoNotOptimize(physics.CastRayKit(a, b, hit));
        benchmark::DoNotOptimize(hit.fraction);
        k = (k + 1) & 1023;
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_SimScene_CastRay, yard_down, &GetYard, 0);
BENCHMARK_CAPTURE(BM_SimScene_CastRay_NoColumnGrid, yard_down, &GetYard);
BENCHMARK_CAPTURE(BM_Bullet_RayTest, yard_down, &GetYard, 0);
BENCHMARK_CAPTURE(BM_SimScene_CastRay, yard_level, &GetYard, 1);
BENCHMARK_CAPTURE(BM_Bullet_RayTest, yard_level, &GetYard, 1);
BENCHMARK_CAPTURE(BM_SimScene_CastRay, rolling_down, &GetRolling, 0);
BENCHMARK_CAPTURE(BM_SimScene_CastRay_NoColumnGrid, rolling_down, &GetRolling);
BENCHMARK_CAPTURE(BM_Bullet_RayTest, rolling_down, &GetRolling, 0);
BENCHMARK_CAPTURE(BM_SimScene_CastRay, rolling_level, &GetRolling, 1);
BENCHMARK_CAPTURE(BM_Bullet_RayTest, rolling_level, &GetRolling, 1);
