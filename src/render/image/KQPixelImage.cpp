/*
 * Resizes and recolours whole pictures held in plain buffers. The halving functions produce one
 * level from the level above; GenerateMipMaps chains them into a mip list and Reduce uses them to
 * replace the top level. SubSample and SuperSample build a new top level for an arbitrary size,
 * copy the remaining settings, and let GenerateMipMaps rebuild the chain. Palette pictures that
 * are blended pass through RGBA and are matched back to the existing palette, which itself never
 * changes. Size and palette checks come before the pixel loops, because the index helpers and the
 * halving functions do no bounds checks.
 */
#include "render/image/KQPixelImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/debug/KQDebugger.h"
#include "render/image/KQColorCache.h"

namespace kqimage {

namespace {

// The weights add up to 17, of which the centre has 5.
constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 5, 2}, {1, 2, 1}};

// The neighbour at offset -1, 0, +1 of centre c on a side of n pixels: wrapped, or -1
// when it falls outside and the filter does not wrap.
std::int64_t Tap(std::int64_t c, int offset, std::uint32_t n, bool wrap) {
    // On a side of 8, centre 0 with offset -1 wraps to (-1 + 8) % 8 = 7. On a side of 1 all three
    // taps wrap to pixel 0.
    std::int64_t p = c + offset;
    if (p >= 0 && p < std::int64_t(n)) return p;
    if (!wrap) return -1;
    return (p + n) % n;
}

bool HasValidTop(const KQPixelImage& image) {
    // Compressed formats pass this test with any buffer, since PixelDataSize is 0 for them, so
    // callers need a format test of their own.
    return image.width && image.height && image.pixels.size() >= PixelDataSize(image.format, image.width, image.height);
}

bool HasValidPalette(const KQPixelImage& image) {
    // Requires a full palette: 16 entries of 2 bytes are 32 bytes for a 4-bit A1R5G5B5 palette.
    // Indices then cannot point past its end. Direct formats need 0 bytes and pass.
    return image.palette.size() >= (std::size_t(1) << PaletteDepth(image.format)) * PaletteEntrySize(image.format);
}

// Palette indices of a level, one per pixel (4-bit: pixel i in byte i / 2, odd i high).
std::uint32_t GetIndex(const std::uint8_t* indices, std::uint32_t depth, std::size_t i) {
    // The byte 0x21 holds index 1 for the even pixel and 2 for the odd one. Since i runs over the
    // whole level, a row of odd width can start in the middle of a byte.
    if (depth == 8) return indices[i];
    return (i & 1) ? indices[i / 2] >> 4 : indices[i / 2] & 0xF;
}

// A 4-bit write keeps the neighbour's nibble, so pixels can be set in any order.
void SetIndex(std::uint8_t* indices, std::uint32_t depth, std::size_t i, std::uint32_t index) {
    if (depth == 8) {
        indices[i] = std::uint8_t(index);
    } else if (i & 1) {
        indices[i / 2] = std::uint8_t((indices[i / 2] & 0x0F) | (index & 0xF) << 4);
    } else {
        indices[i / 2] = std::uint8_t((indices[i / 2] & 0xF0) | (index & 0xF));
    }
}

