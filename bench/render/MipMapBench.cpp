// Building the full mip chain of a 1024 x 1024 red-green-blue picture with the picture
// tools' 3 x 3 filter, beside stb_image_resize halving the same picture level by level.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/image/KQPixelImage.h"

#if TAVRIN_HAVE_STB_RESIZE
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#endif

namespace {

// Both benchmarks take their size and level count from these two constants. kSide has to stay
// divisible by 2 to the power kLevels, or the halvings stop being exact: 1024 / 128 = 8.
constexpr std::uint32_t kSide = 1024;
constexpr std::uint32_t kLevels = 7;  // 512 down to 8, as the picture tools build it

// The constant seed gives both benchmarks the same 3,145,728 bytes of noise.
std::vector<std::uint8_t> TestPicture() {
    std::vector<std::uint8_t> pixels(std::size_t(kSide) * kSide * 3);
    std::mt19937 random(1);
    for (std::uint8_t& b : pixels) b = std::uint8_t(random());
    return pixels;
}

void BM_MipChain1024_Engine(benchmark::State& state) {
    kqimage::KQPixelImage image;
    image.format = kqimage::kR8G8B8;
    image.width = image.height = kSide;
    image.mipCount = kLevels;
    image.pixels = TestPicture();
    for (auto _ : state) {
        kqimage::GenerateMipMaps(image, true);
        // back() needs at least one level, so kLevels must not drop to zero.
        benchmark::DoNotOptimize(image.mips.back().data());
    }
    // Only the top level's bytes are counted, here and in the stb benchmark, so the two rates
    // compare directly.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_MipChain1024_Engine)->Unit(benchmark::kMillisecond);

#if TAVRIN_HAVE_STB_RESIZE
void BM_MipChain1024_StbResize(benchmark::State& state) {
    const std::vector<std::uint8_t> top = TestPicture();
    // Kept outside the timed loop: after the first pass every resize finds its storage already
    // there.
    std::vector<std::vector<std::uint8_t>> levels(kLevels);
    for (auto _ : state) {
        const std::uint8_t* above = top.data();
        int side = int(kSide);
        for (std::vector<std::uint8_t>& level : levels) {
            // side is still the level above's here: the first pass reads 1024 and makes 512 x 512
            // x 3 = 786,432 bytes.
            level.resize(std::size_t(side / 2) * (side / 2) * 3);
            stbir_resize_uint8(above, side, side, 0, level.data(), side / 2, side / 2, 0, 3);
            // The next level reads this one's storage, which stays put because each vector is
            // resized before its pointer is taken.
            above = level.data();
            side /= 2;
        }
        benchmark::DoNotOptimize(levels.back().data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_MipChain1024_StbResize)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
