// The awareness update of 64 soldiers in two companies on a yard of walls, frame by frame at
// 30 frames a second (rays and CPU per frame), beside the direct way: every enemy pair tested
// by ray every frame, which is what spreading the passes over time saves.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "world/awareness/AwarenessFakes.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

constexpr int kSoldiers = 64;
constexpr float kFrame = 1.0f / 30.0f;

struct Wall {
    float x0, y0, x1, y1;
};

// A yard of 200 m with a grid of walls 25 m apart, each 10 m long.
std::vector<Wall> MakeWalls() {
    std::vector<Wall> walls;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) walls.push_back({i * 25.0f, j * 25.0f, i * 25.0f + 10.0f, j * 25.0f + 1.0f});
    return walls;
}

// Whether the segment crosses a wall's box in the plane (slab test).
bool Crosses(const std::vector<Wall>& walls, const KQVector3& a, const KQVector3& b) {
    for (const Wall& w : walls) {
        float t0 = 0.0f, t1 = 1.0f;
        const float d[2] = {b.x - a.x, b.y - a.y};
        const float o[2] = {a.x, a.y};
        const float lo[2] = {w.x0, w.y0};
        const float hi[2] = {w.x1, w.y1};
        bool miss = false;
        for (int k = 0; k < 2 && !miss; ++k) {
            if (std::fabs(d[k]) < 1e-6f) {
                miss = o[k] < lo[k] || o[k] > hi[k];
                continue;
            }
            float ta = (lo[k] - o[k]) / d[k], tb = (hi[k] - o[k]) / d[k];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::fmax(t0, ta);
            t1 = std::fmin(t1, tb);
            miss = t0 > t1;
        }
        if (!miss) return true;
    }
    return false;
}

void Populate(tavrin::test::FakeAwarenessWorld& world, const std::vector<Wall>& walls) {
    world.blocker = [&walls](const KQVector3& a, const KQVector3& b) { return Crosses(walls, a, b); };
    for (int i = 0; i < kSoldiers; ++i) {
        const float x = static_cast<float>((i * 37) % 200), y = static_cast<float>((i * 91) % 200);
        auto& u = world.Add(i + 1, KQVector3(x, y, 0.0f), i % 2);
        const float a = static_cast<float>(i) * 0.7f;
        u.look = KQVector3(std::cos(a), std::sin(a), 0.0f);
        u.movement = (i % 3) ? IAwarenessUnit::kNoise_Normal : IAwarenessUnit::kNoise_Still;
    }
}

void BM_AwarenessUpdate64(benchmark::State& state) {
    const std::vector<Wall> walls = MakeWalls();
    tavrin::test::FakeAwarenessWorld world;
    Populate(world, walls);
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
BENCHMARK(BM_AwarenessUpdate64);

// The direct way: every ordered enemy pair, by ray, every frame.
void BM_EveryPairEveryFrame64(benchmark::State& state) {
    const std::vector<Wall> walls = MakeWalls();
    tavrin::test::FakeAwarenessWorld world;
    Populate(world, walls);
    std::uint64_t frames = 0;
    std::uint64_t seen = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSoldiers; ++i) {
            auto& o = world.Unit(static_cast<std::size_t>(i));
            for (int j = 0; j < kSoldiers; ++j) {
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
BENCHMARK(BM_EveryPairEveryFrame64);

}  // namespace
