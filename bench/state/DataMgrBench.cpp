// The data manager's start-up over the sample data, read from the packed glob beside the
// plain directories (…/Glob, …/Directories), and 10,000 name lookups in its name index
// beside std::unordered_map over the same names (…/KQHashtable, …/unordered_map), and a
// table filled with a large glob's count of entries beside std::vector.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/text/KQHashtable.h"
#include "core/files/KQModSystem.h"
#include "platform/kernel/KernelDrives.h"
#include "state/datamgr/VokDataMgr.h"
#include "state/datamgr/VokDataTable.h"

namespace {

void Initialize(benchmark::State& state, const std::string& root) {
    plat::SetDriveRoot('d', root.c_str());
    auto mods = std::make_unique<KQModSystem>();
    mods->AddDiscMod();
    for (auto _ : state) {
        VokDataMgr data;
        const std::int32_t status = data.Initialize();
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(data.GetNumGuns());
    }
}

void BM_DataMgrInitialize_Glob(benchmark::State& state) { Initialize(state, TAVRIN_GAMEDATA_DIR); }
BENCHMARK(BM_DataMgrInitialize_Glob)->Unit(benchmark::kMicrosecond);

void BM_DataMgrInitialize_Directories(benchmark::State& state) {
    Initialize(state, std::string(TAVRIN_SOURCE_DIR) + "/data");
}
BENCHMARK(BM_DataMgrInitialize_Directories)->Unit(benchmark::kMicrosecond);

constexpr std::uint16_t kNames = 10000;

// File names as the tables hold them.
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        const char* extensions[] = {".gun", ".prj", ".itm", ".vcl", ".wsf"};
        for (std::uint16_t i = 0; i < kNames; ++i) out.push_back("item_" + std::to_string(i * 7919u) + extensions[i % 5]);
        return out;
    }();
    return names;
}

void BM_NameLookup_KQHashtable(benchmark::State& state) {
    KQHashtable table(100, KQString(), kNullDataIndex);
    std::vector<KQString> keys;
    for (std::uint16_t i = 0; i < kNames; ++i) {
        keys.emplace_back(Names()[i].c_str());
        table.Add(keys.back(), i);
    }
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (const KQString& key : keys) sum += table.Get(key);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
}
BENCHMARK(BM_NameLookup_KQHashtable);

void BM_NameLookup_unordered_map(benchmark::State& state) {
    std::unordered_map<std::string, std::uint16_t> table;
    for (std::uint16_t i = 0; i < kNames; ++i) table.emplace(Names()[i], i);
    for (auto _ : state) {
        std::uint32_t sum = 0;
        for (const std::string& key : Names()) sum += table.find(key)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNames);
}
BENCHMARK(BM_NameLookup_unordered_map);

// Filling a data table with the 65,000 entries of a large glob, beside std::vector's
// push_back over the same objects: both grow geometrically, so both are linear.
struct BenchEntry {
    void SetFileName(const KQString&) {}
};
constexpr std::uint32_t kGlobEntries = 65000;

void BM_DataTableFill_VokDataTable(benchmark::State& state) {
    for (auto _ : state) {
        VokDataTable<BenchEntry> table(100);
        for (std::uint32_t i = 0; i < kGlobEntries; ++i) table.Append(new BenchEntry);
        benchmark::DoNotOptimize(table.Count());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kGlobEntries);
}
BENCHMARK(BM_DataTableFill_VokDataTable)->Unit(benchmark::kMicrosecond);

void BM_DataTableFill_vector(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::unique_ptr<BenchEntry>> table;
        for (std::uint32_t i = 0; i < kGlobEntries; ++i) table.push_back(std::make_unique<BenchEntry>());
        benchmark::DoNotOptimize(table.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kGlobEntries);
}
BENCHMARK(BM_DataTableFill_vector)->Unit(benchmark::kMicrosecond);

}  // namespace