std::vector<std::uint8_t> HalvePalette(const KQPixelImage& image, const std::uint8_t* src, std::uint32_t w,
                                       std::uint32_t h, bool filter, KQColorCache* cache) {
    const std::uint32_t depth = PaletteDepth(image.format);
    const std::uint32_t dw = KQPixelImage::Side(w, 1), dh = KQPixelImage::Side(h, 1);
    std::vector<std::uint8_t> out(PixelDataSize(image.format, dw, dh));
    // Copying indices introduces no new colours. Blending could mix the colour behind a keyed
    // index into its neighbours.
    if (!filter || image.colorKey) {
        for (std::uint32_t y = 0; y < dh; ++y)
            for (std::uint32_t x = 0; x < dw; ++x)
                SetIndex(out.data(), depth, std::size_t(y) * dw + x,
                         GetIndex(src, depth, std::size_t(2 * y) * w + 2 * x));
        return out;
    }
    const PaletteView palette = image.Palette();
    // Indices cannot be averaged, so the level is expanded to colours, filtered, and each result
    // matched to a palette entry.
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        const RGBA8 c = GetPaletteColor(palette, GetIndex(src, depth, i));
        rgba[i * 4] = c.r;
        rgba[i * 4 + 1] = c.g;
        rgba[i * 4 + 2] = c.b;
        rgba[i * 4 + 3] = c.a;
    }
    const std::vector<std::uint8_t> half = HalveChannels(rgba.data(), w, h, 4, true, image.wrap);
    for (std::size_t i = 0; i < std::size_t(dw) * dh; ++i) {
        const RGBA8 c{half[i * 4], half[i * 4 + 1], half[i * 4 + 2], half[i * 4 + 3]};
        SetIndex(out.data(), depth, i, MatchPaletteColor(cache, palette, depth, c));
    }
    return out;
}

// R5G6B5 words halved through their 8-bit channels (or as words when point-sampled).
std::vector<std::uint8_t> HalveR5G6B5(const std::uint8_t* src, std::uint32_t w, std::uint32_t h, bool filter,
                                      bool wrap) {
    if (!filter) return HalvePointSample(src, w, h, 2);
    std::vector<std::uint16_t> words(std::size_t(w) * h);
    // Copied into real words because the byte buffer need not be aligned for 16-bit access.
    std::memcpy(words.data(), src, words.size() * 2);
    const std::vector<std::uint8_t> rgb = ExpandR5G6B5(words.data(), words.size());
    const std::vector<std::uint8_t> half = HalveChannels(rgb.data(), w, h, 3, true, wrap);
    std::vector<std::uint16_t> packed(half.size() / 3);
    PackR5G6B5(half.data(), packed.size(), packed.data());
    std::vector<std::uint8_t> out(packed.size() * 2);
    std::memcpy(out.data(), packed.data(), out.size());
    return out;
}

void LogNotPowerOfTwo(const KQPixelImage& image) {
    KQChannelText(0, "KQB: ", image.name, ", cannot generate mip maps for non-power of two image.\n");
}

// Leaves width, height and pixels for the caller to set. The old levels are dropped because they
// belong to the old size, while mipCount is kept as the number of levels to ask GenerateMipMaps
// for.
void CopyHeader(const KQPixelImage& image, KQPixelImage& dest) {
    dest.name = image.name;
    dest.format = image.format;
    dest.alphaBits = image.alphaBits;
    dest.colorKey = image.colorKey;
    dest.wrap = image.wrap;
    dest.mipCount = image.mipCount;
    dest.mips.clear();
    dest.palette = image.palette;
}

bool CanResample(const KQPixelImage& image, std::uint32_t width, std::uint32_t height) {
    if (!width || !height || !HasValidTop(image)) return false;
    // Needed besides HasValidTop, which lets compressed formats through.
    if (!IsDirectFormat(image.format) && !IsPaletteFormat(image.format)) return false;
    return !IsPaletteFormat(image.format) || HasValidPalette(image);
}

}  // namespace

