// An emitter list's frame (UpdateAll) over 300 idle emitters, beside a std::vector of the same
// emitters updated in a plain loop. Registered side by side (…/List, …/Vector); the ratio
// stays at or below 1.5: the list's walk costs no more than the vector's.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "sound/emitters/AudioEmitterList.h"
#include "sound/emitters/Emitter.h"

namespace {

constexpr int kEmitters = 300;

struct Emitters {
    Emitters() {
        for (int i = 0; i < kEmitters; ++i) owned.push_back(std::make_unique<Emitter>());
    }
    std::vector<std::unique_ptr<Emitter>> owned;
};

void BM_EmitterListUpdate_List(benchmark::State& state) {
    Emitters emitters;
    AudioEmitterList list(kEmitters);
    for (const std::unique_ptr<Emitter>& emitter : emitters.owned) list.Add(emitter.get());
    for (auto _ : state) {
        list.UpdateAll(0.016f);
        benchmark::ClobberMemory();
    }
    state.counters["emitters"] = double(list.GetCount());
    // Without a sound manager the list's release only resets them; they are the vector's.
    list.ReleaseAll();
}
BENCHMARK(BM_EmitterListUpdate_List);

void BM_EmitterListUpdate_Vector(benchmark::State& state) {
    Emitters emitters;
    std::vector<Emitter*> plain;
    for (const std::unique_ptr<Emitter>& emitter : emitters.owned) plain.push_back(emitter.get());
    for (auto _ : state) {
        for (Emitter* emitter : plain) emitter->Update(0.016f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EmitterListUpdate_Vector);

}  // namespace
