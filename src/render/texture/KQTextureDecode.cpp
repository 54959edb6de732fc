/*
 * Turns the bytes of a texture file into a KQDecodedTexture, with KQDecodeTextureFile choosing the
 * reader by signature first and extension second. The DXT paths run KQDecodeDxt for the RGBA top
 * level and then keep the compressed blocks for upload, while the uncompressed paths expand each
 * pixel to four bytes. The readers here check the dimensions and the byte count before they
 * allocate, and take their pixel memory for the top level from Allocate. Mip levels are stored in
 * order from the largest, and the first one that is short or has the wrong size ends the chain.
 * Pass a fresh KQDecodedTexture, since the readers do not reset every field of it.
 */
#include "render/texture/KQTextureDecode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "platform/gfx/ImageDecode.h"
#include "render/bitmap/KQB.h"

namespace {

// With both sides at most 4096, an RGBA level takes at most 4096 * 4096 * 4 = 67108864 bytes, so
// the size arithmetic below stays far from overflow.
constexpr std::uint32_t kMaxSide = 4096;

// Copies through memcpy because the offset need not be aligned. The bytes are taken in the host's
// order, which matches these little-endian file fields on a little-endian machine. The caller
// checks that offset + 4 lies within the data.
std::uint32_t U32At(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
}
std::uint16_t U16At(const std::uint8_t* bytes, std::size_t offset) {
    std::uint16_t value;
    std::memcpy(&value, bytes + offset, 2);
    return value;
}

// Scales a channel of the given width to 0..255, so that its largest value becomes exactly 255:
// with 5 bits, 31 gives 255 and 16 gives 16 * 255 / 31 = 131. Channels of 8 bits or more keep
// their top 8, so the 10-bit value 1023 becomes 1023 >> 2 = 255. Zero bits would divide by zero
// and return 0 instead.
std::uint8_t Expand(std::uint32_t value, std::uint32_t bits) {
    if (bits == 0) return 0;
    if (bits >= 8) return static_cast<std::uint8_t>(value >> (bits - 8));
    return static_cast<std::uint8_t>(value * 255u / ((1u << bits) - 1));
}

// The pixel budget is the graphics layer's: a 4096 x 4096 RGBA copy is more than the
// memory tracker grants in one block, and asking for it would end the program.
bool Allocate(KQDecodedTexture& out, std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    // The product is taken in 64 bits so that it cannot wrap before the comparison.
    if (static_cast<std::uint64_t>(width) * height > plat::kMaxImagePixels) return false;
    try {
        out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The size is set after the buffer exists, so width and height change only when the allocation
    // succeeded.
    out.width = width;
    out.height = height;
    return true;
}

std::size_t DxtBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
    return KQDxtLevelBytes(format, width, height);
}

// A side stops at 1 while the other goes on halving: an 8 x 2 picture has levels 8 x 2, 4 x 1, 2 x
// 1 and 1 x 1. Odd sides round down, 5 to 2.
std::uint32_t Half(std::uint32_t side, std::uint32_t level) { return std::max(side >> level, 1u); }

// Keeps the blocks of up to levelCount levels (the top one already decoded into out) while
// the bytes hold them: a level cut short ends the chain there.
void KeepDxtLevels(std::uint32_t format, const std::uint8_t* data, std::size_t size, std::uint32_t levelCount,
                   KQDecodedTexture& out) {
    out.dxtFormat = format;
    out.dxtLevels.clear();
    // The count may come straight from a file header. Zero becomes one level, and a count beyond
    // the full chain is cut to it, which also keeps the shift in Half small.
    levelCount = std::min(std::max(levelCount, 1u), KQFullMipChain(out.width, out.height));
    std::size_t offset = 0;
    for (std::uint32_t level = 0; level < levelCount; ++level) {
        const std::size_t bytes = DxtBytes(format, Half(out.width, level), Half(out.height, level));
        // The subtraction cannot wrap, because offset only advances by levels that fitted. For an
        // 8 x 8 DXT1 picture the levels take 32, 8, 8 and 8 bytes; given 50 bytes, three levels
        // use 48 and the fourth is dropped.
        if (size - offset < bytes) break;
        out.dxtLevels.emplace_back(data + offset, data + offset + bytes);
        offset += bytes;
    }
}

// The four (or three and transparent black) colours of a colour block.
void ColourBlock(const std::uint8_t* block, bool threeColourMode, std::uint8_t colours[4][4], std::uint32_t& indices) {
    // A block starts with two 5:6:5 end colours, followed by 32 bits holding sixteen 2-bit
    // indices.
    const std::uint16_t c0 = U16At(block, 0), c1 = U16At(block, 2);
    indices = U32At(block, 4);
    auto unpack = [](std::uint16_t c, std::uint8_t* out) {
        out[0] = Expand(c >> 11, 5);
        out[1] = Expand((c >> 5) & 63, 6);
        out[2] = Expand(c & 31, 5);
        out[3] = 255;
    };
    unpack(c0, colours[0]);
    unpack(c1, colours[1]);
    for (int ch = 0; ch < 3; ++ch) {
        const int a = colours[0][ch], b = colours[1][ch];
        // The order of the two raw 16-bit values picks the mode. When c0 is larger, or the format
        // has its own alpha, both extra colours are blends at one and two thirds: ends of 255 and
        // 0 give 170 and 85. Otherwise, equal values included, the third colour is the midpoint,
        // 127, and the fourth is black.
        if (!threeColourMode || c0 > c1) {
            colours[2][ch] = static_cast<std::uint8_t>((2 * a + b) / 3);
            colours[3][ch] = static_cast<std::uint8_t>((a + 2 * b) / 3);
        } else {
            colours[2][ch] = static_cast<std::uint8_t>((a + b) / 2);
            colours[3][ch] = 0;
        }
    }
    colours[2][3] = 255;
    // Index 3 is transparent only in three-colour mode; the condition must match the one in the
    // loop above.
    colours[3][3] = (!threeColourMode || c0 > c1) ? 255 : 0;
}

// Bitmap pixels of an RGB(A) format into RGBA bytes.
void ConvertKqbPixels(std::uint32_t format, std::uint32_t bytesPerPixel, const std::uint8_t* pixels, std::size_t count,
                      std::uint8_t* rgba) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = pixels + i * bytesPerPixel;
        std::uint8_t* p = &rgba[i * 4];
        // Only the 2-byte formats read a word, so a 3- or 4-byte pixel skips the load.
        const std::uint16_t word = bytesPerPixel == 2 ? U16At(s, 0) : 0;
        switch (format) {
            case KQB::kFormatR5G6B5:
                p[0] = Expand(word >> 11, 5);
                p[1] = Expand((word >> 5) & 63, 6);
                p[2] = Expand(word & 31, 5);
                p[3] = 255;
                break;
            case KQB::kFormatA1R5G5B5:
                p[0] = Expand((word >> 10) & 31, 5);
                p[1] = Expand((word >> 5) & 31, 5);
                p[2] = Expand(word & 31, 5);
                // One bit of alpha has no steps between, so the pixel is either opaque or fully
                // transparent.
                p[3] = (word & 0x8000) ? 255 : 0;
                break;
            case KQB::kFormatA4R4G4B4:
                p[0] = Expand((word >> 8) & 15, 4);
                p[1] = Expand((word >> 4) & 15, 4);
                p[2] = Expand(word & 15, 4);
                p[3] = Expand(word >> 12, 4);
                break;
            case KQB::kFormatR8G8B8:
                std::memcpy(p, s, 3);
                p[3] = 255;
                break;
            default:  // A8R8G8B8: bytes alpha, red, green, blue
                p[0] = s[1];
                p[1] = s[2];
                p[2] = s[3];
                p[3] = s[0];
                break;
        }
    }
}

}  // namespace

