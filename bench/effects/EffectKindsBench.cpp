// The effect kinds' per-frame cost: the update and draw of 20 live tracers and of 100 live
// billboards on the recording backend (which keeps no call list), each beside a plain loop
// that only writes the same vertices (a tracer's six, a billboard's 72) into an array; and
// the start and release of 200 pooled particle effects beside new and delete of 200 objects
// of the same size, with the heap blocks the pooled round takes counted before the timed
// rounds (none is the aim).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BenchHeap.h"
#include "core/math/KQFastMath.h"
#include "effects/kinds/BillboardEffect.h"
#include "effects/kinds/ParticleEffect.h"
#include "effects/kinds/ProjectileEffect.h"
#include "effects/EffectBenchCamera.h"
#include "render/BenchRenderer.h"
#include "render/KQImmediateDraw.h"
#include "scene/camera/KQCamera.h"

namespace {

constexpr int kTracers = ProjectileEffect::kMaxLive;
constexpr int kBillboards = BillboardEffect::kMaxLive;
constexpr int kParticles = ParticleEffect::kMaxLive;

// A drawn kind's frames: `place` starts its live effects, then every iteration updates and
// draws them all on the recording renderer.
template <typename Kind, typename Place, typename Frame>
void RunFrames(benchmark::State& state, std::int64_t count, Place&& place, Frame&& frame) {
    tavrin::bench::BenchRenderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    r.AddAllPrograms();
    KQCamera camera;
    tavrin::bench::LookDown(camera);
    Kind::InitPool();
    place();
    float now = 0.0f;
    for (auto _ : state) {
        frame(now, camera);
        now += 16.0f;
    }
    state.SetItemsProcessed(state.iterations() * count);
    Kind::ReleaseAll();
    Kind::ShutdownPool();
}

void BM_UpdateDrawTracers_Effects(benchmark::State& state) {
    ProjectileEffect definition;
    definition.InitRenderStates();
    RunFrames<ProjectileEffect>(
        state, kTracers,
        [&] {
            for (int i = 0; i < kTracers; ++i) {
                ProjectileEffect* tracer = ProjectileEffect::Kind().Take();
                tracer->CopyFrom(definition);
                tracer->Start(KQVector3(-20.0f, static_cast<float>(i) - 10.0f, 0.0f),
                              KQVector3(20.0f, static_cast<float>(i) - 9.0f, 0.0f), nullptr, nullptr, 1.0f, 0.0f);
                tracer->SetValue(1);
            }
        },
        [](float now, KQCamera& camera) {
            ProjectileEffect::UpdateAll(now, &camera);
            ProjectileEffect::DrawAll(&camera);
        });
}
BENCHMARK(BM_UpdateDrawTracers_Effects);

// The same six vertices of each of the 20 tracers, written into an array.
void BM_WriteTracerVertices_PlainLoop(benchmark::State& state) {
    std::vector<KQImmediateDraw::Vertex> out(static_cast<std::size_t>(kTracers) * 6);
    float now = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < kTracers; ++i) {
            const float y = static_cast<float>(i) - 10.0f, x = -20.0f + now * 0.001f;
            for (int c = 0; c < 6; ++c) {
                out[static_cast<std::size_t>(i * 6 + c)] =
                    KQImmediateDraw::Vertex{x + static_cast<float>(c), y, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f};
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        now += 16.0f;
    }
    state.SetItemsProcessed(state.iterations() * kTracers);
}
BENCHMARK(BM_WriteTracerVertices_PlainLoop);

void BM_UpdateDrawBillboards_Effects(benchmark::State& state) {
    BillboardEffect definition;
    definition.InitRenderStates();
    RunFrames<BillboardEffect>(
        state, kBillboards,
        [&] {
            for (int i = 0; i < kBillboards; ++i) {
                BillboardEffect* billboard = BillboardEffect::Kind().Take();
                billboard->CopyFrom(definition);
                billboard->Start(KQVector3(static_cast<float>(i % 10) * 2.0f - 10.0f,
                                           static_cast<float>(i / 10) * 2.0f - 10.0f, 0.0f),
                                 nullptr, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
                billboard->SetValue(1);
            }
        },
        [](float now, KQCamera& camera) {
            BillboardEffect::UpdateAll(now);
            BillboardEffect::DrawAll(&camera);
        });
}
BENCHMARK(BM_UpdateDrawBillboards_Effects);

// The same 72 dome vertices of each of the 100 billboards, written into an array.
void BM_WriteBillboardVertices_PlainLoop(benchmark::State& state) {
    std::vector<KQImmediateDraw::Vertex> out(static_cast<std::size_t>(kBillboards) * BillboardEffect::kDomeIndices);
    std::uint32_t color = 0xFFFFFFFFu;
    for (auto _ : state) {
        KQImmediateDraw::Vertex* v = out.data();
        for (int i = 0; i < kBillboards; ++i) {
            for (std::uint16_t index : BillboardEffect::kDomeOrder) {
                const BillboardEffect::DomeVertex& d = BillboardEffect::kDome[index];
                *v++ = KQImmediateDraw::Vertex{d.x, d.y, d.z, color, d.u, d.v};
            }
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        color ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * kBillboards);
}
BENCHMARK(BM_WriteBillboardVertices_PlainLoop);

void BM_CreateReleaseParticleEffects_Effects(benchmark::State& state) {
    KQFastMath::BuildTables();
    ParticleEffect::InitPool();
    ParticleEffect definition;
    definition.CreateSystem();
    ParticleEffect* live[kParticles] = {};
    const auto createAll = [&] {
        for (ParticleEffect*& effect : live) {
            effect = ParticleEffect::Kind().Take();
            effect->CopyFrom(definition);
            effect->Start(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f), nullptr, 1.0f, 0.0f, 0.0f, 0.0f,
                          1.0f);
        }
    };
    const auto releaseAll = [&] {
        for (ParticleEffect* effect : live) ParticleEffect::Release(effect);
    };
    // The heap blocks of a round, counted in a first round outside the timing (the count
    // walks the heap tracker, which new and delete beside it do not pay for); a second
    // round, so that the first copy of the template is not the one counted.
    std::uint32_t blocks = 0;
    for (int round = 0; round < 2; ++round) {
        const std::uint32_t before = LiveHeapBlocks();
        createAll();
        const std::uint32_t after = LiveHeapBlocks();
        blocks = after > before ? after - before : 0;
        releaseAll();
    }
    for (auto _ : state) {
        createAll();
        releaseAll();
    }
    state.counters["heap blocks"] = static_cast<double>(blocks);
    state.SetItemsProcessed(state.iterations() * kParticles);
    definition.DestroySystem();
    ParticleEffect::ShutdownPool();
}
BENCHMARK(BM_CreateReleaseParticleEffects_Effects);

// new and delete of 200 objects of a particle effect's size.
void BM_NewDeleteSameSize_Heap(benchmark::State& state) {
    struct SameSize {
        std::uint8_t bytes[sizeof(ParticleEffect)];
    };
    SameSize* live[kParticles] = {};
    for (auto _ : state) {
        for (SameSize*& object : live) object = new SameSize;
        benchmark::DoNotOptimize(live);
        for (SameSize* object : live) delete object;
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_NewDeleteSameSize_Heap);

}  // namespace
