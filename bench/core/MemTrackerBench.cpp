// Cost of the memory tracker on every allocation: new/delete of small blocks (all of
// which go through the tracker), against the bare process heap underneath it.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "core/memory/KQXMemTracker.h"
#include "platform/kernel/KernelMemory.h"

namespace {

// Keeps a block alive in a register through an empty asm statement. (DoNotOptimize's
// "+m,r" constraint on a pointer lets g++ with AddressSanitizer free the wrong value.)
template <typename T>
T* Keep(T* block) {
    asm volatile("" : "+r"(block) : : "memory");
    return block;
}

void BM_NewDeleteSmall(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        char* block = Keep(new char[size]);
        delete[] block;
    }
}
BENCHMARK(BM_NewDeleteSmall)->Arg(16)->Arg(64)->Arg(256);

void BM_HeapAllocFreeSmall(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* block = Keep(plat::HeapAlloc(size));
        plat::HeapFree(block);
    }
}
BENCHMARK(BM_HeapAllocFreeSmall)->Arg(16)->Arg(64)->Arg(256);

// A crowded table: many live blocks, then new/delete among them.
void BM_NewDeleteWithLiveBlocks(benchmark::State& state) {
    std::vector<char*> live;
    live.reserve(static_cast<std::size_t>(state.range(0)));
    for (std::int64_t i = 0; i < state.range(0); ++i) live.push_back(new char[32]);
    for (auto _ : state) {
        char* block = Keep(new char[32]);
        delete[] block;
    }
    for (char* block : live) delete[] block;
}
BENCHMARK(BM_NewDeleteWithLiveBlocks)->Arg(10000)->Arg(100000);

// With leak tracking on, every block also pays for a back-trace of its caller.
void BM_NewDeleteTrackingLeaks(benchmark::State& state) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    tracker->SetTrackLeaks(true);
    for (auto _ : state) {
        char* block = Keep(new char[32]);
        delete[] block;
    }
    tracker->SetTrackLeaks(false);
}
BENCHMARK(BM_NewDeleteTrackingLeaks);

void BM_MemoryTagScope(benchmark::State& state) {
    for (auto _ : state) {
        MemoryTagScope scope(kStringMemory);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemoryTagScope);

}  // namespace
