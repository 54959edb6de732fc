// One frame of the collision stage for 64 soldiers walking on the sample map's yard (its
// navigation mesh and collision geometry): each steps 5 cm, is kept off the walls and out of
// the others found through the collision grid, and is put on the ground. Beside it, the
// common counterpart: the same stage with every soldier tested against every other.
#include <benchmark/benchmark.h>

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "human/SoldierYard.h"

namespace {

using namespace soldier_yard;

// One frame: every soldier moves a step (back the other way once it is blocked).
void Frame(YardWorld& world, BucketGrid& grid) {
    grid.Rebuild(world.soldiers);
    for (std::size_t k = 0; k < world.soldiers.size(); ++k) {
        SimHuman& s = *world.soldiers[k];
        const KQVector3 previous = s.GetCurrentState().GetLocation();
        s.SetLastState(s.GetCurrentState());
        KQVector3 projected = previous + world.steps[k];
        s.SetCurrentLocation(projected);
        if (s.HumanCollision(projected, previous)) world.steps[k] = world.steps[k] * -1.0f;
        s.SetCurrentLocation(projected);
        s.SetPosition(projected);
    }
}

void Run(benchmark::State& state, std::uint32_t cells) {
    KQClassUtils::Create()->Initialize();
    KQClockMgr* clock = KQClockMgr::Create();
    clock->Initialize();
    {
        YardWorld world;
        BucketGrid grid(cells);
        ISoldierCollisionGrid* previous = ISoldierCollisionGrid::Set(&grid);
        for (auto _ : state) Frame(world, grid);
        ISoldierCollisionGrid::Set(previous);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
    }
    delete clock;
}

void BM_HumanCollision_64Soldiers_Grid(benchmark::State& state) { Run(state, 10); }
BENCHMARK(BM_HumanCollision_64Soldiers_Grid);

void BM_HumanCollision_64Soldiers_AllPairs(benchmark::State& state) { Run(state, 1); }
BENCHMARK(BM_HumanCollision_64Soldiers_AllPairs);

}  // namespace
