// The whole-file reader against reading the same file into a string with a file
// stream, and a full save and load of one saved game with a record of the largest
// size, signature and replace included. Files live in a temporary directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/files/KQMMFile.h"
#include "core/savegame/KQXSavedGameMgr.h"
#include "platform/kernel/KernelDrives.h"

namespace {

// Points d: and u: at a fresh temporary directory (made once, removed at exit), on
// every call: other benchmarks of this program move d:, and benchmarks may run in any order.
char gRoot[512];

void RemoveRoot() {
    std::error_code ec;
    std::filesystem::remove_all(gRoot, ec);
}

std::string BenchRoot() {
    if (!gRoot[0]) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-bench-XXXXXX").string();
        if (pattern.size() >= sizeof gRoot || !mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directories(pattern + "/data");
        std::filesystem::create_directories(pattern + "/userdata");
        pattern.copy(gRoot, pattern.size());
        std::atexit(RemoveRoot);
    }
    const std::string root = gRoot;
    plat::SetDriveRoot('d', (root + "/data").c_str());
    plat::SetDriveRoot('u', (root + "/userdata").c_str());
    return root;
}

std::string MakeFile(std::size_t size) {
    std::string name = "bench" + std::to_string(size) + ".bin";
    std::ofstream out(BenchRoot() + "/data/" + name, std::ios::binary | std::ios::trunc);
    std::string bytes(size, 'x');
    out.write(bytes.data(), static_cast<std::streamsize>(size));
    return name;
}

void WholeFileKQMMFile(benchmark::State& state) {
    const std::string path = "d:\\" + MakeFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        KQMMFile file(path.c_str());
        std::istream* in = file.GetStreamPtr();
        if (!in) {
            state.SkipWithError("the file could not be read");
            break;
        }
        benchmark::DoNotOptimize(in->get());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
void WholeFileStream(benchmark::State& state) {
    const std::string path = BenchRoot() + "/data/" + MakeFile(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        benchmark::DoNotOptimize(text.str().data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(WholeFileKQMMFile)->Name("WholeFile/KQMMFile")->Arg(4096)->Arg(1 << 20);
BENCHMARK(WholeFileStream)->Name("WholeFile/ifstream")->Arg(4096)->Arg(1 << 20);

void SaveAndLoad(benchmark::State& state) {
    BenchRoot();
    const std::string record(KQXSavedGameMgr::kMaxRecordLength, 'r');
    KQXSavedGameMgr mgr;
    mgr.Init();
    for (auto _ : state) {
        mgr.OpenForWrite(0, u"Bench", nullptr, -1);
        mgr.WriteRecord(record.data(), static_cast<std::uint32_t>(record.size()));
        if (mgr.Close() != kSavedGame_Success) state.SkipWithError("save failed");
        mgr.RefreshList();
        if (mgr.OpenForRead(0) != kSavedGame_Success) state.SkipWithError("load failed");
        std::uint8_t* data = nullptr;
        std::uint32_t len = 0;
        mgr.ReadRecord(&data, &len);
        benchmark::DoNotOptimize(data);
        delete[] data;
        mgr.Close();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(record.size()) * 2);
}
BENCHMARK(SaveAndLoad)->Name("SavedGame/SaveAndLoad250000")->Unit(benchmark::kMillisecond);

}  // namespace
