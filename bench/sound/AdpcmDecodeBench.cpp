// Decoding a 10-second Xbox ADPCM entry (22050 Hz mono, as the weapon and footstep banks
// hold them) into 16-bit PCM, beside a memcpy of the decoded size: the floor of any
// decode, which the voices do each time they bind an ADPCM entry. Registered side by side
// (…/Decode, …/Memcpy); the ratio stays at or below 20.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "AdpcmEncoder.h"
#include "platform/audio/AudioAdpcm.h"

namespace {

struct Entry {
    std::vector<std::uint8_t> encoded;
    std::uint32_t frames = 0;
};

const Entry& TenSeconds() {
    static const Entry entry = [] {
        Entry made;
        std::vector<std::int16_t> samples(22050 * 10);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<std::int16_t>(12000.0 * std::sin(2.0 * M_PI * 440.0 * double(i) / 22050.0) +
                                                   3000.0 * std::sin(2.0 * M_PI * 3100.0 * double(i) / 22050.0));
        }
        made.encoded = AdpcmEncode(samples.data(), std::uint32_t(samples.size()), 1);
        made.frames = plat::AdpcmFrameCount(std::uint32_t(made.encoded.size()), 1);
        return made;
    }();
    return entry;
}

void BM_AdpcmTenSeconds_Decode(benchmark::State& state) {
    const Entry& entry = TenSeconds();
    std::vector<std::int16_t> out(entry.frames);
    for (auto _ : state) {
        plat::AdpcmDecode(entry.encoded.data(), std::uint32_t(entry.encoded.size()), 1, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size() * 2));
}
BENCHMARK(BM_AdpcmTenSeconds_Decode);

void BM_AdpcmTenSeconds_Memcpy(benchmark::State& state) {
    const Entry& entry = TenSeconds();
    std::vector<std::int16_t> source(entry.frames, 1);
    std::vector<std::int16_t> out(entry.frames);
    for (auto _ : state) {
        std::memcpy(out.data(), source.data(), out.size() * 2);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(out.size() * 2));
}
BENCHMARK(BM_AdpcmTenSeconds_Memcpy);

}  // namespace