std::vector<std::uint8_t> HalveChannels(const std::uint8_t* src, std::uint32_t w, std::uint32_t h,
                                        std::uint32_t channels, bool filter, bool wrap) {
    // Without the filter, channels is simply the number of bytes per pixel. With it, each byte is
    // averaged as a separate channel, so packed 16-bit words must not be passed in, and sum limits
    // channels to 4.
    if (!filter) return HalvePointSample(src, w, h, channels);
    const std::uint32_t dw = KQPixelImage::Side(w, 1), dh = KQPixelImage::Side(h, 1);
    std::vector<std::uint8_t> out(std::size_t(dw) * dh * channels);
    // The source columns are the same for every row, so they are worked out once.
    std::vector<std::int64_t> cols(std::size_t(dw) * 3);
    for (std::uint32_t x = 0; x < dw; ++x)
        for (int k = 0; k < 3; ++k) cols[x * 3 + k] = Tap(2 * std::int64_t(x), k - 1, w, wrap);
    std::uint8_t* dst = out.data();
    for (std::uint32_t y = 0; y < dh; ++y) {
        std::int64_t rows[3];
        for (int k = 0; k < 3; ++k) rows[k] = Tap(2 * std::int64_t(y), k - 1, h, wrap);
        for (std::uint32_t x = 0; x < dw; ++x) {
            int sum[4] = {0, 0, 0, 0};
            int weight = 0;
            for (int ky = 0; ky < 3; ++ky) {
                if (rows[ky] < 0) continue;
                const std::uint8_t* row = src + std::size_t(rows[ky]) * w * channels;
                for (int kx = 0; kx < 3; ++kx) {
                    const std::int64_t c = cols[x * 3 + kx];
                    if (c < 0) continue;
                    const int wgt = kWeights[ky][kx];
                    const std::uint8_t* p = row + std::size_t(c) * channels;
                    for (std::uint32_t ch = 0; ch < channels; ++ch) sum[ch] += p[ch] * wgt;
                    weight += wgt;
                }
            }
            // Dividing by the weight actually gathered keeps edges from darkening when taps are
            // dropped: without wrapping, the top left pixel uses 5 + 2 + 2 + 1 = 10. The centre
            // tap is always inside, so weight is at least 5.
            for (std::uint32_t ch = 0; ch < channels; ++ch) *dst++ = std::uint8_t(sum[ch] / weight);
        }
    }
    return out;
}

// A side of 5 gives 2 pixels, taken from columns 0 and 2. A side of 1 stays 1 and takes column 0
// again, so the source index stays in range.
std::vector<std::uint8_t> HalvePointSample(const std::uint8_t* src, std::uint32_t w, std::uint32_t h,
                                           std::uint32_t bpp) {
    const std::uint32_t dw = KQPixelImage::Side(w, 1), dh = KQPixelImage::Side(h, 1);
    std::vector<std::uint8_t> out(std::size_t(dw) * dh * bpp);
    for (std::uint32_t y = 0; y < dh; ++y)
        for (std::uint32_t x = 0; x < dw; ++x)
            std::memcpy(out.data() + (std::size_t(y) * dw + x) * bpp, src + (std::size_t(2 * y) * w + 2 * x) * bpp, bpp);
    return out;
}

