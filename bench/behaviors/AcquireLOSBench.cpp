// One AI frame of 16 soldiers on the sample map's yard in AcquireLOSBehavior side-step
// searches (two line-of-fire tests each, toward a point the yard's ground hides, so every
// search runs on), beside the plain counterpart: the same 32 line-of-sight tests in a loop
// (the AI manager's HasLineOfFire, as the behaviour asks it; target: at most 1.2 times its
// time, and no heap block left by a frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchClock.h"
#include "BenchHeap.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/HumanFiringSoldier.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "human/SoldierYard.h"
#include "human/soldier/SimHuman.h"
#include "simulation/VokSimulationMgr.h"
#include "unitai/HumanAI.h"

namespace {

using namespace soldier_yard;

constexpr std::uint32_t kSearchers = 16;


// The point each soldier looks for: 30 m off along his own bearing, under the ground.
KQVector3 HiddenPoint(const SimHuman& s) {
    const KQVector3 at = s.GetWorldPosition();
    return KQVector3(at.x + 30.0f, at.y, at.z - 5.0f);
}

// The search's candidates in the order it tries them, two a frame: -2, +2, ..., +14, -16,
// after which it starts again.
constexpr float kCandidateSteps[] = {-2.0f, 2.0f, -4.0f, 4.0f, -6.0f, 6.0f, -8.0f, 8.0f,
                                     -10.0f, 10.0f, -12.0f, 12.0f, -14.0f, 14.0f, -16.0f};
constexpr std::uint32_t kCandidates = sizeof kCandidateSteps / sizeof kCandidateSteps[0];
constexpr std::uint32_t kSearchFrames = (kCandidates + 1) / 2;

struct Searchers {
    YardWorld world;
    FireTeamAI team{0, 0, 0};
    std::vector<std::unique_ptr<HumanAI>> ais;
    std::vector<AcquireLOSBehavior*> searches;
    // The plain loop's lines: each soldier's candidates (put on the ground below them, at his
    // muzzle's height above it, as the search puts them) toward his point.
    std::vector<KQVector3> candidates;
    std::uint32_t frame = 0;

    Searchers() {
        for (std::uint32_t i = 0; i < kSearchers; ++i) {
            SimHuman* s = world.soldiers[i];
            s->SetControlFlags(SimHuman::kControl_AI);
            ais.push_back(std::make_unique<HumanAI>(s->GetGameObjectID()));
            ais.back()->SetFireTeam(&team);
            ais.back()->BindBody(s);
            AcquireLOSBehavior* search = AcquireLOSBehavior::Allocate();
            search->SetAimPoint(HiddenPoint(*s));
            ais.back()->PushBack(search);
            searches.push_back(search);
            // Its first frame takes the muzzle and the side to step to.
            HumanFiringSoldier soldier(*ais.back());
            bool completed = false;
            search->Execute(soldier, 0.0f, completed);
            const KQVector3 base = soldier.GetLocation();
            const KQVector3 side = KQVector3(0.0f, 0.0f, 1.0f).Cross(soldier.GetHeading());
            const float h = soldier.GetMuzzlePosition().z - base.z;
            for (const float step : kCandidateSteps) {
                KQVector3 candidate = base + side * step;
                float ground = candidate.z;
                if (soldier.FindGroundHeight(candidate, ground)) candidate.z = ground + h;
                candidates.push_back(candidate);
            }
        }
    }
    ~Searchers() {
        for (auto& ai : ais) ai->Clear();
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
        Searchers searchers;
        // The sphere casts go through the simulation manager (made after the soldiers, so
        // that none of them joins its lists).
        std::unique_ptr<VokSimulationMgr> sim(VokSimulationMgr::Create());
        std::uint32_t blocks = 0;
        for (auto _ : state) {
            clock.Tick();
            const std::uint32_t before = LiveHeapBlocks();
            frame(searchers);
            const std::uint32_t after = LiveHeapBlocks();
            if (after > before) blocks = after - before;
        }
        state.counters["heap blocks"] = static_cast<double>(blocks);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSearchers);
    }
    delete manager;
}

void BM_AcquireLOSSideSteps_16Soldiers(benchmark::State& state) {
    Run(state, [](Searchers& searchers) {
        for (std::uint32_t i = 0; i < kSearchers; ++i) {
            HumanFiringSoldier soldier(*searchers.ais[i]);
            benchmark::DoNotOptimize(searchers.searches[i]->FindSideStep(soldier));
        }
    });
}
BENCHMARK(BM_AcquireLOSSideSteps_16Soldiers);

// The behaviour's default line: a 0.2 m sphere, collision mode 3, past the soldier himself.
constexpr float kSearchRadius = 0.2f;
constexpr std::uint32_t kSearchMode = 3;

void BM_AcquireLOSSideSteps_16Soldiers_PlainLoop(benchmark::State& state) {
    Run(state, [](Searchers& searchers) {
        const VokAIMgr* manager = VokAIMgr::Get();
        const std::uint32_t first = 2 * (searchers.frame++ % kSearchFrames);
        for (std::uint32_t i = 0; i < kSearchers; ++i) {
            const SimHuman* body = searchers.world.soldiers[i];
            const KQVector3 to = HiddenPoint(*body);
            KQVector3 hit;
            for (std::uint32_t k = first; k < first + 2 && k < kCandidates; ++k)
                benchmark::DoNotOptimize(manager->HasLineOfFire(searchers.candidates[i * kCandidates + k], to,
                                                                kSearchRadius, kSearchMode, nullptr, body, hit));
        }
    });
}
BENCHMARK(BM_AcquireLOSSideSteps_16Soldiers_PlainLoop);

}  // namespace
