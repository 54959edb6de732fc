/*
 * Passes the Live pages' text calls on to one TrueType font and draws into the pixels of the
 * back-buffer layer, which has to be set before DrawText can succeed.
 */
#include "presentation/uimgr/UIXFontRendererStub.h"

#include "presentation/uimgr/UIXBackBuffer.h"

std::int32_t UIXFontRendererStub::DrawText(const char16_t* text, std::int32_t x, std::int32_t y, std::uint32_t width) {
    // With x 40, y 10 and width 300 the clip box spans 40 to 340 and 10 to 210; width 0 leaves the
    // font's clip box unchanged.
    if (width != 0) {
        mFont.SetClipRect(x, y, static_cast<std::int32_t>(static_cast<std::int64_t>(x) + width), y + 200);
    }
    if (!mBackBuffer) return plat::TrueTypeFont::kFailed;
    return mFont.TextOut(mBackBuffer->GetSurface(), text, -1, x, y);
}

std::int32_t UIXFontRendererStub::MeasureText(const char16_t* text, std::uint32_t* width, std::uint32_t* height) {
    if (height) *height = mFont.GetTextHeight();
    return mFont.GetTextExtent(text, -1, width);
}

std::int32_t KQOpenTrueTypeFont(const char* path, UIXFontRendererStub& renderer) {
    return renderer.GetFont().Open(path, UIXFontRendererStub::kGlyphCacheBytes);
}
