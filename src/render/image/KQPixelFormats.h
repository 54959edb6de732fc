// Pixel formats of engine pictures and single-pixel conversions between them and 8-bit
// channels. Pure functions over caller-owned bytes; palette formats need the palette bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kqimage {

// Format codes as stored in picture files.
enum Format : std::uint32_t {
    kR5G6B5 = 0,
    kA1R5G5B5 = 1,
    kA4R4G4B4 = 2,
    kR8G8B8 = 3,
    kA8R8G8B8 = 4,
    kP4A1R5G5B5 = 5,
    kP8A1R5G5B5 = 6,
    kP4A8R8G8B8 = 7,
    kP8A8R8G8B8 = 8,
    kDXT1 = 9,
    kDXT5 = 13,
    kNone = 14,
};

struct RGBA8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const RGBA8&) const = default;
};

constexpr bool IsPaletteFormat(std::uint32_t format) { return format >= kP4A1R5G5B5 && format <= kP8A8R8G8B8; }
constexpr bool IsDirectFormat(std::uint32_t format) { return format <= kA8R8G8B8; }
// Bytes per pixel of the direct formats (1 for palette indices, 0 for the rest).
std::uint32_t BytesPerPixel(std::uint32_t format);
// 4 or 8 for palette formats, else 0.
std::uint32_t PaletteDepth(std::uint32_t format);
// 2 (A1R5G5B5 words) or 4 (bytes alpha, red, green, blue) for palette formats, else 0.
std::uint32_t PaletteEntrySize(std::uint32_t format);
// Bytes of one level of w x h pixels (4-bit indices: two per byte).
std::size_t PixelDataSize(std::uint32_t format, std::uint32_t width, std::uint32_t height);

// A palette as stored: entries of entrySize bytes, count of them.
struct PaletteView {
    const std::uint8_t* entries = nullptr;
    std::uint32_t entrySize = 0;
    std::uint32_t count = 0;
};

// Decodes entry index (2-byte entries as A1R5G5B5 words, 4-byte as alpha, red, green,
// blue). An index outside the palette gives transparent black.
RGBA8 GetPaletteColor(const PaletteView& palette, std::uint32_t index);
// Writes entry index; alpha 128 and above sets the alpha bit of 2-byte entries.
// Nothing for an index not below count.
void SetPaletteColor(std::uint8_t* entries, std::uint32_t entrySize, std::uint32_t count, std::uint32_t index,
                     RGBA8 color);
// Nearest entry of 0 .. 2^depth - 1 (held to the stored count) by the sum of absolute
// channel differences; the lowest index wins a tie; an exact match ends the search.
std::uint32_t FindNearestPaletteIndex(const PaletteView& palette, std::uint32_t depth, RGBA8 color);

// Encodes into a direct format (any alpha but 0 sets the 1-bit alpha). False and nothing
// written for other formats.
bool ColorToPixel(std::uint32_t format, RGBA8 color, std::uint8_t* pixel);
// Decodes one pixel. Palette formats read the index from the byte (depth 8) or its high
// or low nibble (depth 4). False and color unchanged for compressed formats.
bool PixelToColor(std::uint32_t format, const std::uint8_t* pixel, const PaletteView& palette, bool highNibble,
                  RGBA8& color);

// 16-bit words to bytes red, green, blue (x 8, x 4, x 8) and back (truncating).
std::vector<std::uint8_t> ExpandR5G6B5(const std::uint16_t* words, std::size_t count);
void PackR5G6B5(const std::uint8_t* rgb, std::size_t count, std::uint16_t* words);
// 16-bit words to bytes alpha, red, green, blue (each nibble x 16) and back.
std::vector<std::uint8_t> ExpandA4R4G4B4(const std::uint16_t* words, std::size_t count);
void PackA4R4G4B4(const std::uint8_t* argb, std::size_t count, std::uint16_t* words);

}  // namespace kqimage
