// Speed of a draw from an owner's own stream against one from the shared gRandom, measured in
// the same run (ratio = owned / shared, at most 1.1), and the heap blocks a frame of draws from
// many owners' streams adds (none: a stream is made once, when its owner first draws).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "core/math/KQRandom.h"
#include "core/math/KQRandomStreams.h"

namespace {

constexpr int kOwners = 64;
constexpr int kDrawsPerOwner = 16;

// The owners' streams, bound once as the owners bind theirs.
const std::vector<KQRandom*>& Owners() {
    static const std::vector<KQRandom*> owners = [] {
        std::vector<KQRandom*> made;
        for (int i = 0; i < kOwners; ++i)
            made.push_back(&KQRandomStreams::ForOwner("soldierai", ("Bench Soldier " + std::to_string(i)).c_str()));
        return made;
    }();
    return owners;
}

// One frame: each owner draws its share, from its own stream or (shared) all from gRandom.
template <bool kOwned>
float Frame() {
    float sum = 0.0f;
    for (KQRandom* owner : Owners()) {
        KQRandom& random = kOwned ? *owner : gRandom;
        for (int d = 0; d < kDrawsPerOwner; ++d) sum += random.FloatRange(0.25f, 0.75f);
    }
    return sum;
}

template <bool kOwned>
double NanosecondsPerDraw() {
    const int frames = 2000;
    float sum = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) sum += Frame<kOwned>();
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::nano>(stop - start).count() /
           (static_cast<double>(frames) * kOwners * kDrawsPerOwner);
}

template <bool kOwned>
void RunFrames(benchmark::State& state) {
    Owners();
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) benchmark::DoNotOptimize(Frame<kOwned>());
    state.counters["heap_blocks"] = static_cast<double>(LiveHeapBlocks() - before);
    // Both kinds measured here, one after the other, over the same frames.
    const double shared = NanosecondsPerDraw<false>();
    const double owned = NanosecondsPerDraw<true>();
    state.counters["shared_ns"] = shared;
    state.counters["owned_ns"] = owned;
    state.counters["ratio"] = owned / shared;
    state.SetItemsProcessed(state.iterations() * kOwners * kDrawsPerOwner);
}

void BM_Draw_OwnedStreams(benchmark::State& state) { RunFrames<true>(state); }
void BM_Draw_SharedRandom(benchmark::State& state) { RunFrames<false>(state); }

BENCHMARK(BM_Draw_OwnedStreams);
BENCHMARK(BM_Draw_SharedRandom);

}  // namespace