bool GenerateMipMaps(KQPixelImage& image, bool filter) {
    // Comes before the size test, so pictures without a mip chain may have any size and cause no
    // log line.
    if (image.mipCount == 0) {
        image.mips.clear();
        return true;
    }
    if (!IsPowerOfTwo(image.width) || !IsPowerOfTwo(image.height)) {
        LogNotPowerOfTwo(image);
        return false;
    }
    if (!HasValidTop(image) || (IsPaletteFormat(image.format) && !HasValidPalette(image))) return false;
    // Levels below one pixel do not exist: a count carried over from a larger picture is lowered.
    image.mipCount = std::min<std::uint32_t>(image.mipCount, std::bit_width(std::min(image.width, image.height)) - 1);
    // The chain is built aside and moved in at the end, so image.mips keeps its old contents until
    // all levels are ready.
    std::vector<std::vector<std::uint8_t>> levels;
    levels.reserve(image.mipCount);
    std::uint32_t w = image.width, h = image.height;
    const std::uint8_t* prev = image.pixels.data();
    if (IsPaletteFormat(image.format)) {
        const std::unique_ptr<KQColorCache> cache = KQColorCache::Create();
        // Each level is read from the indices of the one above, so its colours have already been
        // matched to the palette once per level. The one cache serves them all, as the palette
        // stays the same.
        for (std::uint32_t n = 0; n < image.mipCount; ++n) {
            levels.push_back(HalvePalette(image, prev, w, h, filter, cache.get()));
            prev = levels.back().data();
            w = KQPixelImage::Side(w, 1);
            h = KQPixelImage::Side(h, 1);
        }
    } else if (image.format == kR5G6B5 && image.alphaBits == 0) {
        // Expanded once; each level is filtered from the expanded level above.
        std::vector<std::uint16_t> words(std::size_t(w) * h);
        std::memcpy(words.data(), image.pixels.data(), words.size() * 2);
        std::vector<std::uint8_t> rgb = ExpandR5G6B5(words.data(), words.size());
        for (std::uint32_t n = 0; n < image.mipCount; ++n) {
            // The next level starts from these 8-bit channels and not from the packed words, so
            // the truncation in PackR5G6B5 does not add up from level to level.
            rgb = HalveChannels(rgb.data(), w, h, 3, filter, image.wrap);
            w = KQPixelImage::Side(w, 1);
            h = KQPixelImage::Side(h, 1);
            std::vector<std::uint8_t> level(std::size_t(w) * h * 2);
            std::vector<std::uint16_t> packed(std::size_t(w) * h);
            PackR5G6B5(rgb.data(), packed.size(), packed.data());
            std::memcpy(level.data(), packed.data(), level.size());
            levels.push_back(std::move(level));
        }
    } else if (IsDirectFormat(image.format)) {
        // 16-bit formats with alpha and 32-bit pixels are point-sampled whatever the filter.
        const std::uint32_t bpp = BytesPerPixel(image.format);
        // Only three-byte pixels reach the filter from this branch; HalveChannels copies the
        // others whole.
        const bool filtered = filter && image.format == kR8G8B8;
        for (std::uint32_t n = 0; n < image.mipCount; ++n) {
            levels.push_back(HalveChannels(prev, w, h, bpp, filtered, image.wrap));
            prev = levels.back().data();
            w = KQPixelImage::Side(w, 1);
            h = KQPixelImage::Side(h, 1);
        }
    } else {
        return false;
    }
    image.mips = std::move(levels);
    return true;
}

bool Reduce(KQPixelImage& image, std::uint32_t count, bool filter) {
    // Returns before any check, leaving the picture and its levels as they are.
    if (count == 0) return true;
    if (!IsPowerOfTwo(image.width) || !IsPowerOfTwo(image.height)) {
        LogNotPowerOfTwo(image);
        return false;
    }
    if (!HasValidTop(image) || (!IsDirectFormat(image.format) && !IsPaletteFormat(image.format))) return false;
    if (IsPaletteFormat(image.format) && !HasValidPalette(image)) return false;
    std::unique_ptr<KQColorCache> cache;
    if (IsPaletteFormat(image.format)) cache = KQColorCache::Create();
    // The test is on the size before halving, so a side of 16 still becomes 8: 64 x 32 with count
    // 5 goes to 32 x 16, then 16 x 8, and stops.
    for (std::uint32_t i = 0; i < count && image.width >= 16 && image.height >= 16; ++i) {
        const std::uint8_t* src = image.pixels.data();
        std::vector<std::uint8_t> half;
        switch (BytesPerPixel(image.format)) {
        case 1: half = HalvePalette(image, src, image.width, image.height, filter, cache.get()); break;
        case 2: half = HalveR5G6B5(src, image.width, image.height, filter && image.alphaBits == 0, image.wrap); break;
        case 3: half = HalveChannels(src, image.width, image.height, 3, filter, image.wrap); break;
        default: half = HalvePointSample(src, image.width, image.height, 4); break;
        }
        // src points into image.pixels, so the old buffer may only be replaced once half is
        // complete.
        image.pixels = std::move(half);
        image.width /= 2;
        image.height /= 2;
    }
    if (image.mipCount > 0) {
        std::uint32_t possible = 0;
        // Counts halvings under the same limit as the loop above: 64 x 64 allows 3 levels, 32, 16
        // and 8. For a side below 16 the count is 0, and GenerateMipMaps then just clears the
        // levels.
        for (std::uint32_t w = image.width, h = image.height; w > 15 && h > 15; w /= 2, h /= 2) ++possible;
        image.mipCount = std::min(image.mipCount, possible);
        GenerateMipMaps(image, true);
    }
    return true;
}

