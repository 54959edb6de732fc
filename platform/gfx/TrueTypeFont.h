// TrueTypeFont: a TrueType font drawn with FreeType into an RGBA picture in memory: the text
// height in pixels, a colour, a clip rectangle, drawing at a top-left point and the text's
// width, with the glyphs kept in a cache of a fixed size. Results are 0 or a failure code.
#pragma once

#include <cstdint>

#include "platform/gfx/RgbaSurface.h"

namespace plat {

class TrueTypeFont {
public:
    // The failure code of every call that fails (the console's E_FAIL).
    static constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80004005u);

    TrueTypeFont();
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // Opens the font file at a game path with a glyph cache of cacheBytes; 0 on success.
    std::int32_t Open(const char* gamePath, std::uint32_t cacheBytes);
    void Close();
    bool IsOpen() const { return mImpl != nullptr; }

    std::int32_t SetTextHeight(std::uint32_t pixels);
    std::uint32_t GetTextHeight() const { return mHeight; }
    // 0xAARRGGBB.
    std::int32_t SetTextColor(std::uint32_t argb);
    // Pixels from left and top up to, not including, right and bottom.
    std::int32_t SetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void GetClipRect(std::int32_t out[4]) const;
    // Draws length characters of text (-1: up to its terminator) with its top left at (x,
    // y), blended over the surface inside the clip rectangle and the surface.
    std::int32_t TextOut(const RgbaSurface& surface, const char16_t* text, std::int32_t length, std::int32_t x,
                         std::int32_t y);
    // The width in pixels the text advances by.
    std::int32_t GetTextExtent(const char16_t* text, std::int32_t length, std::uint32_t* width);

private:
    struct Impl;
    Impl* mImpl = nullptr;
    std::uint32_t mHeight = 16;
    std::uint32_t mColor = 0xFFFFFFFFu;
    std::int32_t mClip[4] = {0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
};

}  // namespace plat
