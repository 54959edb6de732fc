// The string manager's lookups beside the standard library's: the plain lookup by id against
// a hash map of ids to texts, and the formatted lookup with two arguments against the same
// map's text appended with the pieces. The plain lookup shares the stored text: its "heap
// blocks" counter is the blocks it leaves live per lookup (0 expected).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "BenchHeap.h"
#include "ui/KQStrMgr.h"

namespace {

constexpr std::uint32_t kTables = 15;
constexpr std::uint32_t kEntries = 1000;

// The ids looked up: spread over table 14, as the interface asks for them.
std::uint32_t IdAt(std::uint32_t i) { return 14u << 20 | ((i * 337u) % kEntries); }

std::u16string TextOf(std::uint32_t entry) {
    return u"Entry " + std::u16string(1, static_cast<char16_t>(u'A' + entry % 26)) + u" of the game's %0 and %1 texts";
}

KQStrMgr* Manager() {
    KQStrMgr* strings = KQStrMgr::Create();
    if (strings->GetTableCount() == 0) {
        for (std::uint32_t t = 0; t < kTables; ++t) {
            auto* table = new KQStringTable();
            for (std::uint32_t e = 0; t == 14 && e < kEntries; ++e) table->AddString(KQUnicodeString(TextOf(e).c_str()));
            strings->AddTable(table);
        }
    }
    return strings;
}

std::unordered_map<std::uint32_t, std::u16string>& Map() {
    static std::unordered_map<std::uint32_t, std::u16string> map = [] {
        std::unordered_map<std::uint32_t, std::u16string> m;
        for (std::uint32_t e = 0; e < kEntries; ++e) m[14u << 20 | e] = TextOf(e);
        return m;
    }();
    return map;
}

void BM_StrMgrGetString(benchmark::State& state) {
    const KQStrMgr* strings = Manager();
    // The blocks a thousand lookups leave live, counted outside the timed loop.
    const std::uint32_t before = LiveHeapBlocks();
    for (std::uint32_t k = 0; k < 1000; ++k) {
        KQUnicodeString text = strings->GetString(IdAt(k));
        benchmark::DoNotOptimize(text.CStr());
    }
    const std::uint32_t after = LiveHeapBlocks();
    std::uint32_t i = 0;
    for (auto _ : state) {
        KQUnicodeString text = strings->GetString(IdAt(i++));
        benchmark::DoNotOptimize(text.CStr());
    }
    state.counters["heap blocks"] = static_cast<double>(after > before ? after - before : 0) / 1000.0;
}
BENCHMARK(BM_StrMgrGetString);

void BM_StdMapGetString(benchmark::State& state) {
    const auto& map = Map();
    std::uint32_t i = 0;
    for (auto _ : state) {
        const auto found = map.find(IdAt(i++));
        benchmark::DoNotOptimize(found->second.data());
    }
}
BENCHMARK(BM_StdMapGetString);

void BM_StrMgrGetFormatted(benchmark::State& state) {
    const KQStrMgr* strings = Manager();
    std::uint32_t i = 0;
    for (auto _ : state) {
        KQUnicodeString text = strings->GetString(IdAt(i++), u"Alpha", u"Bravo");
        benchmark::DoNotOptimize(text.CStr());
    }
}
BENCHMARK(BM_StrMgrGetFormatted);

// The same text built with std::u16string appends: the pieces before, between and after the
// two arguments.
void BM_StdAppendFormatted(benchmark::State& state) {
    const auto& map = Map();
    std::uint32_t i = 0;
    for (auto _ : state) {
        const std::u16string& stored = map.find(IdAt(i++))->second;
        const std::size_t first = stored.find(u"%0"), second = stored.find(u"%1");
        std::u16string text;
        text.append(stored, 0, first);
        text.append(u"Alpha");
        text.append(stored, first + 2, second - first - 2);
        text.append(u"Bravo");
        text.append(stored, second + 2);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_StdAppendFormatted);

}  // namespace