std::size_t KQDxtLevelBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height) {
    // Sides round up to whole 4 x 4 blocks: 5 x 5 needs 2 * 2 = 4 blocks, 32 bytes in format 1 and
    // 64 in the others. A 1 x 1 level still takes one full block.
    const std::size_t blocks = static_cast<std::size_t>((width + 3) / 4) * ((height + 3) / 4);
    return blocks * (format == 1 ? 8 : 16);
}

std::uint32_t KQFullMipChain(std::uint32_t width, std::uint32_t height) {
    std::uint32_t levels = 1;
    // The longer side sets the length, as the shorter one stays at 1: 256 x 64 halves eight times
    // and has 9 levels.
    for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1) ++levels;
    return levels;
}

bool KQDecodeDxt(std::uint32_t format, const std::uint8_t* blocks, std::size_t size, std::uint32_t width,
                 std::uint32_t height, KQDecodedTexture& out) {
    if (format < 1 || format > 5 || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    // Comes before the allocation, so data that is too short costs no memory and leaves out as it
    // was. Spare bytes after the blocks are accepted.
    if (size < DxtBytes(format, width, height)) return false;
    if (!Allocate(out, width, height)) return false;
    const std::size_t blockBytes = format == 1 ? 8 : 16;
    const std::uint8_t* block = blocks;
    for (std::uint32_t by = 0; by < (height + 3) / 4; ++by) {
        // Blocks are stored row by row without gaps, so the pointer simply moves on with each
        // column and carries over into the next row.
        for (std::uint32_t bx = 0; bx < (width + 3) / 4; ++bx, block += blockBytes) {
            std::uint8_t alphas[16];
            std::memset(alphas, 255, sizeof alphas);
            if (format == 2 || format == 3) {
                // DXT2 and DXT3 store 4 bits of alpha a texel, low half of the byte first: a first
                // byte of 0x3A gives texel 0 the value 10, expanded to 170, and texel 1 the value
                // 3, expanded to 51. The colours of DXT2 and DXT4 are not divided by alpha here.
                for (int i = 0; i < 16; ++i) alphas[i] = Expand((block[i / 2] >> (4 * (i % 2))) & 15, 4);
            } else if (format == 4 || format == 5) {
                std::uint8_t table[8];
                table[0] = block[0];
                table[1] = block[1];
                for (int i = 2; i < 8; ++i) {
                    // The order of the two end values picks the table. Ends of 255 and 0 give six
                    // blends, from (6 * 255) / 7 = 218 down to 255 / 7 = 36. Ends of 0 and 255
                    // give four blends, 51, 102, 153 and 204, and entries 6 and 7 are then a plain
                    // 0 and 255.
                    if (table[0] > table[1]) {
                        table[i] = static_cast<std::uint8_t>(((8 - i) * table[0] + (i - 1) * table[1]) / 7);
                    } else if (i < 6) {
                        table[i] = static_cast<std::uint8_t>(((6 - i) * table[0] + (i - 1) * table[1]) / 5);
                    } else {
                        table[i] = i == 6 ? 0 : 255;
                    }
                }
                // The sixteen 3-bit indices fill 48 bits and cross byte borders (texel 2 uses bits
                // 6 to 8), so the six bytes are first joined into one number, lowest byte first.
                std::uint64_t bits = 0;
                for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
                for (int i = 0; i < 16; ++i) alphas[i] = table[(bits >> (3 * i)) & 7];
            }
            std::uint8_t colours[4][4];
            std::uint32_t indices = 0;
            // Formats 2 to 5 put 8 bytes of alpha before the colour block. Three-colour mode
            // belongs to format 1 alone; the others use four colours whatever the order of the end
            // values.
            ColourBlock(format == 1 ? block : block + 8, format == 1, colours, indices);
            for (std::uint32_t i = 0; i < 16; ++i) {
                const std::uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks at the right and bottom edges may reach past the picture. With a width of
                // 6 the second block covers x 4 to 7, and writing x 6 and 7 would land in the next
                // row or beyond the buffer.
                if (x >= width || y >= height) continue;
                std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                std::memcpy(p, colours[(indices >> (2 * i)) & 3], 4);
                // Format 1 keeps the alpha that came with the colour; for the rest the alpha block
                // replaces it.
                if (format != 1) p[3] = alphas[i];
            }
        }
    }
    return true;
}

bool KQDecodeKQB(const KQB& image, KQDecodedTexture& out) {
    const std::uint32_t format = image.GetPixelFormat();
    const std::uint32_t width = image.GetWidth(), height = image.GetHeight();
    const std::uint8_t* pixels = image.GetPixels();
    const std::size_t size = image.GetPixelDataSize(width, height);
    if (!pixels || width == 0 || height == 0) return false;
    if (format >= KQB::kFormatDXT1 && format <= KQB::kFormatDXT5) {
        // Relies on the five DXT constants being consecutive, so that the difference gives 1 to 5.
        const std::uint32_t dxt = format - KQB::kFormatDXT1 + 1;
        if (!KQDecodeDxt(dxt, pixels, size, width, height, out)) return false;
        // Just one level is taken from the top-level pixels, because the bitmap hands out the
        // smaller levels through its own mip accessors below.
        KeepDxtLevels(dxt, pixels, size, 1, out);
        // The stored mip levels, each whole, as long as they follow the halving chain.
        const std::uint32_t stored = std::min(image.GetStoredMipLevels(), KQFullMipChain(width, height) - 1);
        for (std::uint32_t level = 1; level <= stored; ++level) {
            const std::size_t need = DxtBytes(dxt, Half(width, level), Half(height, level));
            const std::uint32_t w = image.GetMipMapWidth(level - 1), h = image.GetMipMapHeight(level - 1);
            // The bitmap numbers its mips from 0 below the top, hence level - 1. A bad level ends
            // the loop instead of being skipped, since the position in dxtLevels is the level
            // number.
            if (w != Half(width, level) || h != Half(height, level) ||
                image.GetPixelDataSize(w, h) < need || !image.GetMipMapPixels(level - 1))
                break;
            const std::uint8_t* mip = image.GetMipMapPixels(level - 1);
            out.dxtLevels.emplace_back(mip, mip + need);
        }
        return true;
    }
    std::uint32_t bytesPerPixel;
    switch (format) {
        case KQB::kFormatR5G6B5:
        case KQB::kFormatA1R5G5B5:
        case KQB::kFormatA4R4G4B4: bytesPerPixel = 2; break;
        case KQB::kFormatR8G8B8: bytesPerPixel = 3; break;
        case KQB::kFormatA8R8G8B8: bytesPerPixel = 4; break;
        default: return false;  // palettised and unknown formats make no texture
    }
    // The byte count is computed in size_t and tested before the pixels are read; out is allocated
    // only when that test passes.
    if (size < static_cast<std::size_t>(width) * height * bytesPerPixel || !Allocate(out, width, height)) return false;
    ConvertKqbPixels(format, bytesPerPixel, pixels, static_cast<std::size_t>(width) * height, out.rgba.data());
    // The stored mip levels, each whole, as long as they follow the halving chain.
    const std::uint32_t stored = std::min(image.GetStoredMipLevels(), KQFullMipChain(width, height) - 1);
    for (std::uint32_t level = 1; level <= stored; ++level) {
        const std::uint32_t w = image.GetMipMapWidth(level - 1), h = image.GetMipMapHeight(level - 1);
        const std::size_t count = static_cast<std::size_t>(w) * h;
        if (w != Half(width, level) || h != Half(height, level) || image.GetPixelDataSize(w, h) < count * bytesPerPixel ||
            !image.GetMipMapPixels(level - 1))
            break;
        std::vector<std::uint8_t> mip(count * 4);
        ConvertKqbPixels(format, bytesPerPixel, image.GetMipMapPixels(level - 1), count, mip.data());
        // Unlike dxtLevels, rgbaMips leaves the top level out: its entry 0 is level 1, half the
        // size of rgba.
        out.rgbaMips.push_back(std::move(mip));
    }
    return true;
}

bool KQDecodeDds(const std::uint8_t* bytes, std::size_t size, KQDecodedTexture& out) {
    constexpr std::size_t kHeader = 128;
    // The four signature bytes and the 124-byte header make up the 128 skipped before the pixels.
    // Testing the size first makes all the fixed header reads below valid.
    if (!bytes || size < kHeader || std::memcmp(bytes, "DDS ", 4) != 0 || U32At(bytes, 4) != 124) return false;
    const std::uint32_t height = U32At(bytes, 12), width = U32At(bytes, 16);
    const std::uint32_t formatFlags = U32At(bytes, 80), fourCC = U32At(bytes, 84), bitCount = U32At(bytes, 88);
    const std::uint32_t caps2 = U32At(bytes, 112);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    if (caps2 & (0x200u | 0x200000u)) return false;  // cube maps and volumes are not read here
    const std::uint8_t* data = bytes + kHeader;
    const std::size_t left = size - kHeader;
    if (formatFlags & 0x4u) {
        std::uint32_t format = 0;
        for (std::uint32_t n = 1; n <= 5; ++n) {
            // The code is assembled as bytes and copied into a word the same way U32At reads the
            // file, so the comparison does not depend on byte order. A code that matches none of
            // the five leaves format at 0 and the file is refused.
            const char code[4] = {'D', 'X', 'T', static_cast<char>('0' + n)};
            std::uint32_t word;
            std::memcpy(&word, code, 4);
            if (fourCC == word) format = n;
        }
        if (format == 0 || !KQDecodeDxt(format, data, left, width, height, out)) return false;
        // The mip-map count counts when its flag is set; 0 means one level.
        const std::uint32_t mipCount = (U32At(bytes, 8) & 0x20000u) ? U32At(bytes, 28) : 1;
        KeepDxtLevels(format, data, left, mipCount, out);
        return true;
    }
    std::uint32_t masks[4] = {U32At(bytes, 92), U32At(bytes, 96), U32At(bytes, 100), U32At(bytes, 104)};
    if (formatFlags == 0x20000u || formatFlags == 0x20001u) {  // luminance (with alpha when 0x1)
        if (bitCount != 8 && bitCount != 16) return false;
        // Grey pictures carry a single mask, and giving it to green and blue as well makes the
        // three channels equal.
        masks[1] = masks[2] = masks[0];
    } else if (formatFlags == 0x2u) {  // alpha only
        if (bitCount != 8) return false;
        masks[0] = masks[1] = masks[2] = 0;
        // The alpha mask is set here whatever the header holds, and the cleared colour masks mark
        // those channels as absent.
        masks[3] = 0xFF;
    } else if (!(formatFlags & 0x40u)) {
        return false;
    }
    // Also protects the division below: a bit count under 8 would make bytesPerPixel zero.
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
    const std::uint32_t bytesPerPixel = bitCount / 8;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (left / bytesPerPixel < count) return false;
    const bool hasAlpha = (formatFlags & 0x1u) || formatFlags == 0x2u;
    if (!Allocate(out, width, height)) return false;
    // Each channel's shift and width are the same for every pixel: worked out once.
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        std::uint32_t bits = 0;
        std::uint8_t fixed = 0;  // the value of a channel the picture does not have
        bool present = false;
    } channels[4];
    for (int c = 0; c < 4; ++c) {
        Channel& channel = channels[c];
        channel.mask = masks[c];
        // An alpha mask counts only when the flags announce alpha; without that, the pixel's spare
        // bits are ignored and the alpha is a fixed 255.
        channel.present = channel.mask != 0 && (c != 3 || hasAlpha);
        channel.fixed = c == 3 ? 255 : 0;
        // An absent channel must stop here: countr_zero of an empty mask is 32, and shifting a
        // 32-bit value by that is undefined.
        if (!channel.present) continue;
        // A mask of 0x07E0 gives shift 5 and 6 bits, so a pixel of 0x07E0 yields 63, which Expand
        // turns into 255.
        channel.shift = std::countr_zero(channel.mask);
        channel.bits = static_cast<std::uint32_t>(std::popcount(channel.mask));
    }
    const bool alphaOnly = formatFlags == 0x2u;
    // The pixel size is a constant of each loop, so reading a pixel is one load.
    const auto decode = [&]<std::uint32_t kBytes>() {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t pixel = 0;
            // Copies exactly the pixel's bytes into a zeroed word. A 4-byte load for 24-bit data
            // would read past the end at the last pixel.
            std::memcpy(&pixel, data + i * kBytes, kBytes);
            std::uint8_t* p = &out.rgba[i * 4];
            for (int c = 0; c < 4; ++c) {
                const Channel& channel = channels[c];
                p[c] = channel.present ? Expand((pixel & channel.mask) >> channel.shift, channel.bits) : channel.fixed;
            }
            // An alpha-only picture comes out white, so its colour does not darken what it is
            // combined with by multiplication.
            if (alphaOnly) p[0] = p[1] = p[2] = 255;
        }
    };
    // The common 32-bit layouts keep each channel in a whole byte: a plain byte shuffle.
    bool bytesOnly = bytesPerPixel == 4 && !alphaOnly;
    for (const Channel& channel : channels) {
        // An absent channel does not rule the shortcut out, as its fixed value is filled in. One
        // 10-bit channel does, and the picture then goes through the general loop.
        if (channel.present && (channel.bits != 8 || channel.shift % 8 != 0)) bytesOnly = false;
    }
    if (bytesOnly) {
        int from[4];
        // A mask of 0x00FF0000 has shift 16 and is read from byte 2; -1 marks a channel that takes
        // its fixed value.
        for (int c = 0; c < 4; ++c) from[c] = channels[c].present ? channels[c].shift / 8 : -1;
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* in = data + i * 4;
            std::uint8_t* p = &out.rgba[i * 4];
            for (int c = 0; c < 4; ++c) p[c] = from[c] >= 0 ? in[from[c]] : channels[c].fixed;
        }
        return true;
    }
    switch (bytesPerPixel) {
        case 1: decode.template operator()<1>(); break;
        case 2: decode.template operator()<2>(); break;
        case 3: decode.template operator()<3>(); break;
        default: decode.template operator()<4>(); break;
    }
    return true;
}

