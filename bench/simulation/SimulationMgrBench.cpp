// One frame step of the simulation manager over 500 listed objects with trivial updates
// (the clock's gates, one physics step, the walk of the intrusive list with its counts,
// removals and awareness, the registry's update), beside a plain loop that calls the same
// updates over a std::vector of the objects (the list's and the step's overhead). Then the
// same frame step over the sample map's yard as a physics world with 40 balls dropped on
// it, beside the bare physics step of that world.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "simulation/SimulationBenchWorld.h"

namespace {

using namespace simulation_bench;

void BM_SimFrame_VokSimulationMgr(benchmark::State& state) {
    World world;
    for (auto _ : state) world.Frame();
    benchmark::DoNotOptimize(world.Controllers().front()->mUpdates);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_SimFrame_VokSimulationMgr);

void BM_SimFrame_vector(benchmark::State& state) {
    World world;
    std::vector<VokSimController*> objects(world.Controllers().begin(), world.Controllers().end());
    for (auto _ : state) {
        std::int32_t active = 0;
        for (VokSimController* c : objects) {
            if (c->IsDisabled()) continue;
            c->Update();
            active += c->IsSimHuman() ? 1 : 0;
        }
        benchmark::DoNotOptimize(active);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_SimFrame_vector);

void BM_SimFrame_VokSimulationMgr_YardPhysics(benchmark::State& state) {
    World world;
    auto* physics = new SimScenePhysics();
    world.Scene()->SetPhysics(physics);
    Yard yard;
    if (!yard.Build(*physics)) {
        state.SkipWithError("the yard's heights cannot be read");
        return;
    }
    for (auto _ : state) world.Frame();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_SimFrame_VokSimulationMgr_YardPhysics);

void BM_SimFrame_PhysicsStepAlone_YardPhysics(benchmark::State& state) {
    SimScenePhysics physics;
    Yard yard;
    if (!yard.Build(physics)) {
        state.SkipWithError("the yard's heights cannot be read");
        return;
    }
    for (auto _ : state) physics.Step(SimPhysicsStepper::kDefaultStep);
}
BENCHMARK(BM_SimFrame_PhysicsStepAlone_YardPhysics);

}  // namespace
