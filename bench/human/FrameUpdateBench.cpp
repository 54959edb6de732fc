// One frame of SimHuman::Update for 64 soldiers walking on the sample map's yard: every
// stage of the walking sequence (actions, turning, orientation, the motion controller's two
// halves, cylinders, movement with its collision, bones, reticule, visibility and camera).
// Beside it, the plain counterpart: each soldier's position advanced by its velocity, its
// body turned to its look and set on the ground, with nothing else.
#include <benchmark/benchmark.h>

#include "BenchClock.h"

#include <cmath>

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "human/SoldierYard.h"

namespace {

using namespace soldier_yard;


// A clock on a tick of 16 ms, the yard and its soldiers walking, each its own way.
template <typename Frame>
void Run(benchmark::State& state, Frame frame) {
    KQClassUtils::Create()->Initialize();
    BenchClock clock(false);
    {
        YardWorld world;
        BucketGrid grid(10);
        ISoldierCollisionGrid* previous = ISoldierCollisionGrid::Set(&grid);
        for (std::size_t k = 0; k < world.soldiers.size(); ++k) {
            SimHuman& s = *world.soldiers[k];
            s.SetHeading(std::atan2(world.steps[k].y, world.steps[k].x));
            s.SetMotionVelocity(KQVector3(1.2f, 0.0f, 0.0f));
            s.SetMovingForward(true);
        }
        std::uint32_t n = 0;
        for (auto _ : state) {
            clock.Tick();
            grid.Rebuild(world.soldiers);
            frame(world, n++);
        }
        ISoldierCollisionGrid::Set(previous);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
    }
}

// The look sweeps slowly, so the bodies keep turning after it.
float Sweep(std::size_t k, std::uint32_t frame) { return 0.7f * static_cast<float>(k) + 0.01f * static_cast<float>(frame); }

void BM_SoldierFrame_64Soldiers(benchmark::State& state) {
    Run(state, [](YardWorld& world, std::uint32_t frame) {
        for (std::size_t k = 0; k < world.soldiers.size(); ++k) {
            SimHuman& s = *world.soldiers[k];
            s.GetCurrentState().SetLookHorizAngle(Sweep(k, frame));
            s.GetCurrentState().UpdateLookDirection();
            s.Update();
        }
    });
}
BENCHMARK(BM_SoldierFrame_64Soldiers);

void BM_SoldierFrame_64Soldiers_Plain(benchmark::State& state) {
    Run(state, [](YardWorld& world, std::uint32_t frame) {
        const float dt = KQClockMgr::Get()->GetFrameTime();
        for (std::size_t k = 0; k < world.soldiers.size(); ++k) {
            SimHuman& s = *world.soldiers[k];
            SimHumanState& state = s.GetCurrentState();
            state.SetLookHorizAngle(Sweep(k, frame));
            state.SetFacingAngle(state.GetLookHorizAngle());
            state.UpdateFacingFromAngle();
            KQVector3 at = state.GetLocation() + state.GetFacing() * (1.2f * dt);
            float ground = 0.0f;
            if (world.scene.FindHeight(at + KQVector3(0.0f, 0.0f, 1.0f), &ground, false)) at.z = ground;
            state.SetLocation(at);
            s.SetPosition(at);
        }
    });
}
BENCHMARK(BM_SoldierFrame_64Soldiers_Plain);

}  // namespace