bool SuperSample(const KQPixelImage& image, KQPixelImage& dest, std::uint32_t width, std::uint32_t height) {
    if (!CanResample(image, width, height)) return false;
    const std::uint32_t depth = PaletteDepth(image.format);
    if (depth == 4 && (width % 2 || height % 2)) return false;
    KQChannelText(0, "Super-sampling KQB [", image.name, "] : ", image.width, "x", image.height, " to ", width, "x",
                  height, "\n");
    std::vector<std::uint8_t> pixels(PixelDataSize(image.format, width, height), 0);
    const std::uint32_t bpp = BytesPerPixel(image.format);
    for (std::uint32_t i = 0; i < height; ++i) {
        // The product is taken in 64 bits so that it cannot overflow. Going from 4 to 6 rows reads
        // source rows 0, 0, 1, 2, 2, 3, and the result stays below image.height because i is below
        // height.
        const std::uint32_t sy = std::uint32_t(std::uint64_t(i) * image.height / height);
        for (std::uint32_t j = 0; j < width; ++j) {
            const std::uint32_t sx = std::uint32_t(std::uint64_t(j) * image.width / width);
            const std::size_t s = std::size_t(sy) * image.width + sx, d = std::size_t(i) * width + j;
            if (depth == 4)
                SetIndex(pixels.data(), 4, d, GetIndex(image.pixels.data(), 4, s));
            else
                std::memcpy(pixels.data() + d * bpp, image.pixels.data() + s * bpp, bpp);
        }
    }
    // dest is first touched here, after the last read of image, so both may be the same picture.
    CopyHeader(image, dest);
    dest.width = width;
    dest.height = height;
    dest.pixels = std::move(pixels);
    GenerateMipMaps(dest, true);
    return true;
}

bool SubSample(const KQPixelImage& image, KQPixelImage& dest, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t depth = PaletteDepth(image.format);
    if (depth == 4 && (width % 2 || height % 2)) {
        KQChannelText(0, "Can't sub-sample to non-even dimension in 4bit indexed format.\n");
        return false;
    }
    // Has to come before the ratios below, which divide by width and height.
    if (!CanResample(image, width, height)) return false;
    // One growing side is enough to send both through SuperSample: 64 x 64 to 128 x 32 is not
    // averaged, and every second row is skipped. Past this line both ratios are at least 1.
    if (width > image.width || height > image.height) return SuperSample(image, dest, width, height);
    KQChannelText(0, "Sub-sampling KQB [", image.name, "] : ", image.width, "x", image.height, " to ", width, "x",
                  height, "\n");
    // The ratios are rounded down, so 300 columns to 128 gives boxes 2 wide. They cover columns 0
    // to 255, and the other 44 are not read.
    const std::uint32_t rx = image.width / width, ry = image.height / height;
    const std::uint32_t bpp = BytesPerPixel(image.format);
    const PaletteView palette = image.Palette();
    std::unique_ptr<KQColorCache> cache;
    if (depth) cache = KQColorCache::Create();
    std::vector<std::uint8_t> pixels(PixelDataSize(image.format, width, height), 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t sy = y * ry; sy < y * ry + ry; ++sy) {
                for (std::uint32_t sx = x * rx; sx < x * rx + rx; ++sx) {
                    const std::size_t s = std::size_t(sy) * image.width + sx;
                    RGBA8 c;
                    if (depth)
                        c = GetPaletteColor(palette, GetIndex(image.pixels.data(), depth, s));
                    else
                        PixelToColor(image.format, image.pixels.data() + s * bpp, palette, false, c);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                }
            }
            const std::uint32_t n = rx * ry;
            // Alpha is averaged like the colours and does not weight them. In A1R5G5B5, one opaque
            // pixel in a box of four gives 255 / 4 = 63, which is enough for ColorToPixel to set
            // the alpha bit.
            const RGBA8 average{std::uint8_t(sum[0] / n), std::uint8_t(sum[1] / n), std::uint8_t(sum[2] / n),
                                std::uint8_t(sum[3] / n)};
            const std::size_t d = std::size_t(y) * width + x;
            if (depth)
                SetIndex(pixels.data(), depth, d, MatchPaletteColor(cache.get(), palette, depth, average));
            else
                ColorToPixel(image.format, average, pixels.data() + d * bpp);
        }
    }
    cache.reset();
    CopyHeader(image, dest);
    dest.width = width;
    dest.height = height;
    dest.pixels = std::move(pixels);
    // The result does not affect the return value. If levels are wanted but the new size is not a
    // power of two, this logs a line and dest has no levels.
    GenerateMipMaps(dest, true);
    return true;
}

