// The behaviour stack's hot paths: a cycle of taking a behaviour from its pool, pushing it on a
// fire team's script and one Execute in which it completes and goes back, beside new and
// delete of objects of the same size held in a std::vector of std::unique_ptr (target: at most
// 0.5 of its time); and Execute over 1000 one-behaviour stacks beside a plain loop making the
// same virtual call (target: at most 2 times its time). The cycle's "heap blocks" counter is
// the blocks the heap gained over one cycle, with the behaviour in the script and after it
// went back (target: 0).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BenchHeap.h"
#include "SystemAllocator.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "behaviors/TeamBehaviors.h"
#include "behaviors/TeamStateChange.h"
#include "frame/classes/KQClassUtils.h"

namespace {

constexpr int kCycles = 1000;

VokAIMgr& Manager() {
    static VokAIMgr* ai = [] {
        KQClassUtils::Create()->Initialize();
        BehaviorTable::Install();
        VokAIMgr* made = VokAIMgr::Create();
        made->Initialize();
        return made;
    }();
    return *ai;
}

// A change that completes at once and asks little of the team: grenades used as normal (a
// fresh object's kind 0 is no change at all and is reported).
TeamStateChange* Change() {
    TeamStateChange* change = TeamStateChange::Allocate();
    change->SetChange(TeamStateChange::kKind_Frags, 1, 0);
    return change;
}

void BM_PooledBehaviorCycle(benchmark::State& state) {
    Manager();
    FireTeamAI team(0, 0, 0);
    // One cycle outside the timing, counted while the behaviour is held and once it is back.
    const std::uint32_t before = LiveHeapBlocks();
    team.PushFront(Change());
    const std::uint32_t held = LiveHeapBlocks() - before;
    team.Execute(&team);
    state.counters["heap blocks"] = static_cast<double>(held + (LiveHeapBlocks() - before));
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            team.PushFront(Change());
            team.Execute(&team);  // completes: popped and released
        }
        benchmark::DoNotOptimize(team.TopBehavior());
    }
    state.SetItemsProcessed(state.iterations() * kCycles);
}
BENCHMARK(BM_PooledBehaviorCycle);

// An object of TeamStateChange's size with one virtual call, as a heap-made stand-in.
struct Plain {
    virtual ~Plain() = default;
    virtual void Run(bool& completed) { completed = true; }
    char mBytes[sizeof(TeamStateChange) - sizeof(void*)] = {};
};

// The C library's heap, as new and delete without our memory tracker.
struct SystemDeleter {
    void operator()(Plain* plain) const { bench::SystemDelete(plain); }
};

void BM_HeapObjectCycle(benchmark::State& state) {
    bench::SystemVector<std::unique_ptr<Plain, SystemDeleter>> held;
    held.reserve(4);
    for (auto _ : state) {
        for (int i = 0; i < kCycles; ++i) {
            held.emplace_back(bench::SystemNew<Plain>());
            bool completed = false;
            held.back()->Run(completed);
            if (completed) held.pop_back();
        }
        benchmark::DoNotOptimize(held.data());
    }
    state.SetItemsProcessed(state.iterations() * kCycles);
}
BENCHMARK(BM_HeapObjectCycle);

void BM_ExecuteOneBehaviorStacks(benchmark::State& state) {
    Manager();
    std::vector<std::unique_ptr<FireTeamAI>> teams;
    for (int i = 0; i < kCycles; ++i) {
        teams.push_back(std::make_unique<FireTeamAI>(0, 0, i));
        teams.back()->PushFront(TeamCoverBehavior::Allocate());  // runs, never completes
    }
    for (auto _ : state)
        for (auto& team : teams) team->Execute(team.get());
    state.SetItemsProcessed(state.iterations() * kCycles);
    for (auto& team : teams) team->Clear();
}
BENCHMARK(BM_ExecuteOneBehaviorStacks);

void BM_PlainVirtualLoop(benchmark::State& state) {
    Manager();
    std::vector<std::unique_ptr<FireTeamAI>> teams;
    for (int i = 0; i < kCycles; ++i) {
        teams.push_back(std::make_unique<FireTeamAI>(0, 0, i));
        teams.back()->PushFront(TeamCoverBehavior::Allocate());
    }
    // The same head reached through the same team, called directly.
    for (auto _ : state)
        for (auto& team : teams) {
            bool completed = false;
            Behavior* add = nullptr;
            team->TopBehavior()->ExecuteFireTeam(team.get(), completed, add);
            benchmark::DoNotOptimize(completed);
        }
    state.SetItemsProcessed(state.iterations() * kCycles);
    for (auto& team : teams) team->Clear();
}
BENCHMARK(BM_PlainVirtualLoop);

}  // namespace
