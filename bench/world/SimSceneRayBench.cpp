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
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

struct World {
    std::unique_ptr<SimScene> scene;
    std::vector<KQVector3> probes;  // a metre above the ground
    float wallX = 0.0f;
};

// One chunk of a height grid: cells [i0, i1) x [j0, j1) of size metres.
void AddGridChunk(SimScene& scene, std::uint32_t c, const std::vector<float>& heights, int across, float x0, float y0,
                  float size, int i0, int i1, int j0, int j1, std::int32_t surface) {
    const int w = i1 - i0 + 1;
    scene.SetCollisionChunkVertexCount(c, KQString(""), static_cast<std::uint32_t>(w * (j1 - j0 + 1)), false);
    std::uint32_t v = 0;
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) scene.SetCollisionChunkVertex(c, v++, KQVector3(x0 + i * size, y0 + j * size, heights[i + j * (across + 1)]));
    }
    scene.SetCollisionChunkGroupCount(c, 1);
    const std::uint32_t triangles = static_cast<std::uint32_t>(2 * (i1 - i0) * (j1 - j0));
    scene.SetCollisionGroup(c, 0, 0, surface, 3 * triangles);
    std::uint32_t t = 0;
    for (int j = 0; j < j1 - j0; ++j) {
        for (int i = 0; i < i1 - i0; ++i) {
            const auto at = [w](int a, int b) { return static_cast<std::uint32_t>(a + b * w); };
            scene.SetCollisionTriangle(c, 0, t++, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            scene.SetCollisionTriangle(c, 0, t++, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
}

void AddWall(SimScene& scene, std::uint32_t c, float x, float y0, float y1) {
    scene.SetCollisionChunkVertexCount(c, KQString(""), 4, false);
    const KQVector3 corners[4] = {{x, y0, -10}, {x, y1, -10}, {x, y1, 20}, {x, y0, 20}};
    for (std::uint32_t v = 0; v < 4; ++v) scene.SetCollisionChunkVertex(c, v, corners[v]);
    scene.SetCollisionChunkGroupCount(c, 1);
    scene.SetCollisionGroup(c, 0, 0x08, 21, 6);
    scene.SetCollisionTriangle(c, 0, 0, 0, 1, 2);
    scene.SetCollisionTriangle(c, 0, 1, 0, 2, 3);
}

World Make(int across, int down, float x0, float y0, float size, const std::vector<float>& heights, int chunkCells) {
    KQFastMath::BuildTables();
    World world;
    world.scene = std::make_unique<SimScene>();
    SimScene& scene = *world.scene;
    scene.AddRoom(new KQSimRoom(KQString("outdoors"), nullptr));
    const int chunksX = (across + chunkCells - 1) / chunkCells, chunksY = (down + chunkCells - 1) / chunkCells;
    scene.SetNumCollisionChunks(static_cast<std::uint32_t>(chunksX * chunksY + 1));
    std::uint32_t c = 0;
    for (int cy = 0; cy < chunksY; ++cy) {
        for (int cx = 0; cx < chunksX; ++cx) {
            AddGridChunk(scene, c++, heights, across, x0, y0, size, cx * chunkCells, std::min(across, (cx + 1) * chunkCells),
                         cy * chunkCells, std::min(down, (cy + 1) * chunkCells), 3);
        }
    }
    world.wallX = x0 + across * size * 0.7f;
    AddWall(scene, c, world.wallX, y0, y0 + down * size);
    scene.ComputeBounds();
    scene.InitializeHavokWorld(nullptr);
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
        std::vector<float> file(10 * 13, 0.0f);
        std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/maps/kessa_yard_ht.dat", std::ios::binary);
        in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size() * 4));
        std::vector<float> heights;
        for (int j = 0; j <= 13; ++j) {
            for (int i = 0; i <= 10; ++i) heights.push_back(file[std::min(i, 9) + std::min(j, 12) * 10]);
        }
        return Make(10, 13, 8.4f, -3.8f, 1.0f, heights, 16);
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
BENCHMARK_CAPTURE(BM_Bullet_RayTest, yard_down, &GetYard, 0);
BENCHMARK_CAPTURE(BM_SimScene_CastRay, yard_level, &GetYard, 1);
BENCHMARK_CAPTURE(BM_Bullet_RayTest, yard_level, &GetYard, 1);
BENCHMARK_CAPTURE(BM_SimScene_CastRay, rolling_down, &GetRolling, 0);
BENCHMARK_CAPTURE(BM_Bullet_RayTest, rolling_down, &GetRolling, 0);
BENCHMARK_CAPTURE(BM_SimScene_CastRay, rolling_level, &GetRolling, 1);
BENCHMARK_CAPTURE(BM_Bullet_RayTest, rolling_level, &GetRolling, 1);
