// Typed value wrappers made and dropped as a game message does with its payloads: a
// pool take and a reference count, against a heap-allocated value of the same kind.
// Each pair shares a benchmark name and differs in the suffix.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/object/KQPrimitives.h"

namespace {

constexpr int kPayloads = 8;  // a typical message's payload count

void IntPayloads_Pooled(benchmark::State& state) {
    KQInt* held[kPayloads];
    for (auto _ : state) {
        for (int i = 0; i < kPayloads; ++i) held[i] = KQInt::Create(i);
        for (int i = 0; i < kPayloads; ++i) held[i]->AddRef();  // a second holder, as a queued message has
        benchmark::DoNotOptimize(held[0]->GetInt());
        for (int i = 0; i < kPayloads; ++i) held[i]->Release();
        for (int i = 0; i < kPayloads; ++i) held[i]->Release();
    }
    state.SetItemsProcessed(state.iterations() * kPayloads);
}

void IntPayloads_SharedPtr(benchmark::State& state) {
    std::shared_ptr<std::int32_t> held[kPayloads];
    for (auto _ : state) {
        for (int i = 0; i < kPayloads; ++i) held[i] = std::make_shared<std::int32_t>(i);
        std::shared_ptr<std::int32_t> copies[kPayloads];
        for (int i = 0; i < kPayloads; ++i) copies[i] = held[i];
        benchmark::DoNotOptimize(*held[0]);
        for (int i = 0; i < kPayloads; ++i) held[i].reset();
    }
    state.SetItemsProcessed(state.iterations() * kPayloads);
}

void StrPayloads_Pooled(benchmark::State& state) {
    KQStr* held[kPayloads];
    for (auto _ : state) {
        for (int i = 0; i < kPayloads; ++i) held[i] = KQStr::Create("PlayerName");
        benchmark::DoNotOptimize(held[0]->GetStr());
        for (int i = 0; i < kPayloads; ++i) held[i]->Release();
    }
    state.SetItemsProcessed(state.iterations() * kPayloads);
}

void StrPayloads_SharedPtr(benchmark::State& state) {
    std::shared_ptr<std::string> held[kPayloads];
    for (auto _ : state) {
        for (int i = 0; i < kPayloads; ++i) held[i] = std::make_shared<std::string>("PlayerName");
        benchmark::DoNotOptimize(held[0]->c_str());
        for (int i = 0; i < kPayloads; ++i) held[i].reset();
    }
    state.SetItemsProcessed(state.iterations() * kPayloads);
}

}  // namespace

BENCHMARK(IntPayloads_Pooled);
BENCHMARK(IntPayloads_SharedPtr);
BENCHMARK(StrPayloads_Pooled);
BENCHMARK(StrPayloads_SharedPtr);
