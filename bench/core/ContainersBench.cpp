// Object pools against new/delete and KQArray against std::vector, with the same element
// types and counts; each pair shares a benchmark name and differs in the suffix.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "SystemAllocator.h"
#include "core/containers/KQArray.h"
#include "core/containers/KQMemoryPool.h"

namespace {

// A small pooled record, about the size of a game message's header.
struct Record {
    // One 4-byte id and seven 4-byte floats make 32 bytes.
    std::int32_t id = 0;
    float values[7] = {};
};

// Takes count records from the pool, then gives them all back, in each iteration. An item is one
// allocate and free pair.
void AllocateFromPool(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    // Built before the timed loop and kept across iterations, so the cost of setting up the pool
    // is not measured.
    KQMemoryPool<Record> pool(static_cast<std::int32_t>(count), 1, 1, "Bench");
    std::vector<Record*> held(count);
    for (auto _ : state) {
        // All count records are live at once before the first is freed, so the pool cannot answer
        // every request with the same slot.
        for (std::size_t i = 0; i < count; ++i) {
            held[i] = pool.Allocate();
            held[i]->id = static_cast<std::int32_t>(i);
        }
        benchmark::DoNotOptimize(held.data());
        // Records go back in the order they were taken. Every one must be returned here, because
        // the next iteration overwrites the pointers in held.
        for (std::size_t i = 0; i < count; ++i) pool.Free(held[i]);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// The same pattern as AllocateFromPool, with the same record and the same order of frees, so that
// only the allocator differs.
void AllocateFromHeap(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<Record*> held(count);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            held[i] = bench::SystemNew<Record>();
            held[i]->id = static_cast<std::int32_t>(i);
        }
        benchmark::DoNotOptimize(held.data());
        // Memory from SystemNew has to go back through SystemDelete, its matching half.
        for (std::size_t i = 0; i < count; ++i) bench::SystemDelete(held[i]);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// Appending from empty. KQArray grows by its step: the smallest one (16 bytes) is what
// a default-constructed array uses; a caller that expects many elements passes a step.
template <std::uint32_t Step>
void AppendKQArray(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        // A new array in each iteration, so growing from empty and releasing the storage are both
        // part of the measured time.
        KQArray<std::int32_t> array(Step);
        for (std::uint32_t i = 0; i < count; ++i) array.Add(static_cast<std::int32_t>(i));
        benchmark::DoNotOptimize(array.Ptr());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// Counterpart of AppendKQArray. There is no reserve call, so the vector's own reallocations are
// timed as it grows.
void AppendVector(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        bench::SystemVector<std::int32_t> vector;
        for (std::uint32_t i = 0; i < count; ++i) vector.push_back(static_cast<std::int32_t>(i));
        benchmark::DoNotOptimize(vector.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// Reading every element through the checked index operator, and through a range loop.
void IterateKQArray(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    KQArray<std::int32_t> array(1);
    // The size is set first because the index operator below writes to elements that must already
    // exist. The step of 1 has no bearing on the timing, since the array does not grow inside the
    // loop.
    array.SetSize(count);
    for (std::uint32_t i = 0; i < count; ++i) array[i] = static_cast<std::int32_t>(i);
    for (auto _ : state) {
        std::int64_t sum = 0;
        // Size() is asked for again at each step, as the vector version does with size().
        for (std::uint32_t i = 0; i < array.Size(); ++i) sum += array[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// Counterpart of IterateKQArray; std::vector's operator[] is not required to check the index. A
// plain std::vector serves here because nothing is allocated inside the timed loop.
void IterateVector(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::int32_t> vector(count);
    for (std::uint32_t i = 0; i < count; ++i) vector[i] = static_cast<std::int32_t>(i);
    for (auto _ : state) {
        // The 64-bit sum has ample room: at 16384 elements the total is 0 + 1 + ... + 16383 =
        // 134209536.
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < vector.size(); ++i) sum += vector[i];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// The range loop fetches begin and end once before it starts, so neither the size nor an index is
// evaluated for each element as in IterateKQArray.
void IterateRangeKQArray(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    KQArray<std::int32_t> array(1);
    array.SetSize(count);
    for (std::uint32_t i = 0; i < count; ++i) array[i] = static_cast<std::int32_t>(i);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int32_t value : array) sum += value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

// Same data and sum as IterateRangeKQArray, walked with the vector's iterators.
void IterateRangeVector(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::int32_t> vector(count);
    for (std::uint32_t i = 0; i < count; ++i) vector[i] = static_cast<std::int32_t>(i);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::int32_t value : vector) sum += value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}

}  // namespace

// Name replaces the function's name in the report. Each Arg is a separate run whose value arrives
// as state.range(0), so both halves of a pair need the same list for their rows to compare.
BENCHMARK(AllocateFromPool)->Name("BM_Allocate/KQMemoryPool")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(AllocateFromHeap)->Name("BM_Allocate/new_delete")->Arg(64)->Arg(1024)->Arg(16384);

// Two instantiations of one template: the step is fixed at compile time, and the element count
// comes from Arg.
BENCHMARK(AppendKQArray<1>)->Name("BM_Append/KQArray")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(AppendKQArray<1024>)->Name("BM_Append/KQArray_step1024")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(AppendVector)->Name("BM_Append/std_vector")->Arg(64)->Arg(1024)->Arg(16384);

BENCHMARK(IterateKQArray)->Name("BM_Iterate/KQArray")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(IterateVector)->Name("BM_Iterate/std_vector")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(IterateRangeKQArray)->Name("BM_IterateRange/KQArray")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(IterateRangeVector)->Name("BM_IterateRange/std_vector")->Arg(64)->Arg(1024)->Arg(16384);