namespace {

// Comparing with n / 2 keeps p from overflowing for large n. 100 gives 64, since 64 is above 50; 0
// gives 1.
std::uint32_t FloorPowerOfTwo(std::uint32_t n) {
    std::uint32_t p = 1;
    while (p <= n / 2) p *= 2;
    return p;
}

}  // namespace

bool MakeSquarePowerOfTwo(const KQPixelImage& image, KQPixelImage& dest) {
    // The proportions are not kept: 200 x 100 aims at 64 x 64, with boxes 3 wide and 1 high.
    const std::uint32_t side = FloorPowerOfTwo(std::min(image.width, image.height));
    return SubSample(image, dest, side, side);
}

// 300 x 200 becomes 128 x 128 with both flags, 256 x 128 with powerOfTwo alone and 200 x 200 with
// square alone.
void ResizeTarget(std::uint32_t& w, std::uint32_t& h, bool square, bool powerOfTwo) {
    if (square) w = h = std::min(w, h);
    if (powerOfTwo) {
        w = FloorPowerOfTwo(w);
        h = FloorPowerOfTwo(h);
    }
}

bool ResizeToPowerOfTwo(const KQPixelImage& image, KQPixelImage& dest, bool square, bool powerOfTwo) {
    std::uint32_t w = image.width, h = image.height;
    ResizeTarget(w, h, square, powerOfTwo);
    // Nothing to resize, so the picture is copied whole, existing levels included, and without the
    // checks SubSample makes.
    if (w == image.width && h == image.height) {
        dest = image;
        return true;
    }
    return SubSample(image, dest, w, h);
}

void FadeMipMapsToGrey(KQPixelImage& image) {
    if (image.pixels.empty()) return;
    const std::uint32_t depth = PaletteDepth(image.format);
    if (!IsDirectFormat(image.format) && !depth) return;
    if (depth && !HasValidPalette(image)) return;
    const PaletteView palette = image.Palette();
    std::unique_ptr<KQColorCache> cache;
    if (depth) cache = KQColorCache::Create();
    const std::uint32_t bpp = BytesPerPixel(image.format);
    for (std::uint32_t n = 0; n < image.mips.size(); ++n) {
        std::vector<std::uint8_t>& level = image.mips[n];
        // Held to the pixels the buffer really has, so a level shorter than its nominal size is
        // not overrun. bpp cannot be 0 here, as other formats have already returned.
        const std::size_t count = std::min(std::size_t(image.MipWidth(n)) * image.MipHeight(n),
                                           depth == 4 ? level.size() * 2 : level.size() / bpp);
        const float b = float(n + 1) * float(n + 1);
        for (std::size_t i = 0; i < count; ++i) {
            RGBA8 c;
            if (depth)
                c = GetPaletteColor(palette, GetIndex(level.data(), depth, i));
            else
                PixelToColor(image.format, level.data() + i * bpp, palette, false, c);
            // Full red 255 becomes 191 in the first level, (0.5 + 1) / 2 = 0.75, then 153 in the
            // second, (2 + 1) / 5 = 0.6. The further down the level, the closer it gets to grey.
            const float v = std::clamp((0.5f * b + c.r / 255.0f) / (b + 1.0f), 0.0f, 1.0f);
            const std::uint8_t e = std::uint8_t(std::lround(v * 255.0f));
            // The grey value replaces alpha as well.
            const RGBA8 grey{e, e, e, e};
            if (depth)
                SetIndex(level.data(), depth, i, MatchPaletteColor(cache.get(), palette, depth, grey));
            else
                ColorToPixel(image.format, grey, level.data() + i * bpp);
        }
    }
}

