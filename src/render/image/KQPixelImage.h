// A picture as plain buffers (top level, mip levels, palette) and the size operations of
// the content tools on it: mip chains, halving, enlarging, shrinking, grey fade, brighten, fill.
// Callers keep pixels consistent with format, width and height; operations refuse the rest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/image/KQPixelFormats.h"

namespace kqimage {

struct KQPixelImage {
    std::string name;
    std::uint32_t format = kNone;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t alphaBits = 0;  // non-zero: 16-bit levels are point samples
    bool colorKey = false;        // palette pictures: filtering off when set
    bool wrap = true;             // the 3 x 3 filter wraps around the edges
    std::uint32_t mipCount = 0;   // levels below the top; 0 = no mip chain
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette;  // 2^depth entries of PaletteEntrySize bytes
    std::vector<std::vector<std::uint8_t>> mips;

    PaletteView Palette() const {
        const std::uint32_t size = PaletteEntrySize(format);
        return {palette.data(), size, size ? std::uint32_t(palette.size() / size) : 0};
    }
    // Size of mip level n (0 = first below the top); a side never drops below 1.
    std::uint32_t MipWidth(std::uint32_t n) const { return Side(width, n + 1); }
    std::uint32_t MipHeight(std::uint32_t n) const { return Side(height, n + 1); }
    static std::uint32_t Side(std::uint32_t side, std::uint32_t halvings) {
        side = halvings < 32 ? side >> halvings : 0;
        return side ? side : 1;
    }
};

constexpr bool IsPowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

// Halvings: destination (x, y) from the 3 x 3 neighbourhood of source (2x, 2y) with
// weights 1 2 1 / 2 5 2 / 1 2 1, wrapping or dropping taps outside, or the source pixel
// itself when unfiltered. Buffers hold channels bytes per pixel.
std::vector<std::uint8_t> HalveChannels(const std::uint8_t* src, std::uint32_t width, std::uint32_t height,
                                        std::uint32_t channels, bool filter, bool wrap);
std::vector<std::uint8_t> HalvePointSample(const std::uint8_t* src, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t bytesPerPixel);

// Rebuilds image.mipCount levels from the top level, first lowering mipCount to the halvings
// the smaller side allows. False (with a log line) when a side is not a power of two or the
// format has no halving; the levels are then left alone.
bool GenerateMipMaps(KQPixelImage& image, bool filter);
// Halves the top level count times, stopping below 16, then lowers the level count to fit
// and rebuilds the levels. False for sides that are not powers of two.
bool Reduce(KQPixelImage& image, std::uint32_t count, bool filter);
// Nearest-pixel enlargement into dest (this picture's settings, new size, rebuilt levels).
bool SuperSample(const KQPixelImage& image, KQPixelImage& dest, std::uint32_t width, std::uint32_t height);
// Box-average shrink into dest by the integer ratios; enlarges through SuperSample when a
// side grows. False for a zero side, compressed formats, or odd sides of 4-bit pictures.
bool SubSample(const KQPixelImage& image, KQPixelImage& dest, std::uint32_t width, std::uint32_t height);
bool MakeSquarePowerOfTwo(const KQPixelImage& image, KQPixelImage& dest);
// The size ResizeToPowerOfTwo aims at: the smaller side twice when square, each side rounded
// down to a power of two (at least 1) when powerOfTwo.
void ResizeTarget(std::uint32_t& width, std::uint32_t& height, bool square, bool powerOfTwo);
bool ResizeToPowerOfTwo(const KQPixelImage& image, KQPixelImage& dest, bool square, bool powerOfTwo);
// Fades stored level n towards mid grey by (0.5 B + v) / (B + 1), B = (n + 1)^2, from the red channel.
void FadeMipMapsToGrey(KQPixelImage& image);
// Adds round(amount x 255) to red, green and blue of level (0 top, n stored level n - 1).
void Brighten(KQPixelImage& image, float amount, std::uint32_t level);
// Makes a direct-format picture of one colour (keeps the buffer when the size matches).
bool Fill(KQPixelImage& image, RGBA8 color, std::uint32_t width, std::uint32_t height, std::uint32_t format);

// Decodes top-level pixel (x, y) (4-bit indices: pixel y x width + x in byte i / 2, odd i in
// the high nibble). False and color unchanged outside the picture, for compressed formats
// or short buffers.
bool GetPixel(const KQPixelImage& image, std::uint32_t x, std::uint32_t y, RGBA8& color);
// One line "x, y : red, green, blue, alpha" on channel 0 for every top-level pixel, in storage order.
void DumpPixels(const KQPixelImage& image);

}  // namespace kqimage
