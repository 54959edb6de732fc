// The registry's per-frame cost: its update and draw (recording backend) with 50 live
// combinations of four members each (a billboard, two particle effects and a light) beside a
// plain loop over the same 200 member records that only advances their clocks and writes
// their fade; and the 100 shader gusts' update under the wind override beside a plain loop
// of 100 sinf calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/KQFastMath.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ComboEffect.h"
#include "effects/kinds/LightEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/registry/EffectManager.h"
#include "effects/EffectBenchCamera.h"
#include "render/BenchRenderer.h"
#include "scene/camera/KQCamera.h"

namespace {

constexpr int kCombos = 50;
constexpr int kMembers = 4;

// A combination template made in memory: its four member templates and their entries.
ComboEffect* MakeTemplate(BillboardEffect& flash, ParticleEffect& smoke, ParticleEffect& dust, LightEffect& light) {
    ComboEffect* combo = ComboEffect::Kind().MakeTemplate(KQString("bench_blast"));
    combo->SetLifetime(1.0e9f);
    combo->AddTemplateEntry("flash.eft", &flash);
    combo->AddTemplateEntry("smoke.eft", &smoke);
    combo->AddTemplateEntry("dust.eft", &dust);
    combo->AddTemplateEntry("light.eft", &light);
    return combo;
}

void BM_RegistryUpdateDraw50Combos_Effects(benchmark::State& state) {
    KQFastMath::BuildTables();
    tavrin::bench::BenchRenderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    r.AddAllPrograms();
    KQCamera camera;
    tavrin::bench::LookDown(camera);
    EffectManager registry;
    registry.Initialize();
    // The member templates live in their kinds under the names the entries give.
    BillboardEffect* flash = BillboardEffect::Kind().MakeTemplate(KQString("flash"));
    ParticleEffect* smoke = ParticleEffect::Kind().MakeTemplate(KQString("smoke"));
    ParticleEffect* dust = ParticleEffect::Kind().MakeTemplate(KQString("dust"));
    LightEffect* light = LightEffect::Kind().MakeTemplate(KQString("light"));
    flash->InitRenderStates();
    MakeTemplate(*flash, *smoke, *dust, *light);
    for (int i = 0; i < kCombos; ++i) {
        ComboEffect* live = ComboEffect::Create(KQString("bench_blast"),
                                                KQVector3(static_cast<float>(i % 10) * 3.0f - 15.0f,
                                                          static_cast<float>(i / 10) * 3.0f - 7.5f, 0.0f),
                                                KQVector3(0.0f, 0.0f, 1.0f), nullptr, nullptr, nullptr, 1.0f, 0.0f,
                                                0.0f, 0.0f, 1.0f);
        if (!live || live->GetNumEntries() != kMembers) {
            state.SkipWithError("a combination did not get its four members");
            return;
        }
        live->SetValue(1);
    }
    float now = 0.0f;
    for (auto _ : state) {
        registry.Update(now, &camera, 0, nullptr);
        registry.Draw(&camera);
        now += 16.0f;
    }
    state.SetItemsProcessed(state.iterations() * kCombos * kMembers);
    registry.Shutdown();
}
BENCHMARK(BM_RegistryUpdateDraw50Combos_Effects);

// The same 200 member records: each advances its clock and writes its fade.
void BM_Update200MemberRecords_PlainLoop(benchmark::State& state) {
    struct Member {
        float start = 0.0f, elapsed = 0.0f, lifetime = 1000.0f, delay = 0.0f, value = 0.0f;
    };
    std::vector<Member> members(static_cast<std::size_t>(kCombos * kMembers));
    float now = 0.0f;
    for (auto _ : state) {
        for (Member& m : members) {
            m.elapsed = now - m.start;
            const float t = m.elapsed > m.delay ? (m.elapsed - m.delay) / m.lifetime : 0.0f;
            m.value = t < 1.0f ? 1.0f - t : 0.0f;
        }
        benchmark::DoNotOptimize(members.data());
        benchmark::ClobberMemory();
        now += 16.0f;
    }
    state.SetItemsProcessed(state.iterations() * kCombos * kMembers);
}
BENCHMARK(BM_Update200MemberRecords_PlainLoop);

// The wind and its 100 gusts: the registry's update with no live effects.
void BM_GustUpdate_Effects(benchmark::State& state) {
    EffectManager registry;
    registry.SetWindOverride(true);
    registry.SetWindStrength(0.5f);
    float now = 0.0f;
    for (auto _ : state) {
        registry.Update(now, nullptr, 0, nullptr);
        benchmark::DoNotOptimize(EffectManager::GetShaderGusts().strength);
        now += 16.0f;
    }
    state.SetItemsProcessed(state.iterations() * EffectManager::kNumGusts);
}
BENCHMARK(BM_GustUpdate_Effects);

void BM_Sinf100_PlainLoop(benchmark::State& state) {
    float out[EffectManager::kNumGusts];
    float phase = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < EffectManager::kNumGusts; ++i) out[i] = std::sin(phase + static_cast<float>(i) * 0.01f);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
        phase += 0.001f;
    }
    state.SetItemsProcessed(state.iterations() * EffectManager::kNumGusts);
}
BENCHMARK(BM_Sinf100_PlainLoop);

}  // namespace
