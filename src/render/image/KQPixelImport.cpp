/*
 * Repacks byte-per-channel pixels into the engine's 16, 24 and 32-bit layouts. Each converter
 * sizes a new buffer, walks the pixels in order and picks channels by byte offset; 16-bit results
 * go through PutWord, wider ones are written byte by byte. Channels are narrowed by dropping low
 * bits, without rounding. Nothing is shared between calls, and the caller must supply width x
 * height x stride readable bytes.
 */
#include "render/image/KQPixelImport.h"

#include <cstring>

namespace kqimage {

namespace {

// i counts words, not bytes, so it doubles into the byte offset. The word is stored in the
// machine's own byte order, and memcpy avoids writing a 16-bit value through a byte pointer.
void PutWord(std::vector<std::uint8_t>& out, std::size_t i, std::uint32_t w) {
    const std::uint16_t v = std::uint16_t(w);
    std::memcpy(out.data() + i * 2, &v, 2);
}

}  // namespace

std::vector<std::uint8_t> PaletteA1R5G5B5FromRGB(const std::uint8_t* rgb, std::uint32_t stride, std::uint32_t count) {
    std::vector<std::uint8_t> out(256 * 2);
    for (std::uint32_t i = 0; i < 256; ++i) {
        if (i < count) {
            const std::uint8_t* s = rgb + std::size_t(i) * stride;
            // Red 255, green 128, blue 0 become 31, 16 and 0, giving 0x8000 + 0x7C00 + 0x0200 =
            // 0xFE00. A fourth source byte is never read.
            PutWord(out, i, 0x8000u | (s[0] / 8u) << 10 | (s[1] / 8u) << 5 | s[2] >> 3);
        } else {
            PutWord(out, i, 0xFFFF);
        }
    }
    return out;
}

std::vector<std::uint8_t> PaletteA8R8G8B8FromRGB(const std::uint8_t* rgb, std::uint32_t stride, std::uint32_t count) {
    // Filling with 255 supplies both the alpha byte of used entries and the white of unused ones;
    // the loop only overwrites bytes 1 to 3.
    std::vector<std::uint8_t> out(256 * 4, 255);
    for (std::uint32_t i = 0; i < 256 && i < count; ++i) {
        const std::uint8_t* s = rgb + std::size_t(i) * stride;
        out[i * 4 + 1] = s[0];
        out[i * 4 + 2] = s[1];
        out[i * 4 + 3] = s[2];
    }
    return out;
}

std::vector<std::uint8_t> R5G6B5FromBGR(const std::uint8_t* src, std::uint32_t stride, std::uint32_t width,
                                        std::uint32_t height) {
    // Widened before multiplying, so that the product is not cut to 32 bits where size_t is
    // larger.
    const std::size_t n = std::size_t(width) * height;
    const std::uint32_t skip = stride == 4 ? 1 : 0;
    std::vector<std::uint8_t> out(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = src + i * stride + skip;
        // Green keeps six bits, hence the division by 4. Blue 255, green 128, red 0 give 31 + (32
        // << 5) = 0x041F.
        PutWord(out, i, (s[2] / 8u) << 11 | (s[1] / 4u) << 5 | s[0] >> 3);
    }
    return out;
}

namespace {

// Swaps blue and red, so bytes come out red, green, blue. skip is the offset of blue within a
// source pixel, the one thing in which the two wrappers below differ.
std::vector<std::uint8_t> R8G8B8From(const std::uint8_t* src, std::uint32_t stride, std::uint32_t skip,
                                     std::uint32_t width, std::uint32_t height) {
    const std::size_t n = std::size_t(width) * height;
    std::vector<std::uint8_t> out(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = src + i * stride + skip;
        out[i * 3] = s[2];
        out[i * 3 + 1] = s[1];
        out[i * 3 + 2] = s[0];
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> R8G8B8FromXBGR(const std::uint8_t* src, std::uint32_t stride, std::uint32_t width,
                                         std::uint32_t height) {
    return R8G8B8From(src, stride, stride == 4 ? 1 : 0, width, height);
}

std::vector<std::uint8_t> R8G8B8FromBGRX(const std::uint8_t* src, std::uint32_t stride, std::uint32_t width,
                                         std::uint32_t height) {
    return R8G8B8From(src, stride, 0, width, height);
}

std::vector<std::uint8_t> A1R5G5B5FromABGR(const std::uint8_t* src, std::uint32_t width, std::uint32_t height) {
    const std::size_t n = std::size_t(width) * height;
    std::vector<std::uint8_t> out(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = src + i * 4;
        // Only the top bit of alpha survives: 127 gives 0 and 128 gives 1. Alpha 128 with pure red
        // packs to 0x8000 + 0x7C00 = 0xFC00.
        PutWord(out, i, (s[0] >> 7u) << 15 | (s[3] / 8u) << 10 | (s[2] / 8u) << 5 | s[1] >> 3);
    }
    return out;
}

std::vector<std::uint8_t> A4R4G4B4FromABGR(const std::uint8_t* src, std::uint32_t width, std::uint32_t height) {
    const std::size_t n = std::size_t(width) * height;
    std::vector<std::uint8_t> out(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = src + i * 4;
        // Each channel keeps its top four bits: alpha 128, blue 64, green 32, red 255 pack to
        // 0x8F24.
        PutWord(out, i, (s[0] / 16u) << 12 | (s[3] / 16u) << 8 | (s[2] / 16u) << 4 | s[1] >> 4);
    }
    return out;
}

std::vector<std::uint8_t> A8R8G8B8FromABGR(const std::uint8_t* src, std::uint32_t stride, std::uint32_t width,
                                           std::uint32_t height) {
    const std::size_t n = std::size_t(width) * height;
    std::vector<std::uint8_t> out(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* s = src + i * stride;
        const bool hasAlpha = stride == 4;
        out[i * 4] = hasAlpha ? s[0] : 255;
        // hasAlpha counts as 0 or 1 in the index, stepping over the leading alpha byte: red is
        // s[3] at stride 4 and s[2] at stride 3.
        out[i * 4 + 1] = s[hasAlpha + 2];
        out[i * 4 + 2] = s[hasAlpha + 1];
        out[i * 4 + 3] = s[hasAlpha + 0];
    }
    return out;
}

}  // namespace kqimage
