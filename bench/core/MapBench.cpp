// KQMap against std::map on the same keys (integers, and KQString names like the
// console's): filling a map and finding every key.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "SystemAllocator.h"
#include "core/containers/KQMap.h"
#include "core/text/KQString.h"

namespace {

// Measures filling and searching KQMap and std::map with identical keys. The key builders run
// before the timed loops and are deterministic, integers being shuffled with a fixed seed, so both
// maps of a pair meet the same keys in the same order. Insert benchmarks build a fresh map in
// every iteration, while find benchmarks fill one map beforehand and time only the lookups. An
// item is one key inserted or found.
std::vector<std::int32_t> ShuffledKeys(std::int64_t count) {
    std::vector<std::int32_t> keys(static_cast<std::size_t>(count));
    // Keys run 3, 10, 17 and so on, seven apart, so none repeats and each insert adds an entry.
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = static_cast<std::int32_t>(i * 7 + 3);
    std::mt19937 rng(12345);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

void BM_KQMapInsertInt(benchmark::State& state) {
    const auto keys = ShuffledKeys(state.range(0));
    for (auto _ : state) {
        // The map is created and destroyed inside the loop, so the time covers freeing its entries
        // as well as inserting them.
        KQMap<std::int32_t, std::int32_t> map;
        for (std::int32_t key : keys) map.Insert(key, key);
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Counterpart of BM_KQMapInsertInt. emplace would leave an existing entry alone, but the keys are
// distinct, so it adds one every time.
void BM_StdMapInsertInt(benchmark::State& state) {
    const auto keys = ShuffledKeys(state.range(0));
    for (auto _ : state) {
        bench::SystemMap<std::int32_t, std::int32_t> map;
        for (std::int32_t key : keys) map.emplace(key, key);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KQMapFindInt(benchmark::State& state) {
    const auto keys = ShuffledKeys(state.range(0));
    KQMap<std::int32_t, std::int32_t> map;
    for (std::int32_t key : keys) map.Insert(key, key);
    for (auto _ : state) {
        std::int64_t sum = 0;
        // The result is used without a check for a miss, which holds only because every key
        // searched was inserted above. Lookups follow the insertion order, not the sorted one.
        for (std::int32_t key : keys) sum += map.Find(key).GetValue();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapFindInt(benchmark::State& state) {
    const auto keys = ShuffledKeys(state.range(0));
    bench::SystemMap<std::int32_t, std::int32_t> map;
    for (std::int32_t key : keys) map.emplace(key, key);
    for (auto _ : state) {
        std::int64_t sum = 0;
        // Dereferencing end() would be undefined, so here too each key must be present.
        for (std::int32_t key : keys) sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}


std::vector<KQString> NamedKeys(std::int64_t count) {
    std::vector<KQString> keys;
    keys.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        KQString key("console_var_");
        // The multiplier scatters the numbers: for count 64 they are taken modulo 640 and begin 0,
        // 239, 478, 77. They stay distinct while count * 10 shares no factor with the prime 7919,
        // as with the sizes registered below; a count of 7919 would yield only 10 different names.
        // The names differ only after 12 shared characters.
        key += KQString::FromInt(static_cast<std::int32_t>((i * 7919) % (count * 10)), 6);
        keys.push_back(key);
    }
    return keys;
}

// Keys are built once and passed by reference, so making the names is not timed, but whatever
// Insert does with its key is.
void BM_KQMapInsertString(benchmark::State& state) {
    const auto keys = NamedKeys(state.range(0));
    for (auto _ : state) {
        KQMap<KQString, std::int32_t> map;
        for (const KQString& key : keys) map.Insert(key, 1);
        benchmark::DoNotOptimize(map.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapInsertString(benchmark::State& state) {
    const auto keys = NamedKeys(state.range(0));
    for (auto _ : state) {
        bench::SystemMap<KQString, std::int32_t> map;
        for (const KQString& key : keys) map.emplace(key, 1);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_KQMapFindString(benchmark::State& state) {
    const auto keys = NamedKeys(state.range(0));
    KQMap<KQString, std::int32_t> map;
    for (const KQString& key : keys) map.Insert(key, 1);
    for (auto _ : state) {
        std::int64_t sum = 0;
        // Each stored value is 1, so the sum equals the number of keys.
        for (const KQString& key : keys) sum += map.Find(key).GetValue();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdMapFindString(benchmark::State& state) {
    const auto keys = NamedKeys(state.range(0));
    bench::SystemMap<KQString, std::int32_t> map;
    for (const KQString& key : keys) map.emplace(key, 1);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const KQString& key : keys) sum += map.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Each KQMap and std::map pair must keep the same sizes to stay comparable. A new size also has to
// keep the names from NamedKeys distinct.
BENCHMARK(BM_KQMapInsertInt)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_StdMapInsertInt)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_KQMapFindInt)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_StdMapFindInt)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_KQMapInsertString)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_StdMapInsertString)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_KQMapFindString)->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_StdMapFindString)->Arg(64)->Arg(1024)->Arg(16384);