bool KQDecodePackedResource(const std::uint8_t* bytes, std::size_t size, KQDecodedTexture& out) {
    constexpr std::uint32_t kHeader = 32;
    if (!bytes || size < kHeader || !KQIsPackedResource(bytes, size)) return false;
    const std::uint32_t fileSize = U32At(bytes, 4), headerSize = U32At(bytes, 8), format = U32At(bytes, 12);
    const std::uint32_t width = U16At(bytes, 16), height = U16At(bytes, 18);
    const std::uint32_t offset = U32At(bytes, 24), dataSize = U32At(bytes, 28);
    // fileSize may be smaller than the buffer but not larger, and the data may not start inside
    // the header.
    if (headerSize != kHeader || format != 1 || fileSize > size || offset < kHeader) return false;
    // Added in 64 bits: an offset of 0xFFFFFFF0 with 0x20 bytes of data would wrap to 0x10 in 32
    // bits and pass. Since fileSize is within size, the blocks then lie inside the buffer.
    if (static_cast<std::uint64_t>(offset) + dataSize > fileSize) return false;
    if (!KQDecodeDxt(1, bytes + offset, dataSize, width, height, out)) return false;
    KeepDxtLevels(1, bytes + offset, dataSize, 1, out);
    return true;
}

bool KQDecodeTextureFile(const char* extension, const std::uint8_t* bytes, std::size_t size, KQDecodedTexture& out) {
    const std::string_view ext = extension ? extension : "";
    // The signature wins over the extension, so a packed resource is recognised under whatever
    // name it has.
    if (KQIsPackedResource(bytes, size)) return KQDecodePackedResource(bytes, size, out);
    // A file of this extension without the signature fails here and is not offered to the picture
    // decoder.
    if (ext == "xpr") return false;
    if (ext == "kqb") {
        KQB image;
        return image.Read(bytes, size) && KQDecodeKQB(image, out);
    }
    if (ext == "dds") return KQDecodeDds(bytes, size, out);
    // Decoding into a separate picture leaves out untouched on failure, and the move then replaces
    // every field, the DXT and mip data included.
    KQDecodedTexture picture;
    if (!plat::DecodeImage(bytes, size, picture.width, picture.height, picture.rgba)) return false;
    out = std::move(picture);
    return true;
}
