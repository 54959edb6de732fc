// The rain's and the bullet holes' draws on the recording backend, each beside a plain loop
// doing the same writes: the 1800 streaks of the default rain (200 drops in nine cells)
// beside writing their 1800 x 4 vertices into an array, and 400 bullet holes (four full
// rings) beside transforming their 1600 corners by each hole's transform.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/math/KQTransform.h"
#include "effects/BulletholeEffect.h"
#include "effects/EffectBenchCamera.h"
#include "effects/VokWeatherEffect.h"
#include "effects/registry/EffectManager.h"
#include "hud/IVokDisplayMgr.h"
#include "render/BenchRenderer.h"
#include "render/KQImmediateDraw.h"
#include "scene/camera/KQCamera.h"

namespace {

constexpr std::uint32_t kStreaks = 1800;
constexpr std::uint32_t kHoles = BulletholeEffect::kNumBulletholeRings * BulletholeEffect::kMaxBulletholes;

// The recording renderer with every program and the camera looking down; false (the
// benchmark skipped) when the renderer does not start.
bool Ready(benchmark::State& state, tavrin::bench::BenchRenderer& r, KQCamera& camera) {
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return false;
    }
    r.AddAllPrograms();
    tavrin::bench::LookDown(camera);
    return true;
}

void BM_DrawRain_Effects(benchmark::State& state) {
    tavrin::bench::BenchRenderer r;
    KQCamera camera;
    if (!Ready(state, r, camera)) return;
    VokRainEffect rain;
    if (VokRainEffect::CurrentTuning().count * 9 != static_cast<std::int32_t>(kStreaks)) {
        state.SkipWithError("the rain's drops are not the default");
        return;
    }
    for (auto _ : state) {
        rain.Draw(camera.GetPosition(), &camera, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStreaks);
}
BENCHMARK(BM_DrawRain_Effects);

// The streaks' 1800 x 4 vertices (position and texture word) written into an array.
void BM_WriteRainVertices_PlainLoop(benchmark::State& state) {
    struct Vertex {
        float x, y, z;
        std::uint32_t uv;
    };
    std::vector<Vertex> out(static_cast<std::size_t>(kStreaks) * 4);
    float t = 0.0f;
    for (auto _ : state) {
        Vertex* v = out.data();
        for (std::uint32_t i = 0; i < kStreaks; ++i) {
            const float x = static_cast<float>(i % 60) * 0.2f + t, y = static_cast<float>(i / 60) * 0.2f;
            for (std::uint32_t k = 0; k < 4; ++k) {
                *v++ = Vertex{x + static_cast<float>(k & 1) * 0.03f, y, static_cast<float>(k >> 1) * 2.0f,
                              VokWeatherEffect::kCornerWords[k]};
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        t += 0.001f;
    }
    state.SetItemsProcessed(state.iterations() * kStreaks);
}
BENCHMARK(BM_WriteRainVertices_PlainLoop);

// Impact class c for property c, so that each ring fills with its own class.
class ClassPerProperty : public VokDisplayStandIn {
public:
    ClassPerProperty() { mPrevious = IVokDisplayMgr::Set(this); }
    ~ClassPerProperty() override { IVokDisplayMgr::Set(mPrevious); }
    std::int32_t GetSurfacePropertyValue(std::uint32_t id) const override { return static_cast<std::int32_t>(id); }

private:
    IVokDisplayMgr* mPrevious = nullptr;
};

// 400 holes in a 20 x 20 grid across the camera's view, every ring full.
void AddHoles(BulletholeEffect& holes, EffectManager& registry) {
    static constexpr std::int32_t kClasses[4] = {5, 4, 3, 6};
    for (std::uint32_t i = 0; i < kHoles; ++i) {
        const KQVector3 at(static_cast<float>(i % 20) - 10.0f, static_cast<float>(i / 20) - 10.0f, 0.0f);
        holes.AddBullethole(nullptr, registry, at, KQVector3(0.0f, 0.0f, 1.0f),
                            static_cast<std::uint16_t>(kClasses[i % 4] << 8), nullptr, 1);
    }
}

void BM_DrawBulletholes_Effects(benchmark::State& state) {
    tavrin::bench::BenchRenderer r;
    KQCamera camera;
    if (!Ready(state, r, camera)) return;
    ClassPerProperty display;
    EffectManager registry;
    BulletholeEffect holes;
    holes.Initialize();
    AddHoles(holes, registry);
    if (holes.GetNumLive() != kHoles) {
        state.SkipWithError("the rings did not fill");
        return;
    }
    for (auto _ : state) {
        holes.Draw(&camera);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHoles);
}
BENCHMARK(BM_DrawBulletholes_Effects);

// The same 1600 corners, each transformed by its hole's transform into an array.
void BM_TransformBulletholeCorners_PlainLoop(benchmark::State& state) {
    std::vector<KQTransform> transforms(kHoles);
    for (std::uint32_t i = 0; i < kHoles; ++i) {
        transforms[i].SetTranslation(
            KQVector3(static_cast<float>(i % 20) - 10.0f, static_cast<float>(i / 20) - 10.0f, 0.02f));
    }
    static const KQVector3 kCorners[4] = {KQVector3(-0.05f, -0.05f, 0.0f), KQVector3(-0.05f, 0.05f, 0.0f),
                                          KQVector3(0.05f, 0.05f, 0.0f), KQVector3(0.05f, -0.05f, 0.0f)};
    std::vector<KQImmediateDraw::Vertex> out(static_cast<std::size_t>(kHoles) * 4);
    for (auto _ : state) {
        KQImmediateDraw::Vertex* v = out.data();
        for (const KQTransform& t : transforms) {
            for (const KQVector3& c : kCorners) {
                const KQVector3 p = t.TransformPoint(c);
                *v++ = KQImmediateDraw::Vertex{p.x, p.y, p.z, 0xFF7F7F7Fu, 0.0f, 0.5f};
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kHoles);
}
BENCHMARK(BM_TransformBulletholeCorners_PlainLoop);

}  // namespace
