// What the engine spends on each living soldier in a frame, at 12 and at 128 soldiers walking
// on the sample map's yard: his frame (SimHuman::Update: actions, turning, movement with its
// collision and ground heights, bones, reticule), his doll's phantoms following his body, a
// sight ray of the frame's four watchers to each of four others, the physics step, and the
// performance counters' frame, with the program's timing-label registry installed. The
// per_soldier counter is the frame's time over the soldiers.
#include <benchmark/benchmark.h>

#include "BenchClock.h"

#include <cmath>
#include <memory>
#include <vector>

#include "RagdollSample.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/perf/TavPerfCounters.h"
#include "human/SoldierYard.h"
#include "human/motion/RagdollController.h"
#include "human/motion/RagdollSkeletonFake.h"
#include "platform/physics/PhysWorld.h"
#include "render/KQPerfLabelRegistry.h"

namespace {

using namespace soldier_yard;

constexpr float kStep = 0.016f;
constexpr std::size_t kWatchers = 4;
constexpr std::size_t kWatched = 4;

void RunEnginePerSoldier(benchmark::State& state, bool columnGrid) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    KQClassUtils::Create()->Initialize();
    KQPerfLabelRegistry::Instance();
    BenchClock clock(false);
    std::size_t unposed = 0;
    {
        YardWorld world(count);
        BucketGrid grid(10);
        ISoldierCollisionGrid* previous = ISoldierCollisionGrid::Set(&grid);
        const RagdollData data = MakeSampleRagdoll();
        std::vector<std::unique_ptr<RagdollSkeletonFake>> skeletons;
        std::vector<std::unique_ptr<RagdollController>> dolls;
        for (std::size_t k = 0; k < world.soldiers.size(); ++k) {
            SimHuman& s = *world.soldiers[k];
            s.SetHeading(std::atan2(world.steps[k].y, world.steps[k].x));
            s.SetMotionVelocity(KQVector3(1.2f, 0.0f, 0.0f));
            s.SetMovingForward(true);
            skeletons.push_back(std::make_unique<RagdollSkeletonFake>());
            skeletons.back()->mAt = s.GetWorldPosition();
            dolls.push_back(std::make_unique<RagdollController>(*skeletons.back(), &s));
            dolls.back()->Initialize(data);
            dolls.back()->AddToWorld();
        }
        SimScenePhysics& physics = *world.scene.GetPhysics();
        if (!columnGrid) physics.GetHavokWorld()->DropColumnGrid();
        std::uint32_t frame = 0;
        std::int64_t hits = 0;
        for (auto _ : state) {
            clock.Tick();
            grid.Rebuild(world.soldiers);
            for (std::size_t k = 0; k < world.soldiers.size(); ++k) {
                SimHuman& s = *world.soldiers[k];
                s.GetCurrentState().SetLookHorizAngle(0.7f * static_cast<float>(k) + 0.01f * static_cast<float>(frame));
                s.GetCurrentState().UpdateLookDirection();
                s.Update();
                skeletons[k]->mAt = s.GetWorldPosition();
                dolls[k]->Update();
            }
            // The frame's watchers look at the chest of soldiers across the yard.
            for (std::size_t w = 0; w < kWatchers; ++w) {
                const std::size_t from = (frame * kWatchers + w) % world.soldiers.size();
                for (std::size_t t = 1; t <= kWatched; ++t) {
                    const std::size_t to = (from + t * world.soldiers.size() / (kWatched + 1)) % world.soldiers.size();
                    const KQVector3 eye = world.soldiers[from]->GetWorldPosition() + KQVector3(0.0f, 0.0f, 1.6f);
                    const KQVector3 chest = world.soldiers[to]->GetWorldPosition() + KQVector3(0.0f, 0.0f, 1.2f);
                    const KQVector3 way = chest - eye;
                    const float length = way.Length();
                    if (length < 0.1f) continue;
                    SimCastRayResult hit;
                    hits += world.scene.CastRay(KQLine3(eye, way / length), hit, length + 1.0f, world.soldiers[from],
                                                0, false)
                                ? 1
                                : 0;
                }
            }
            unposed += world.scene.GetDuePoseCount();
            physics.Step(kStep);
            TavPerfCounters::Get()->Update();
            ++frame;
        }
        benchmark::DoNotOptimize(hits);
        dolls.clear();
        ISoldierCollisionGrid::Set(previous);
    }
    // The dolls left unposed at the frame's step, on average: no ray of the frame came near them.
    state.counters["unposed_dolls"] =
        state.iterations() > 0 ? static_cast<double>(unposed) / static_cast<double>(state.iterations()) : 0.0;
    state.counters["per_soldier"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_EnginePerSoldier(benchmark::State& state) { RunEnginePerSoldier(state, true); }
// The same frame with every ground ray cast through the static meshes' trees.
void BM_EnginePerSoldier_GroundRay(benchmark::State& state) { RunEnginePerSoldier(state, false); }

BENCHMARK(BM_EnginePerSoldier_GroundRay)->Arg(12)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnginePerSoldier)->Arg(12)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace
