/*
 * Converts single pixels between packed storage and 8-bit channels, and picks palette entries for
 * colours. A format code selects the layout: direct formats are decoded and encoded in place,
 * while palette formats yield an index that is then looked up in a PaletteView. Decoding a 16-bit
 * format scales each field up by shifting and encoding cuts the low bits off again, so decoding
 * and re-encoding returns the same word, but a colour that goes through a narrow format loses
 * precision.
 */
#include "render/image/KQPixelFormats.h"

#include <cstdlib>
#include <cstring>

namespace kqimage {

namespace {

// Copied with memcpy because a pixel may start at an odd address, where reading through a uint16_t
// pointer is undefined. The word is in the byte order of the machine.
std::uint16_t ReadWord(const std::uint8_t* p) {
    std::uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}

void WriteWord(std::uint8_t* p, std::uint16_t w) { std::memcpy(p, &w, 2); }

}  // namespace

std::uint32_t BytesPerPixel(std::uint32_t format) {
    switch (format) {
    case kR5G6B5:
    case kA1R5G5B5:
    case kA4R4G4B4: return 2;
    case kR8G8B8: return 3;
    case kA8R8G8B8: return 4;
    // Both palette depths give 1, so the size of a 4-bit level has to come from PixelDataSize and
    // not from this value.
    default: return IsPaletteFormat(format) ? 1 : 0;
    }
}

std::uint32_t PaletteDepth(std::uint32_t format) {
    if (format == kP4A1R5G5B5 || format == kP4A8R8G8B8) return 4;
    if (format == kP8A1R5G5B5 || format == kP8A8R8G8B8) return 8;
    return 0;
}

std::uint32_t PaletteEntrySize(std::uint32_t format) {
    if (format == kP4A1R5G5B5 || format == kP8A1R5G5B5) return 2;
    if (format == kP4A8R8G8B8 || format == kP8A8R8G8B8) return 4;
    return 0;
}

std::size_t PixelDataSize(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
    const std::size_t pixels = std::size_t(width) * height;
    // Rows are not padded to whole bytes: 3 x 3 pixels are 9 indices and take 5 bytes.
    if (PaletteDepth(format) == 4) return (pixels + 1) / 2;
    // Compressed formats have 0 bytes per pixel here, so their size comes out as 0.
    return pixels * BytesPerPixel(format);
}

RGBA8 GetPaletteColor(const PaletteView& palette, std::uint32_t index) {
    if (!palette.entries || index >= palette.count) return {};
    const std::uint8_t* e = palette.entries + std::size_t(index) * palette.entrySize;
    if (palette.entrySize == 2) {
        const std::uint16_t w = ReadWord(e);
        // Each 5-bit field lands in the top bits of its byte, so a full field gives 248 and not
        // 255: (0x7C00 & 0x7C00) >> 7 = 0xF8.
        return {std::uint8_t((w & 0x7C00) >> 7), std::uint8_t((w & 0x3E0) >> 2), std::uint8_t((w & 0x1F) << 3),
                std::uint8_t((w & 0x8000) ? 255 : 0)};
    }
    if (palette.entrySize == 4) return {e[1], e[2], e[3], e[0]};
    return {};
}

void SetPaletteColor(std::uint8_t* entries, std::uint32_t entrySize, std::uint32_t count, std::uint32_t index,
                     RGBA8 c) {
    if (!entries || index >= count) return;
    std::uint8_t* e = entries + std::size_t(index) * entrySize;
    if (entrySize == 2) {
        // Alpha is halved at 128 here, while ColorToPixel sets the same bit for any alpha from 1
        // up.
        WriteWord(e, std::uint16_t((c.a / 128) << 15 | (c.r / 8) << 10 | (c.g / 8) << 5 | c.b >> 3));
    } else if (entrySize == 4) {
        e[0] = c.a;
        e[1] = c.r;
        e[2] = c.g;
        e[3] = c.b;
    }
}

std::uint32_t FindNearestPaletteIndex(const PaletteView& palette, std::uint32_t depth, RGBA8 c) {
    std::uint32_t candidates = 1u << depth;
    if (candidates > palette.count) candidates = palette.count;
    std::uint32_t best = 0;
    // Larger than the greatest possible distance, 4 x 255 = 1020, so the first candidate always
    // replaces it. With an empty palette the loop does not run and the result is index 0.
    int bestDistance = 0x7FFFFFFF;
    for (std::uint32_t i = 0; i < candidates; ++i) {
        const RGBA8 e = GetPaletteColor(palette, i);
        const int distance = std::abs(int(e.r) - c.r) + std::abs(int(e.g) - c.g) + std::abs(int(e.b) - c.b) +
                             std::abs(int(e.a) - c.a);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return best;
}

bool ColorToPixel(std::uint32_t format, RGBA8 c, std::uint8_t* pixel) {
    switch (format) {
    case kR5G6B5: WriteWord(pixel, std::uint16_t((c.r >> 3) << 11 | (c.g / 4) << 5 | c.b >> 3)); return true;
    case kA1R5G5B5:
        WriteWord(pixel, std::uint16_t((c.a != 0) << 15 | (c.r >> 3) << 10 | (c.g / 8) << 5 | c.b >> 3));
        return true;
    case kA4R4G4B4:
        // Green needs no shift: its high nibble already sits in bits 4 to 7 of the word.
        WriteWord(pixel, std::uint16_t((c.a / 16) << 12 | (c.r >> 4) << 8 | (c.g & 0xF0) | c.b >> 4));
        return true;
    case kR8G8B8:
        pixel[0] = c.r;
        pixel[1] = c.g;
        pixel[2] = c.b;
        return true;
    case kA8R8G8B8:
        pixel[0] = c.a;
        pixel[1] = c.r;
        pixel[2] = c.g;
        pixel[3] = c.b;
        return true;
    default: return false;
    }
}

bool PixelToColor(std::uint32_t format, const std::uint8_t* pixel, const PaletteView& palette, bool highNibble,
                  RGBA8& c) {
    if (!pixel) return false;
    switch (format) {
    case kR5G6B5: {
        const std::uint16_t w = ReadWord(pixel);
        // The low bits stay zero, so 0xFFFF decodes to 248, 252, 248. The format has no alpha,
        // hence the constant 255.
        c = {std::uint8_t(((w >> 11) & 0x1F) * 8), std::uint8_t(((w >> 5) & 0x3F) * 4), std::uint8_t((w & 0x1F) * 8),
             255};
        return true;
    }
    case kA1R5G5B5: {
        const std::uint16_t w = ReadWord(pixel);
        c = {std::uint8_t(((w >> 10) & 0x1F) * 8), std::uint8_t(((w >> 5) & 0x1F) * 8), std::uint8_t((w & 0x1F) * 8),
             std::uint8_t((w & 0x8000) ? 255 : 0)};
        return true;
    }
    case kA4R4G4B4: {
        const std::uint16_t w = ReadWord(pixel);
        c = {std::uint8_t(((w >> 8) & 0xF) * 16), std::uint8_t(((w >> 4) & 0xF) * 16), std::uint8_t((w & 0xF) * 16),
             std::uint8_t((w >> 12) * 16)};
        return true;
    }
    case kR8G8B8: c = {pixel[0], pixel[1], pixel[2], 255}; return true;
    case kA8R8G8B8: c = {pixel[1], pixel[2], pixel[3], pixel[0]}; return true;
    default: break;
    }
    if (!IsPaletteFormat(format)) return false;
    std::uint32_t index = pixel[0];
    if (PaletteDepth(format) == 4) index = highNibble ? index >> 4 : index & 0xF;
    // An index beyond the palette still counts as decoded: c becomes transparent black and the
    // result is true.
    c = GetPaletteColor(palette, index);
    return true;
}

std::vector<std::uint8_t> ExpandR5G6B5(const std::uint16_t* words, std::size_t count) {
    std::vector<std::uint8_t> out(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t w = words[i];
        out[i * 3] = std::uint8_t(((w >> 11) & 0x1F) * 8);
        out[i * 3 + 1] = std::uint8_t(((w >> 5) & 0x3F) * 4);
        out[i * 3 + 2] = std::uint8_t((w & 0x1F) * 8);
    }
    return out;
}

void PackR5G6B5(const std::uint8_t* rgb, std::size_t count, std::uint16_t* words) {
    // Division drops the low bits without rounding, so red 15 becomes 1 and expands to 8. Words
    // that came from ExpandR5G6B5 are restored exactly.
    for (std::size_t i = 0; i < count; ++i)
        words[i] = std::uint16_t((rgb[i * 3] / 8) << 11 | (rgb[i * 3 + 1] / 4) << 5 | rgb[i * 3 + 2] / 8);
}

std::vector<std::uint8_t> ExpandA4R4G4B4(const std::uint16_t* words, std::size_t count) {
    std::vector<std::uint8_t> out(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t w = words[i];
        out[i * 4] = std::uint8_t((w >> 12) * 16);
        out[i * 4 + 1] = std::uint8_t(((w >> 8) & 0xF) * 16);
        out[i * 4 + 2] = std::uint8_t(((w >> 4) & 0xF) * 16);
        out[i * 4 + 3] = std::uint8_t((w & 0xF) * 16);
    }
    return out;
}

void PackA4R4G4B4(const std::uint8_t* argb, std::size_t count, std::uint16_t* words) {
    for (std::size_t i = 0; i < count; ++i)
        words[i] = std::uint16_t((argb[i * 4] / 16) << 12 | (argb[i * 4 + 1] / 16) << 8 | (argb[i * 4 + 2] / 16) << 4 |
                                 argb[i * 4 + 3] / 16);
}

}  // namespace kqimage
