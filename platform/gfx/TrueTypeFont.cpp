/*
 * Loads a font file into memory, has FreeType's cache render its glyphs on demand and blends them
 * into a caller's pixels. Open builds the whole chain in an Impl and stores it in mImpl only when
 * every step worked, so a non-null mImpl means ready to draw. GetTextExtent and TextOut use the
 * same glyph lookup and advances, so measured and drawn text agree. Height, colour and clip sit
 * outside the Impl and survive Close and Open.
 */
#include "platform/gfx/TrueTypeFont.h"

#include <algorithm>
#include <fstream>
#include <new>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include "platform/kernel/KernelDrives.h"

namespace plat {

namespace {

// The font file's size bound.
constexpr std::size_t kMaxFontBytes = 32u << 20;
constexpr std::uint32_t kMaxTextHeight = 512;

}  // namespace

// Owns what FreeType needs for one open font. Its address is both the cache's face ID and the
// callback data, so an Impl must not move.
struct TrueTypeFont::Impl {
    std::vector<FT_Byte> bytes;
    FT_Library library = nullptr;
    FTC_Manager manager = nullptr;
    FTC_SBitCache bitmaps = nullptr;
    FTC_CMapCache characters = nullptr;

    // The cache manager calls this when it needs the face, again if it has dropped it. FreeType
    // reads bytes in place, so the vector must stay unchanged while the manager lives.
    static FT_Error Request(FTC_FaceID, FT_Library library, FT_Pointer data, FT_Face* face) {
        auto* impl = static_cast<Impl*>(data);
        return FT_New_Memory_Face(library, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0, face);
    }
    FTC_FaceID FaceID() { return reinterpret_cast<FTC_FaceID>(this); }

    // The manager goes first, since its face and caches depend on the library; bytes is freed
    // after this body, when no face reads it. The null checks let a half-built Impl be deleted.
    ~Impl() {
        if (manager) FTC_Manager_Done(manager);
        if (library) FT_Done_FreeType(library);
    }
    // The glyph's bitmap at the height; null when it has none.
    FTC_SBit Glyph(char16_t character, std::uint32_t height) {
        // -1 picks the face's default character map; a character the font lacks gives index 0, its
        // missing-glyph shape.
        const FT_UInt index = FTC_CMapCache_Lookup(characters, FaceID(), -1, character);
        FTC_ImageTypeRec type;
        type.face_id = FaceID();
        type.width = 0;
        type.height = static_cast<FT_UInt>(height);
        type.flags = FT_LOAD_DEFAULT | FT_LOAD_RENDER;
        FTC_SBit bitmap = nullptr;
        // No cache node is held, so a later lookup may drop this bitmap: use it before asking for
        // the next glyph.
        if (FTC_SBitCache_Lookup(bitmaps, &type, index, &bitmap, nullptr) != 0) return nullptr;
        return bitmap;
    }
    // The distance from the top of a line to its baseline.
    std::int32_t Ascender(std::uint32_t height) {
        FTC_ScalerRec scaler;
        scaler.face_id = FaceID();
        scaler.width = 0;
        scaler.height = height;
        scaler.pixel = 1;
        scaler.x_res = scaler.y_res = 0;
        FT_Size size = nullptr;
        if (FTC_Manager_LookupSize(manager, &scaler, &size) != 0 || !size) return static_cast<std::int32_t>(height);
        // Size metrics are in 1/64 pixel: 960 >> 6 gives 15.
        return static_cast<std::int32_t>(size->metrics.ascender >> 6);
    }
};

TrueTypeFont::TrueTypeFont() = default;

TrueTypeFont::~TrueTypeFont() { Close(); }

void TrueTypeFont::Close() {
    delete mImpl;
    mImpl = nullptr;
}

std::int32_t TrueTypeFont::Open(const char* gamePath, std::uint32_t cacheBytes) {
    // Closing first means a failed Open leaves no font open, not the previous one.
    Close();
    char host[1024];
    if (!gamePath || !MapPath(gamePath, PathUse::Read, host, sizeof host)) return kFailed;
    // The file is read at its own size, checked first: read by growing, the block was up to
    // twice the file (a 760 KB font held 1 MiB for as long as it was open).
    std::ifstream in(host, std::ios::binary | std::ios::ate);
    if (!in) return kFailed;
    const std::streamoff size = in.tellg();
    if (size <= 0 || static_cast<std::uint64_t>(size) > kMaxFontBytes || !in.seekg(0)) return kFailed;
    auto* impl = new (std::nothrow) Impl();
    if (!impl) return kFailed;
    impl->bytes.resize(static_cast<std::size_t>(size));
    FT_Face face = nullptr;
    // Each step needs the one before it, and && stops at the first failure. The face lookup runs
    // Request now, so an unreadable or non-scalable font is refused here, not at the first draw.
    const bool ok = in.read(reinterpret_cast<char*>(impl->bytes.data()), size) &&
                    FT_Init_FreeType(&impl->library) == 0 &&
                    FTC_Manager_New(impl->library, 1, 1, cacheBytes, &Impl::Request, impl, &impl->manager) == 0 &&
                    FTC_SBitCache_New(impl->manager, &impl->bitmaps) == 0 &&
                    FTC_CMapCache_New(impl->manager, &impl->characters) == 0 &&
                    FTC_Manager_LookupFace(impl->manager, impl->FaceID(), &face) == 0 && face &&
                    FT_IS_SCALABLE(face);
    if (!ok) {
        delete impl;
        return kFailed;
    }
    mImpl = impl;
    return 0;
}

std::int32_t TrueTypeFont::SetTextHeight(std::uint32_t pixels) {
    if (pixels == 0 || pixels > kMaxTextHeight) return kFailed;
    mHeight = pixels;
    return 0;
}

std::int32_t TrueTypeFont::SetTextColor(std::uint32_t argb) {
    mColor = argb;
    return 0;
}

std::int32_t TrueTypeFont::SetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    mClip[0] = left;
    mClip[1] = top;
    mClip[2] = right;
    mClip[3] = bottom;
    return 0;
}

