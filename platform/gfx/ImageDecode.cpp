#include "platform/gfx/ImageDecode.h"

#include <climits>
#include <cstring>
#include <new>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#include <stb/stb_image.h>

namespace plat {

namespace {

std::uint32_t U16Le(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8; }
std::uint32_t U32Le(const std::uint8_t* p) { return U16Le(p) | U16Le(p + 2) << 16; }
std::uint32_t U32Be(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The decoder fills whatever a file lacks with zeros, so every file is first checked to
// hold all that its header promises; a picture cut short is refused, never padded.

// Every chunk lies whole inside the file, up to and including IEND: the decoder sizes its
// buffers from the lengths the chunks claim.
bool PngIsWhole(const std::uint8_t* bytes, std::size_t size) {
    std::size_t at = sizeof kPngSignature;
    while (size - at >= 12) {
        const std::uint32_t length = U32Be(bytes + at);
        if (length > 0x7FFFFFFFu || length > size - at - 12) return false;
        const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
        at += 12 + static_cast<std::size_t>(length);
        if (end) return true;
    }
    return false;
}

// The pixel rows (uncompressed and bit-field forms) lie inside the file; the run-length
// forms the decoder does not read anyway.
bool BmpIsWhole(const std::uint8_t* bytes, std::size_t size) {
    if (size < 26) return false;
    const std::uint32_t offset = U32Le(bytes + 10);
    const std::uint32_t headerSize = U32Le(bytes + 14);
    std::uint64_t width = 0, height = 0, bits = 0, compression = 0;
    if (headerSize == 12) {
        width = U16Le(bytes + 18);
        height = U16Le(bytes + 20);
        bits = U16Le(bytes + 24);
    } else {
        if (size < 34) return false;
        const std::int32_t w = static_cast<std::int32_t>(U32Le(bytes + 18));
        const std::int32_t h = static_cast<std::int32_t>(U32Le(bytes + 22));
        if (w <= 0 || h == 0 || h == INT_MIN) return false;
        width = static_cast<std::uint64_t>(w);
        height = static_cast<std::uint64_t>(h < 0 ? -h : h);
        bits = U16Le(bytes + 28);
        compression = U32Le(bytes + 30);
    }
    if (compression != 0 && compression != 3) return true;
    const std::uint64_t stride = (width * bits + 31) / 32 * 4;
    return offset <= size && stride * height <= size - offset;
}

// The image data (after the ID field and any colour map) holds every pixel: counted for
// the plain forms, walked packet by packet for the run-length ones.
bool TgaIsWhole(const std::uint8_t* bytes, std::size_t size) {
    if (size < 18) return false;
    const std::uint32_t idLength = bytes[0], indexed = bytes[1], type = bytes[2];
    const std::uint32_t paletteLength = U16Le(bytes + 5), paletteBits = bytes[7];
    const std::uint64_t pixels = static_cast<std::uint64_t>(U16Le(bytes + 12)) * U16Le(bytes + 14);
    const std::uint32_t pixelBytes = (bytes[16] + 7u) / 8u;
    std::uint64_t at = 18u + idLength;
    // The colour map: skipped bytes up to its first entry, then the entries.
    if (indexed) at += U16Le(bytes + 3) + static_cast<std::uint64_t>(paletteLength) * ((paletteBits + 7u) / 8u);
    if (at > size || pixelBytes == 0) return false;
    if (type < 8) return pixels * pixelBytes <= size - at;
    for (std::uint64_t done = 0; done < pixels;) {
        if (at >= size) return false;
        const std::uint8_t packet = bytes[at++];
        const std::uint32_t count = (packet & 0x7Fu) + 1u;
        at += (packet & 0x80u) ? pixelBytes : static_cast<std::uint64_t>(count) * pixelBytes;
        if (at > size) return false;
        done += count;
    }
    return true;
}

bool IsWhole(const std::uint8_t* bytes, std::size_t size) {
    if (size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0) {
        return PngIsWhole(bytes, size);
    }
    if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return BmpIsWhole(bytes, size);
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return true;  // JPEG marks its own end
    return TgaIsWhole(bytes, size);  // the one kind without a signature
}

}  // namespace

bool DecodeImage(const std::uint8_t* bytes, std::size_t size, std::uint32_t& width, std::uint32_t& height,
                 std::vector<std::uint8_t>& rgba) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // Ask for the size first so that an oversized or cut picture is never decoded.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) return false;
    if (h < 0 && h > -INT_MAX) h = -h;  // a top-down BMP reports its height negative here
    if (w <= 0 || h <= 0 || w > static_cast<int>(kMaxImageSide) || h > static_cast<int>(kMaxImageSide) ||
        static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > kMaxImagePixels) {
        return false;
    }
    if (!IsWhole(bytes, size)) return false;
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!pixels) return false;
    bool ok = w > 0 && h > 0 && static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) <= kMaxImagePixels;
    if (ok) {
        try {
            rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
            width = static_cast<std::uint32_t>(w);
            height = static_cast<std::uint32_t>(h);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    stbi_image_free(pixels);
    return ok;
}

}  // namespace plat
