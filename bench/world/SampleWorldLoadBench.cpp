// The sample map's static world (data/maps/kessa_valley.map: its collision chunks, physics
// trees, navigation mesh and cover points) loaded from its collision cache, beside building
// it from the loaded map as the game does when there is no cache (that build writes a new
// cache too). The map is loaded once a run; each iteration makes only the static world.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "ShtMaker.h"
#include "world/scene/SimScene.h"

namespace {

const std::string kData = std::string(TAVRIN_SOURCE_DIR) + "/data";

// For one benchmark's run: the map's singletons exist once in a process, and other
// benchmarks of the program load the map too.
struct LoadedMap {
    LoadedMap() : world(kData) {
        loaded = world.LoadMap("kessa_valley.map");
        std::ifstream in(kData + "/maps/kessa_valley.sht", std::ios::binary);
        cache.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    shtmake::MapWorld world;
    bool loaded = false;
    std::string cache;
};

void BM_SampleWorld_FromCache(benchmark::State& state) {
    LoadedMap map;
    if (!map.loaded || map.cache.empty()) {
        state.SkipWithError("the sample map or its cache does not load");
        return;
    }
    for (auto _ : state) {
        std::istringstream in(map.cache);
        if (!map.world.ReadCache(in)) {
            state.SkipWithError("the sample cache is refused");
            return;
        }
        benchmark::DoNotOptimize(map.world.GetScene()->GetNumCollisionChunks());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * map.cache.size()));
}
BENCHMARK(BM_SampleWorld_FromCache)->Unit(benchmark::kMicrosecond);

void BM_SampleWorld_BuildFromMap(benchmark::State& state) {
    LoadedMap map;
    if (!map.loaded) {
        state.SkipWithError("the sample map does not load");
        return;
    }
    const std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_kessa.map";
    for (auto _ : state) {
        if (!map.world.Build(path)) {
            state.SkipWithError(map.world.GetError().c_str());
            return;
        }
        benchmark::DoNotOptimize(map.world.GetScene()->GetNumCollisionChunks());
    }
}
BENCHMARK(BM_SampleWorld_BuildFromMap)->Unit(benchmark::kMicrosecond);

}  // namespace
