// Texture loading per megabyte of pixels: the engine bitmap (read and converted to RGBA)
// and DDS (32-bit and DXT1, decoded by our code) beside stb_image decoding the same
// 512 x 512 picture stored as PNG. Bytes processed are the RGBA bytes produced.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/PngFile.h"
#include "render/bitmap/KQB.h"
#include "render/texture/KQTextureDecode.h"

namespace {

constexpr std::uint32_t kSide = 512;

// A picture with some structure, so that PNG's filters have work to do.
std::vector<std::uint8_t> Picture() {
    // 512 x 512 x 4 = 1,048,576 bytes, the amount each benchmark below counts per iteration.
    std::vector<std::uint8_t> rgba(kSide * kSide * 4);
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            std::uint8_t* p = &rgba[(y * kSide + x) * 4];
            // The cast keeps the low eight bits, so the ramps wrap: x = 300, y = 0 gives 44.
            p[0] = static_cast<std::uint8_t>(x ^ y);
            p[1] = static_cast<std::uint8_t>(x * 3 + y);
            // A checkerboard of 16-pixel squares: (16, 0) gives 1 % 2 and so 200, (16, 16) gives 2
            // % 2 and so 40.
            p[2] = static_cast<std::uint8_t>((x / 16 + y / 16) % 2 ? 200 : 40);
            p[3] = 255;
        }
    }
    return rgba;
}

// Builds the engine bitmap in memory by filling a KQB and writing it to a string stream, so no
// disk access enters the timing.
std::string KqbFile() {
    const std::vector<std::uint8_t> rgba = Picture();
    KQB image;
    image.Create(kSide, kSide, 8, 8, 8, 8);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        // The bitmap's pixels are filled alpha first: R, G, B, A becomes A, R, G, B. Hence alpha
        // goes to byte 0 and the three colours are copied unchanged to bytes 1 to 3.
        image.GetPixels()[i] = rgba[i + 3];
        std::memcpy(image.GetPixels() + i + 1, &rgba[i], 3);
    }
    image.GetAttributes().SetMipMapsEnabled(false);
    std::ostringstream out;
    image.Write(out);
    return out.str();
}

// Writes the four-byte magic, the 124-byte header and then one level of pixels. Both branches of
// the pixel format add 28 bytes after its size field, so the data starts at byte 128 either way; a
// field added to one branch alone would shift it.
std::string DdsFile(bool dxt1) {
    std::string out = "DDS ";
    // Copies the value in the machine's own byte order, which gives DDS its little-endian fields
    // on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(124);
    u32(0x1007);
    u32(kSide);
    u32(kSide);
    for (int i = 0; i < 14; ++i) u32(0);
    u32(32);
    if (dxt1) {
        u32(4);
        out += "DXT1";
        for (int i = 0; i < 5; ++i) u32(0);
    } else {
        u32(0x41);
        u32(0);
        u32(32);
        // Red, green, blue and alpha masks. Read as little-endian words they put blue in the first
        // byte, which is why the pixel loop below swaps red and blue.
        u32(0xFF0000);
        u32(0xFF00);
        u32(0xFF);
        u32(0xFF000000u);
    }
    for (int i = 0; i < 5; ++i) u32(0);
    if (dxt1) {
        // 128 x 128 blocks of eight bytes, 131,072 in all. They are made from the block index, not
        // compressed from Picture().
        for (std::uint32_t b = 0; b < (kSide / 4) * (kSide / 4); ++b) {
            // The low half is the first 565 colour, the high half the second. From block 2048 the
            // sum carries: 0x001FF800 + 0x800 = 0x00200000. The first colour is then no longer the
            // larger for a few blocks, so DXT1's three-colour mode occurs as well as the
            // four-colour one.
            u32(0x001FF800u + b);
            // The product wraps modulo 2^32 and scatters the two-bit selectors, so neighbouring
            // blocks differ.
            u32(b * 2654435761u);
        }
    } else {
        const std::vector<std::uint8_t> rgba = Picture();
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const char bgra[4] = {static_cast<char>(rgba[i + 2]), static_cast<char>(rgba[i + 1]),
                                  static_cast<char>(rgba[i]), static_cast<char>(rgba[i + 3])};
            // The explicit length matters, since pixel bytes can be zero and would end a C string.
            out.append(bgra, 4);
        }
    }
    return out;
}

// Goes through a temporary file because WritePng takes a path; the file is removed once its bytes
// are in memory. An empty string reports failure, which the caller has to check.
std::string PngFile() {
    const std::vector<std::uint8_t> rgba = Picture();
    const std::string path = "/tmp/tavrin_texture_bench.png";
    if (!plat::WritePng(path.c_str(), kSide, kSide, rgba.data())) return {};
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// The pointer borrows the string's storage, so the string must outlive it and stay unmodified.
const std::uint8_t* Data(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

void BM_LoadKqb(benchmark::State& state) {
    const std::string file = KqbFile();
    for (auto _ : state) {
        // A new result per iteration keeps one pass from reusing the buffers of the last; the
        // other loaders here do the same.
        KQDecodedTexture out;
        benchmark::DoNotOptimize(KQDecodeTextureFile("kqb", Data(file), file.size(), out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_LoadKqb);

void BM_LoadDds32(benchmark::State& state) {
    const std::string file = DdsFile(false);
    for (auto _ : state) {
        KQDecodedTexture out;
        benchmark::DoNotOptimize(KQDecodeDds(Data(file), file.size(), out));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_LoadDds32);

void BM_LoadDdsDxt1(benchmark::State& state) {
    const std::string file = DdsFile(true);
    for (auto _ : state) {
        KQDecodedTexture out;
        benchmark::DoNotOptimize(KQDecodeDds(Data(file), file.size(), out));
    }
    // Counts decoded RGBA, not file bytes: the DXT1 file is only 131,200 bytes but yields
    // 1,048,576 per pass.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_LoadDdsDxt1);

// The counterpart: stb_image decoding the same picture from PNG.
void BM_LoadPngStbImage(benchmark::State& state) {
    const std::string file = PngFile();
    // Without this check the loop would time decoding an empty buffer.
    if (file.empty()) {
        state.SkipWithError("the PNG could not be written");
        return;
    }
    for (auto _ : state) {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        benchmark::DoNotOptimize(plat::DecodeImage(Data(file), file.size(), width, height, rgba));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_LoadPngStbImage);

}  // namespace
