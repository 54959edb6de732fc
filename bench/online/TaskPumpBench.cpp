// The Live manager's pump of 40 open tasks that all answer running (TaskMgr/PumpTasks) beside a
// plain loop calling the same continue over a vector of the 40 handles (TaskMgr/VectorLoop);
// "heapBlocks" counts the heap blocks a pass leaves live, which must stay 0.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchHeap.h"
#include "online/tasks/KQXbOnlineTaskIDs.h"
#include "online/tasks/KQXboxOnlineTaskMgr.h"
#include "platform/online/OnlineMatch.h"

namespace {

constexpr int kTasks = 40;

// 40 scripted tasks that stay running for as long as a benchmark can pump them.
struct RunningTasks {
    RunningTasks() {
        previous = plat::SetOnlineBackend(&service);
        service.searchPolls = 0xFFFFFFFFu;
        for (int i = 0; i < kTasks; ++i) {
            plat::OnlineTaskHandle task = nullptr;
            plat::OnlineMatchSearch(1, 1, nullptr, 0, 1, &task);
            handles.push_back(task);
        }
    }
    ~RunningTasks() { plat::SetOnlineBackend(previous); }
    plat::ScriptedOnline service;
    plat::OnlineBackend* previous = nullptr;
    std::vector<plat::OnlineTaskHandle> handles;
};

void TaskMgr_PumpTasks(benchmark::State& state) {
    RunningTasks tasks;
    KQXboxOnlineTaskMgr mgr;
    for (plat::OnlineTaskHandle task : tasks.handles) mgr.AddTask(task, kTaskID_StatRead, false);
    mgr.PumpTasks();
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) mgr.PumpTasks();
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - before);
    // Removed, not closed: no bus takes the shutdown messages here.
    for (plat::OnlineTaskHandle task : tasks.handles) mgr.RemoveTask(task);
}
BENCHMARK(TaskMgr_PumpTasks);

void TaskMgr_VectorLoop(benchmark::State& state) {
    RunningTasks tasks;
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        for (plat::OnlineTaskHandle task : tasks.handles) benchmark::DoNotOptimize(plat::OnlineTaskContinue(task));
    }
    state.counters["heapBlocks"] = static_cast<double>(LiveHeapBlocks() - before);
    for (plat::OnlineTaskHandle task : tasks.handles) plat::OnlineTaskClose(task);
}
BENCHMARK(TaskMgr_VectorLoop);

}  // namespace
