// KQString against std::string on the operations the game does most: copying a
// name, building a text by appending, and searching. Each pair is registered side
// by side (…/KQString, …/std::string) with the same text lengths.
#include <benchmark/benchmark.h>

#include <string>

#include "SystemAllocator.h"
#include "core/text/KQString.h"

namespace {

std::string MakeText(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (i * 7) % 26);
    return text;
}

void CopyKQString(benchmark::State& state) {
    const KQString source(MakeText(static_cast<std::size_t>(state.range(0))).c_str());
    for (auto _ : state) {
        KQString copy(source);
        benchmark::DoNotOptimize(copy.CStr());
    }
}
void CopyStdString(benchmark::State& state) {
    const bench::SystemString source(MakeText(static_cast<std::size_t>(state.range(0))).c_str());
    for (auto _ : state) {
        bench::SystemString copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(CopyKQString)->Name("Copy/KQString")->Arg(8)->Arg(40)->Arg(400);
BENCHMARK(CopyStdString)->Name("Copy/std::string")->Arg(8)->Arg(40)->Arg(400);

// Builds a text of range(0) characters from 8-character chunks.
void AppendKQString(benchmark::State& state) {
    const std::size_t chunks = static_cast<std::size_t>(state.range(0)) / 8;
    for (auto _ : state) {
        KQString text;
        for (std::size_t i = 0; i < chunks; ++i) text += "abcdefgh";
        benchmark::DoNotOptimize(text.CStr());
    }
}
void AppendStdString(benchmark::State& state) {
    const std::size_t chunks = static_cast<std::size_t>(state.range(0)) / 8;
    for (auto _ : state) {
        bench::SystemString text;
        for (std::size_t i = 0; i < chunks; ++i) text += "abcdefgh";
        benchmark::DoNotOptimize(text.data());
    }
}
// Each append past the pooled classes takes a buffer of exactly the new length, so a
// caller building a long text reserves its buffer first.
void AppendKQStringReserved(benchmark::State& state) {
    const std::size_t chunks = static_cast<std::size_t>(state.range(0)) / 8;
    for (auto _ : state) {
        KQString text;
        text.Reserve(static_cast<std::uint16_t>(chunks * 8 + 1));
        for (std::size_t i = 0; i < chunks; ++i) text += "abcdefgh";
        benchmark::DoNotOptimize(text.CStr());
    }
}
BENCHMARK(AppendKQString)->Name("Append/KQString")->Arg(48)->Arg(400);
BENCHMARK(AppendKQStringReserved)->Name("Append/KQString-reserved")->Arg(48)->Arg(400);
BENCHMARK(AppendStdString)->Name("Append/std::string")->Arg(48)->Arg(400);

// Looks for a character and a word that sit at the end of the text.
void FindKQString(benchmark::State& state) {
    const KQString text((MakeText(static_cast<std::size_t>(state.range(0))) + "#needle").c_str());
    const KQString needle("needle");
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.Find('#'));
        benchmark::DoNotOptimize(text.Find(needle));
    }
}
void FindStdString(benchmark::State& state) {
    const std::string text = MakeText(static_cast<std::size_t>(state.range(0))) + "#needle";
    const std::string needle("needle");
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.find('#'));
        benchmark::DoNotOptimize(text.find(needle));
    }
}
BENCHMARK(FindKQString)->Name("Find/KQString")->Arg(40)->Arg(400);
BENCHMARK(FindStdString)->Name("Find/std::string")->Arg(40)->Arg(400);

}  // namespace
