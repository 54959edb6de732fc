// UIXFontRendererStub: the font renderer the Live pages draw their text through: a TrueType
// font of the pages drawn onto the back-buffer layer the UI manager gives it.
#pragma once

#include <cstdint>

#include "platform/gfx/TrueTypeFont.h"
#include "platform/online/LiveTitlePlugins.h"

class UIXBackBuffer;

class UIXFontRendererStub final : public ITitleFontRenderer {
public:
    // The font's glyph cache.
    static constexpr std::uint32_t kGlyphCacheBytes = 0x10000;

    // Answers 0: the stub is the UI manager's and lives as long as it.
    std::int32_t Release() override { return 0; }
    std::int32_t SetTextHeight(std::uint32_t height) override { return mFont.SetTextHeight(height); }
    std::int32_t SetTextColor(std::uint32_t color) override { return mFont.SetTextColor(color); }
    std::int32_t DrawText(const char16_t* text, std::int32_t x, std::int32_t y, std::uint32_t width) override;
    std::int32_t MeasureText(const char16_t* text, std::uint32_t* width, std::uint32_t* height) override;

    // The surface the text goes onto (kept until it is set again).
    void SetBackBuffer(UIXBackBuffer* backBuffer) { mBackBuffer = backBuffer; }
    plat::TrueTypeFont& GetFont() { return mFont; }

private:
    plat::TrueTypeFont mFont;
    UIXBackBuffer* mBackBuffer = nullptr;
};

// Opens the TrueType font at a game path into the renderer with its glyph cache; 0 on
// success, else the font layer's failure code.
std::int32_t KQOpenTrueTypeFont(const char* path, UIXFontRendererStub& renderer);
