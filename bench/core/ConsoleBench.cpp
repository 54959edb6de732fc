// The console's per-line cost: splitting a line into words, and running a variable
// change and a command through the lookup (one lower-cased map search per command).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/console/KQConsole.h"
#include "core/console/KQConsoleLine.h"

namespace {

std::int32_t gBenchInt = 0;
KQConsoleVariable gBenchIntVar("benchInt", &gBenchInt, "int", 0);

KQConsole& Console() {
    static KQConsole* console = [] {
        KQConsole::Create();
        KQConsole* c = KQConsole::Instance();
        c->RegisterPending(c);
        c->DisableHistory();
        return c;
    }();
    return *console;
}

void BM_ConsoleSplitLine(benchmark::State& state) {
    KQConsoleLine line;
    for (auto _ : state) {
        KQSplitConsoleLine("Alias both \"Echo `x y`; Echo z\" // set up;Echo done", line);
        benchmark::DoNotOptimize(line.mNumWords);
    }
}

void BM_ConsoleExecuteVariable(benchmark::State& state) {
    KQConsole& console = Console();
    for (auto _ : state) {
        console.Execute(false, "BENCHINT += 1");
    }
    benchmark::DoNotOptimize(gBenchInt);
}

void BM_ConsoleExecuteThreeCommands(benchmark::State& state) {
    KQConsole& console = Console();
    for (auto _ : state) {
        console.Execute(false, "Rem one;benchInt tog;Echo three words here");
    }
}

}  // namespace

BENCHMARK(BM_ConsoleSplitLine);
BENCHMARK(BM_ConsoleExecuteVariable);
BENCHMARK(BM_ConsoleExecuteThreeCommands);
