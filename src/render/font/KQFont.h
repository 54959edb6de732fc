// The records of a bitmap font: KQFontGlyph (one glyph's rectangle on its page),
// KQFontDefinition (the glyph table and metrics of a page) and KQFont (a named font that
// measures text with a definition). Fonts come from mods: the reader checks every bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One glyph, 10 bytes in the file: a byte not used, its advance in texels, then its texel
// rectangle on the page.
struct KQFontGlyph {
    std::uint8_t unused = 255;
    std::uint8_t advance = 255;
    std::uint16_t x0 = 0xFFFF;
    std::uint16_t y0 = 0xFFFF;
    std::uint16_t x1 = 0xFFFF;
    std::uint16_t y1 = 0xFFFF;
};

// The glyph drawn for a character outside the definition's range.
inline constexpr std::uint16_t kFontFallbackGlyph = 97;

class KQFontDefinition {
public:
    // The glyph of a character: character - firstChar, or the fallback glyph for a
    // character outside the table. A table too short for the fallback gives glyph 0;
    // an empty table gives null.
    const KQFontGlyph* FindGlyph(char16_t ch) const;

    std::uint16_t advance = 0;
    std::uint16_t lineHeight = 0;
    std::uint16_t unused0[2] = {0, 0};
    std::uint16_t columns = 0;
    std::uint16_t rows = 0;
    float unusedReal[2] = {0.0f, 0.0f};
    float textureWidth = 1.0f;
    float textureHeight = 1.0f;
    // The first two are not used; the third is firstChar; the fourth survives an override.
    std::uint16_t words[4] = {0, 0, 0, 0};
    std::uint16_t lastWord = 0;
    std::vector<KQFontGlyph> glyphs;
    std::string name;
    std::string textureName;

    std::uint16_t GetFirstChar() const { return words[2]; }
    std::uint16_t GetGlyphCount() const { return static_cast<std::uint16_t>(glyphs.size()); }
};

class KQFont {
public:
    // Texel measures, truncated toward zero. Without a definition they answer 0 (the
    // assertion "mFontDefinition != 0" is reported), so a font left unbound draws nothing.
    std::int32_t GetGlyphWidth(char16_t ch) const;
    // The width of text (a null-terminated string; null is 0).
    std::int32_t GetStringWidth(const char16_t* text) const;
    std::int32_t GetStringWidth(const char16_t* text, std::size_t length) const;
    std::int32_t GetHeight() const;
    // uLeft, vTop, uRight, vBottom of a character's glyph; zeros without a glyph.
    void GetGlyphUV(char16_t ch, float uv[4]) const;

    std::int32_t GetCellWidth() const { return cellWidth; }
    bool IsFixedPitch() const { return fixedPitch; }
    std::int32_t GetSpacing() const { return spacing; }
    std::int32_t GetDefinitionAdvance() const;
    std::int32_t GetLineHeight() const;
    float GetTextureWidth() const;
    float GetTextureHeight() const;
    std::uint16_t GetPageIndex() const { return pageIndex; }
    void SetPageIndex(std::uint16_t index) { pageIndex = index; }
    const KQFontDefinition* GetDefinition() const { return mFontDefinition; }
    void SetDefinition(const KQFontDefinition* definition) { mFontDefinition = definition; }

    std::string name;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    std::int32_t spaceWidth = 0;
    std::int32_t spacing = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::uint16_t pageIndex = 0xFFFF;
    bool fixedPitch = false;

private:
    bool HasDefinition() const;
    const KQFontDefinition* mFontDefinition = nullptr;
};