void TrueTypeFont::GetClipRect(std::int32_t out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = mClip[i];
}

std::int32_t TrueTypeFont::GetTextExtent(const char16_t* text, std::int32_t length, std::uint32_t* width) {
    if (!mImpl || !text || !width) return kFailed;
    std::int64_t advance = 0;
    // A negative length stops at the terminator; otherwise exactly length characters are read,
    // zeros included.
    for (std::int32_t i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
        if (FTC_SBit glyph = mImpl->Glyph(text[i], mHeight)) advance += glyph->xadvance;
    }
    *width = static_cast<std::uint32_t>(advance);
    return 0;
}

std::int32_t TrueTypeFont::TextOut(const RgbaSurface& surface, const char16_t* text, std::int32_t length,
                                   std::int32_t x, std::int32_t y) {
    if (!mImpl || !text || !surface.pixels || surface.pitch < surface.width * 4) return kFailed;
    // The clip is cut to the surface so that every pixel written lies inside it; an empty or
    // inverted clip draws nothing.
    const std::int64_t left = std::max<std::int64_t>(mClip[0], 0);
    const std::int64_t top = std::max<std::int64_t>(mClip[1], 0);
    const std::int64_t right = std::min<std::int64_t>(mClip[2], surface.width);
    const std::int64_t bottom = std::min<std::int64_t>(mClip[3], surface.height);
    const std::uint32_t alpha = mColor >> 24;
    const std::uint8_t colour[3] = {static_cast<std::uint8_t>(mColor >> 16), static_cast<std::uint8_t>(mColor >> 8),
                                    static_cast<std::uint8_t>(mColor)};
    const std::int64_t baseline = static_cast<std::int64_t>(y) + mImpl->Ascender(mHeight);
    std::int64_t penX = x;
    for (std::int32_t i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
        FTC_SBit glyph = mImpl->Glyph(text[i], mHeight);
        if (!glyph) continue;
        // Only grey bitmaps are painted; a glyph without one, such as a space, still moves the
        // pen.
        if (glyph->buffer && glyph->format == FT_PIXEL_MODE_GRAY) {
            const std::int64_t gx = penX + glyph->left;
            // With y 10, ascender 15 and a glyph top of 12, the first row lands at 10 + 15 - 12 =
            // 13.
            const std::int64_t gy = baseline - glyph->top;
            const std::uint32_t grays = glyph->max_grays ? glyph->max_grays : 255u;
            for (std::int64_t row = 0; row < glyph->height; ++row) {
                const std::int64_t py = gy + row;
                if (py < top || py >= bottom) continue;
                const FT_Byte* src = glyph->buffer + row * glyph->pitch;
                for (std::int64_t column = 0; column < glyph->width; ++column) {
                    const std::int64_t px = gx + column;
                    if (px < left || px >= right || src[column] == 0) continue;
                    // Coverage is scaled to 0-255, then by the text's alpha: 128 of 255 grays at
                    // alpha 128 gives 64, which turns white over black into 64.
                    const std::uint32_t a = src[column] * 255u / grays * alpha / 255u;
                    std::uint8_t* d = surface.pixels + py * surface.pitch + px * 4;
                    for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>((colour[c] * a + d[c] * (255u - a)) / 255u);
                    d[3] = static_cast<std::uint8_t>(a + d[3] * (255u - a) / 255u);
                }
            }
        }
        penX += glyph->xadvance;
    }
    return 0;
}

}  // namespace plat
