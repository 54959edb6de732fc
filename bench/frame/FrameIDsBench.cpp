// Costs of the per-message id work: name lookup for logs and the destination-set
// operations the message bus runs on every send.
#include <benchmark/benchmark.h>

#include <sstream>

#include "frame/messages/KQMessageNames.h"
#include "frame/system/KQPlayerIDSet.h"

namespace {

void BM_GetMessageName(benchmark::State& state) {
    const KQMessageNames names;
    std::uint32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(names.GetMessageName(id));
        // 97 shares no factor with 2400, so the ids jump about (0, 97, ... 2328, then 25) and
        // cover all of 0 to 2399 before repeating.
        id = (id + 97) % 2400;
    }
}
BENCHMARK(BM_GetMessageName);

KQPlayerIDSet FullSet() {
    KQPlayerIDSet set;
    for (KQSystemIDValue system = 0; system < kPlayerIDSetSystemCount; ++system) set.SetSystemPlayers(system, 0xF);
    return set;
}

void BM_PlayerIDSetUnionSubtract(benchmark::State& state) {
    const KQPlayerIDSet full = FullSet();
    KQPlayerIDSet some;
    some.AddPlayer(KQPlayerID::Make(3, 1));
    some.AddPlayer(KQPlayerID::Make(12, 2));
    for (auto _ : state) {
        // Built anew in each pass, so the subtraction never starts from the previous pass's
        // result.
        KQPlayerIDSet set = KQPlayerIDSet::Union(some, full);
        KQPlayerIDSet::Subtract(some, set);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_PlayerIDSetUnionSubtract);

void BM_PlayerIDSetWriteRead(benchmark::State& state) {
    const KQPlayerIDSet full = FullSet();
    std::stringstream stream;
    KQPlayerIDSet back;
    for (auto _ : state) {
        // Emptying the text keeps the stream from growing with each pass, but str() leaves the
        // state flags alone; clear() drops any eof or fail bit left by the last read, which would
        // make the next write fail.
        stream.str(std::string());
        stream.clear();
        full.Write(stream);
        benchmark::DoNotOptimize(back.Read(stream));
    }
}
BENCHMARK(BM_PlayerIDSetWriteRead);

}  // namespace
