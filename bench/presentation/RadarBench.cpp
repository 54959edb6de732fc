// One view's radar with 20 mates, 8 objectives and 30 contacts, drawn through the layout's
// components, beside the same blips' positions (the mapping, the range test, the rim and the
// heading-up turn) computed in a plain loop into a vector: the ratio of the two is what the
// panel's components cost per frame. The radar's frames allocate nothing (heap blocks per
// frame, 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "BenchHeap.h"
#include "presentation/hud/RadarPanel.h"
#include "ui/component/KQComponent.h"
#include "ui/component/KQContainer.h"

namespace {

// Builds the same scene on each call, so both benchmarks work on equal blips. Mates spiral out
// from 2 to 21 m and contacts from 1 to 30 m, all in range; objectives lie about 17.5 m further
// out each, so the last five of the eight fall outside and exercise the rim.
RadarScene BusyScene() {
    RadarScene scene;
    scene.playerPosition = KQVector3(10.0f, 20.0f, 0.0f);
    scene.playerFacing = 0.7f;
    for (int i = 0; i < 20; ++i) {
        const float a = static_cast<float>(i) * 0.31f;
        scene.mates.push_back({KQVector3(10.0f + std::cos(a) * (2.0f + i), 20.0f + std::sin(a) * (2.0f + i), 0.0f), a,
                               i == 3, i == 5});
    }
    for (int i = 0; i < 8; ++i)
        scene.objectives.push_back({KQVector3(10.0f + 15.0f * i, 20.0f - 9.0f * i, 0.0f), i % 3});
    for (int i = 0; i < 30; ++i) {
        const float a = static_cast<float>(i) * 0.53f;
        scene.contacts.push_back({KQVector3(10.0f + std::cos(a) * (i + 1.0f), 20.0f + std::sin(a) * (i + 1.0f), 0.0f),
                                  i % 4 == 0, i % 5 == 0});
    }
    return scene;
}

void BM_RadarDraw(benchmark::State& state) {
    KQContainer root;
    auto* radar = new KQContainer();
    radar->SetName("RADAR");
    radar->SetSize(98, 98);
    root.AddChild(radar);
    for (const char* name : {"STATIC0", "STATIC1", "STATIC2", "CIRCLE0", "CIRCLE1", "NORTH", "PULSECENTER", "RIPPLE",
                             "OBJ", "ENEMY", "VEH", "TEAM", "MED", "AVA"}) {
        auto* child = new KQComponent();
        child->SetName(name);
        child->SetSize(8, 8);
        child->SetStateBits(kState_HasRenderNode | kState_Visible, true);
        radar->AddChild(child);
    }
    root.UpdatePosition();
    RadarPanel panel;
    panel.Initialize(&root);
    panel.Reset();
    const RadarScene scene = BusyScene();
    float now = 0.0f;
    // One draw before the first heap count, so blocks that only a first draw allocates are not
    // charged to the measured frames.
    panel.Draw(scene, 0, 1, 640.0f, 480.0f, now);
    const std::uint32_t before = LiveHeapBlocks();
    std::int64_t frames = 0;
    for (auto _ : state) {
        now += 1.0f / 60.0f;
        panel.Draw(scene, 0, 1, 640.0f, 480.0f, now);
        benchmark::DoNotOptimize(panel.GetDrawn());
        ++frames;
    }
    const std::uint32_t after = LiveHeapBlocks();
    state.counters["heap_blocks_per_frame"] =
        frames > 0 ? static_cast<double>(static_cast<std::int64_t>(after) - before) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_RadarDraw)->Unit(benchmark::kMicrosecond);

// The counterpart: the same blips' turned positions, without components.
void BM_RadarBlipsPlainLoop(benchmark::State& state) {
    const RadarScene scene = BusyScene();
    std::vector<float> points;
    // The scene yields 20 + 8 + 30 = 58 points, or 116 floats, which fit in 128; clear() keeps the
    // capacity, so the loop does not allocate.
    points.reserve(2 * 64);
    for (auto _ : state) {
        points.clear();
        // Taking off a quarter turn puts the player's heading at the top: a point straight ahead
        // turns to x = 0 and negative y, which is up on screen.
        const float angle = scene.playerFacing - 1.5708f;
        const float c = std::cos(angle), s = std::sin(angle);
        const float perMetre = 49.0f / 40.0f;
        auto add = [&](const KQVector3& p, bool clamp) {
            // The y difference is reversed because screen y grows downwards.
            float dx = (p.x - scene.playerPosition.x) * perMetre, dy = (scene.playerPosition.y - p.y) * perMetre;
            const float wx = p.x - scene.playerPosition.x, wy = p.y - scene.playerPosition.y;
            // The first test is 40 m in the world, the second 44 units on the panel. At 1.225
            // units a metre the second is reached first, at about 35.9 m.
            const bool inside = wx * wx + wy * wy < 1600.0f && dx * dx + dy * dy < 1936.0f;
            if (!inside && !clamp) return;
            if (!inside) {
                // Scales the offset to length 47 and keeps its direction. The fourth objective, at
                // (55.1, 33.1) with length 64.3, becomes (40.3, 24.2). The length can't be zero
                // here, since a blip at the player counts as inside.
                const float rim = 47.0f / std::sqrt(dx * dx + dy * dy);
                dx *= rim, dy *= rim;
            }
            // The turn is about the centre (537, 107) and preserves length, so a clamped blip
            // stays on the rim.
            points.push_back(537.0f + dx * c - dy * s);
            points.push_back(107.0f + dx * s + dy * c);
        };
        // Only objectives are clamped; contacts and mates out of range are dropped.
        for (const RadarScene::Objective& o : scene.objectives) add(o.position, true);
        for (const RadarScene::Contact& k : scene.contacts) add(k.position, false);
        for (const RadarScene::Mate& m : scene.mates) add(m.position, false);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_RadarBlipsPlainLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
