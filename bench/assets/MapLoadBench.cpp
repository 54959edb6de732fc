// Loading the sample missions' map (data/maps/kessa_valley.map) from memory through the
// level-file loader into a portal scene, with the models and textures of data/ found through
// the mod file system, beside reading the same file whole from disk (the I/O floor), and
// beside loading the converted form our converter makes of it (one memory block, a few large
// reads). Bytes processed are each file's bytes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "ConvWriter.h"
#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/map/MAPLoader.h"
#include "core/files/KQModSystem.h"
#include "core/math/KQFastMath.h"
#include "platform/kernel/KernelDrives.h"
#include "render/BenchRenderer.h"
#include "scene/portal/Scene.h"

namespace {

const std::string kMapPath = std::string(TAVRIN_SOURCE_DIR) + "/data/maps/kessa_valley.map";

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A renderer and the mod file system, for one benchmark's run: the renderer and the mod
// system exist once in a process, and other benchmarks of the program make their own.
struct MapSetup {
    MapSetup() {
        KQFastMath::BuildTables();
        const std::string data = std::string(TAVRIN_SOURCE_DIR) + "/data";
        plat::SetDriveRoot('d', data.c_str());
        mods = std::make_unique<KQModSystem>();
        mods->AddDiscMod();
    }
    tavrin::bench::BenchRenderer bench;
    std::unique_ptr<KQModSystem> mods;
};

// The map's bytes and its converted form, made once.
struct MapFiles {
    MapFiles() {
        bytes = ReadWhole(kMapPath);
        MapSetup setup;
        if (!setup.bench.device) return;
        std::istringstream in(bytes);
        MAPLoader loader;
        if (Scene* scene = loader.LoadMap("kessa_valley.map", in, 0)) {
            converted = conv::WriteXMAP(*scene, KQArray<KQMapGuid>(4));
            Scene::Destroy();
        }
    }
    std::string bytes;
    std::string converted;  // the converter's form of the same map
};

const MapFiles& Files() {
    static const MapFiles files;
    return files;
}

void BM_LoadSampleMap_FromMemory(benchmark::State& state) {
    const MapFiles& world = Files();
    MapSetup setup;
    if (!setup.bench.device || world.bytes.empty()) {
        state.SkipWithError("no renderer or no sample map");
        return;
    }
    for (auto _ : state) {
        std::istringstream in(world.bytes);
        MAPLoader loader;
        Scene* scene = loader.LoadMap("kessa_valley.map", in, 0);
        if (!scene) {
            state.SkipWithError("the sample map does not load");
            return;
        }
        benchmark::DoNotOptimize(scene->GetRoomCount());
        Scene::Destroy();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * world.bytes.size()));
}
BENCHMARK(BM_LoadSampleMap_FromMemory);

void BM_LoadSampleMap_Converted(benchmark::State& state) {
    const MapFiles& world = Files();
    MapSetup setup;
    if (!setup.bench.device || world.converted.empty()) {
        state.SkipWithError("no renderer or no converted sample map");
        return;
    }
    for (auto _ : state) {
        KQMAPLoaderXbox loader;
        KQArray<KQMapGuid> guids(4);
        if (!loader.LoadXMAP(KQString("kessa_valley.xmap"), world.converted, guids)) {
            state.SkipWithError("the converted sample map does not load");
            return;
        }
        benchmark::DoNotOptimize(Scene::Get()->GetRoomCount());
        Scene::Destroy();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * world.converted.size()));
}
BENCHMARK(BM_LoadSampleMap_Converted);

void BM_ReadSampleMap_WholeFile(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string bytes = ReadWhole(kMapPath);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    if (size == 0) state.SkipWithError("no sample map");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReadSampleMap_WholeFile);

}  // namespace
