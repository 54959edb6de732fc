// Converters from the content tools' pixel buffers (BGR, XBGR, BGRX, ABGR rows, first row
// first, no gaps) and RGB palettes to engine picture pixels. Each returns the new bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kqimage {

// Pixels handed over by a tool's image reader: rows of width pixels of bytesPerPixel bytes.
struct KQPixelBuffer {
    std::span<const std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerPixel = 0;
};

// A decoded picture file: 8-bit indices into entryCount palette entries of 4 bytes (red,
// green, blue, one unused), or 24-bit BGR pixels.
struct KQPalettedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::span<const std::uint8_t> palette;
    std::uint32_t entryCount = 0;
    std::span<const std::uint8_t> pixels;
};

// Palette of 256 entries from count RGB source entries of stride 3 or 4 bytes.
// A1R5G5B5 entries always have alpha set; entries from count on are opaque white in both.
std::vector<std::uint8_t> PaletteA1R5G5B5FromRGB(const std::uint8_t* rgb, std::uint32_t stride, std::uint32_t count);
std::vector<std::uint8_t> PaletteA8R8G8B8FromRGB(const std::uint8_t* rgb, std::uint32_t stride, std::uint32_t count);

// stride 3 reads BGR; stride 4 skips the first byte (XBGR).
std::vector<std::uint8_t> R5G6B5FromBGR(const std::uint8_t* src, std::uint32_t stride, std::uint32_t width,
                                        std::uint32_t height);
std::vector<std::uint8_t> R8G8B8FromXBGR(const std::uint8_t* src, std::uint32_t stride, std::uint32_t width,
                                         std::uint32_t height);
// stride 3 reads BGR; stride 4 skips the last byte (BGRX).
std::vector<std::uint8_t> R8G8B8FromBGRX(const std::uint8_t* src, std::uint32_t stride, std::uint32_t width,
                                         std::uint32_t height);
// 4 bytes alpha, blue, green, red; alpha 128 and above sets the 1-bit alpha.
std::vector<std::uint8_t> A1R5G5B5FromABGR(const std::uint8_t* src, std::uint32_t width, std::uint32_t height);
std::vector<std::uint8_t> A4R4G4B4FromABGR(const std::uint8_t* src, std::uint32_t width, std::uint32_t height);
// stride 4 reads ABGR; stride 3 reads BGR with alpha 255.
std::vector<std::uint8_t> A8R8G8B8FromABGR(const std::uint8_t* src, std::uint32_t stride, std::uint32_t width,
                                           std::uint32_t height);

}  // namespace kqimage