void Brighten(KQPixelImage& image, float amount, std::uint32_t level) {
    // Palette pictures are refused because their pixels are indices, to which an offset cannot be
    // added.
    if (image.pixels.empty() || !IsDirectFormat(image.format)) return;
    if (level > image.mips.size()) return;
    std::vector<std::uint8_t>& pixels = level == 0 ? image.pixels : image.mips[level - 1];
    // An amount of 0.2 gives 51, and a negative amount darkens. In 16-bit formats the sum is
    // truncated again on packing: in a 5-bit channel, 80 + 3 goes back to 80, while 80 - 1 drops
    // to 72.
    const int offset = int(std::lround(amount * 255.0f));
    const std::uint32_t bpp = BytesPerPixel(image.format);
    const PaletteView none;
    for (std::size_t i = 0; i + bpp <= pixels.size(); i += bpp) {
        RGBA8 c;
        PixelToColor(image.format, pixels.data() + i, none, false, c);
        c.r = std::uint8_t(std::clamp(c.r + offset, 0, 255));
        c.g = std::uint8_t(std::clamp(c.g + offset, 0, 255));
        c.b = std::uint8_t(std::clamp(c.b + offset, 0, 255));
        ColorToPixel(image.format, c, pixels.data() + i);
    }
}

// Sets only the format, size and top-level pixels; the palette, levels and other settings stay as
// they were. A zero side gives an empty buffer and still succeeds.
bool Fill(KQPixelImage& image, RGBA8 color, std::uint32_t width, std::uint32_t height, std::uint32_t format) {
    if (!IsDirectFormat(format)) return false;
    image.format = format;
    image.width = width;
    image.height = height;
    image.pixels.resize(PixelDataSize(format, width, height));
    const std::uint32_t bpp = BytesPerPixel(format);
    for (std::size_t i = 0; i < image.pixels.size(); i += bpp) ColorToPixel(format, color, image.pixels.data() + i);
    return true;
}

bool GetPixel(const KQPixelImage& image, std::uint32_t x, std::uint32_t y, RGBA8& color) {
    // The coordinates are tested first, so i below is within the size that HasValidTop has
    // confirmed.
    if (x >= image.width || y >= image.height || !HasValidTop(image)) return false;
    const std::size_t i = std::size_t(y) * image.width + x;
    const std::uint32_t depth = PaletteDepth(image.format);
    if (depth) {
        if (!HasValidPalette(image)) return false;
        color = GetPaletteColor(image.Palette(), GetIndex(image.pixels.data(), depth, i));
        return true;
    }
    if (!IsDirectFormat(image.format)) return false;
    return PixelToColor(image.format, image.pixels.data() + i * BytesPerPixel(image.format), {}, false, color);
}

void DumpPixels(const KQPixelImage& image) {
    KQChannelWrite(0, [&](KQDebugger& out) {
        for (std::uint32_t y = 0; y < image.height; ++y) {
            for (std::uint32_t x = 0; x < image.width; ++x) {
                RGBA8 c;
                // Leaves the whole lambda, so the dump ends at the first pixel that cannot be
                // decoded.
                if (!GetPixel(image, x, y, c)) return;
                out << x << ", " << y << " : " << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a)
                    << '\n';
            }
        }
    });
}

}  // namespace kqimage
