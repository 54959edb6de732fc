// One AI frame of 64 soldiers on the sample map's yard, each walking a 20 m way of four 5 m
// location legs (the stack's head leg runs, its goal reported, the soldier driven toward it),
// beside the plain counterpart: a loop that drives the same soldiers toward the same leg goals
// with HumanAI::FollowPathPoint (target: at most 1.5 times its time, and no heap block left
// by a frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchClock.h"
#include "BenchHeap.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/MoveBehaviors.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "human/SoldierYard.h"
#include "unitai/HumanAI.h"

namespace {

using namespace soldier_yard;

constexpr int kLegs = 4;
constexpr float kLegLength = 5.0f;


// The goal of leg k of soldier s: back and forth across the yard along the soldier's own way.
KQVector3 LegGoal(const SimHuman& s, std::uint32_t index, int k) {
    const float a = 0.7f * static_cast<float>(index);
    const float along = (k % 2 ? 0.0f : kLegLength);
    const KQVector3 start = s.GetWorldPosition();
    return KQVector3(start.x + along * 0.3f * std::cos(a), start.y + along * 0.3f * std::sin(a), start.z);
}

struct Walkers {
    YardWorld world;
    FireTeamAI team{0, 0, 0};
    std::vector<std::unique_ptr<HumanAI>> ais;
    std::vector<std::vector<KQVector3>> goals;

    Walkers() {
        for (std::uint32_t i = 0; i < world.soldiers.size(); ++i) {
            SimHuman* s = world.soldiers[i];
            s->SetControlFlags(SimHuman::kControl_AI);
            ais.push_back(std::make_unique<HumanAI>(s->GetGameObjectID()));
            ais.back()->SetFireTeam(&team);
            ais.back()->BindBody(s);
            goals.emplace_back();
            for (int k = 0; k < kLegs; ++k) goals.back().push_back(LegGoal(*s, i, k));
        }
    }
    ~Walkers() {
        for (auto& ai : ais) ai->Clear();
    }
    // The legs again on a soldier whose way ran out (the bodies are not stepped, so the legs
    // rarely finish; when one does the way starts over).
    void Refill(std::uint32_t i) {
        HumanAI& ai = *ais[i];
        if (!ai.IsScriptEmpty()) return;
        for (const KQVector3& goal : goals[i]) {
            LocationBehavior* leg = LocationBehavior::Allocate();
            leg->SetLocation(goal);
            leg->SetDirect();
            ai.PushBack(leg);
        }
    }
};

template <typename Frame>
void Run(benchmark::State& state, Frame frame) {
    KQClassUtils::Create()->Initialize();
    BenchClock clock(true);
    BehaviorTable::Install();
    VokAIMgr* manager = VokAIMgr::Create();
    manager->Initialize();
    {
        Walkers walkers;
        for (std::uint32_t i = 0; i < walkers.ais.size(); ++i) walkers.Refill(i);
        std::uint32_t blocks = 0;
        for (auto _ : state) {
            clock.Tick();
            const std::uint32_t before = LiveHeapBlocks();
            frame(walkers);
            clock.Bus()->Update();
            const std::uint32_t after = LiveHeapBlocks();
            if (after > before) blocks = after - before;
            state.PauseTiming();
            for (std::uint32_t i = 0; i < walkers.ais.size(); ++i) walkers.Refill(i);
            state.ResumeTiming();
        }
        state.counters["heap blocks"] = static_cast<double>(blocks);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
    }
    delete manager;
}

void BM_LocationLegs_64Soldiers(benchmark::State& state) {
    Run(state, [](Walkers& walkers) {
        for (auto& ai : walkers.ais) ai->KQScript::Execute(ai.get());
    });
}
BENCHMARK(BM_LocationLegs_64Soldiers);

void BM_LocationLegs_64Soldiers_PlainLoop(benchmark::State& state) {
    Run(state, [](Walkers& walkers) {
        for (std::uint32_t i = 0; i < walkers.ais.size(); ++i) {
            HumanAI& ai = *walkers.ais[i];
            const Behavior* head = ai.TopBehavior();
            const KQVector3& goal = head ? static_cast<const LocationBehavior*>(head)->GetGoal() : walkers.goals[i][0];
            benchmark::DoNotOptimize(ai.FollowPathPoint(goal, true, nullptr));
        }
    });
}
BENCHMARK(BM_LocationLegs_64Soldiers_PlainLoop);

}  // namespace
