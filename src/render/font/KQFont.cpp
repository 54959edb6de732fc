/*
 * Measures text and finds glyph texture coordinates from a font definition's glyph table. String
 * widths add up the glyph widths, which come from the fixed cell, the space width or the table;
 * without a definition the lookups fall back to harmless values.
 */
#include "render/font/KQFont.h"

#include <cstdint>

#include "core/debug/KQAssertText.h"

namespace {
// A float truncated toward zero into an int; not-a-number is 0 and values past the range
// stop at its ends (scales come from files).
std::int32_t Truncate(float value) {
    if (!(value == value)) return 0;
    // 2147483520 is the largest float below 2^31. Converting a float outside the int range is
    // undefined in C++, so the ends are handled before the cast.
    if (value >= 2147483520.0f) return INT32_MAX;
    if (value <= -2147483520.0f) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}
}  // namespace

const KQFontGlyph* KQFontDefinition::FindGlyph(char16_t ch) const {
    if (glyphs.empty()) return nullptr;
    // Signed arithmetic, so a character before the first one gives a negative index and takes the
    // fallback. With a first character of 32, 'A' (65) is glyph 33.
    const std::int32_t index = static_cast<std::int32_t>(ch) - static_cast<std::int32_t>(GetFirstChar());
    if (index >= 0 && index < static_cast<std::int32_t>(glyphs.size())) return &glyphs[static_cast<std::size_t>(index)];
    // A short table has no fallback glyph: its first glyph stands in.
    return kFontFallbackGlyph < glyphs.size() ? &glyphs[kFontFallbackGlyph] : &glyphs[0];
}

bool KQFont::HasDefinition() const {
    KQASSERT_TEXT(mFontDefinition != nullptr, "mFontDefinition != 0");
    return mFontDefinition != nullptr;
}

std::int32_t KQFont::GetGlyphWidth(char16_t ch) const {
    float width = 0.0f;
    if (fixedPitch) {
        width = static_cast<float>(cellWidth);
    } else if (ch == u' ') {
        width = static_cast<float>(spaceWidth);
    } else {
        if (!HasDefinition()) return 0;
        const KQFontGlyph* glyph = mFontDefinition->FindGlyph(ch);
        width = glyph ? static_cast<float>(glyph->advance) : 0.0f;
    }
    // Each glyph is truncated on its own: an advance of 7 at scale 1.5 gives 10, and two of them
    // 20, not 21.
    return Truncate(width * scaleX);
}

std::int32_t KQFont::GetStringWidth(const char16_t* text) const {
    if (!text) return 0;
    std::size_t n = 0;
    while (text[n]) ++n;
    return GetStringWidth(text, n);
}

std::int32_t KQFont::GetStringWidth(const char16_t* text, std::size_t length) const {
    if (!text) return 0;
    if (fixedPitch) return static_cast<std::int32_t>(length) * cellWidth;
    // Must come before length - 1, which would wrap around for an unsigned zero.
    if (length == 0) return 0;
    // Spacing goes between glyphs, not after the last: three glyphs of 10 with spacing 2 make 34.
    // The 64-bit sum leaves room to clamp at the end.
    std::int64_t width = static_cast<std::int64_t>(length - 1) * spacing;
    for (std::size_t i = 0; i < length; ++i) width += GetGlyphWidth(text[i]);
    KQASSERT_TEXT(width >= 0, "strlen >= 0");
    if (width > INT32_MAX) return INT32_MAX;
    if (width < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(width);
}

std::int32_t KQFont::GetHeight() const {
    if (fixedPitch) return cellHeight;
    return Truncate(static_cast<float>(GetLineHeight()) * scaleY);
}

void KQFont::GetGlyphUV(char16_t ch, float uv[4]) const {
    uv[0] = uv[1] = uv[2] = uv[3] = 0.0f;
    // Tests the pointer directly, so a missing definition gives all zeros without the assertion in
    // HasDefinition.
    if (!mFontDefinition) return;
    const KQFontGlyph* glyph = mFontDefinition->FindGlyph(ch);
    if (!glyph) return;
    const float w = GetTextureWidth(), h = GetTextureHeight();
    uv[0] = static_cast<float>(glyph->x0) / w;
    uv[1] = static_cast<float>(glyph->y0) / h;
    uv[2] = static_cast<float>(glyph->x1) / w;
    uv[3] = static_cast<float>(glyph->y1) / h;
}

std::int32_t KQFont::GetDefinitionAdvance() const { return HasDefinition() ? mFontDefinition->advance : 0; }
std::int32_t KQFont::GetLineHeight() const { return HasDefinition() ? mFontDefinition->lineHeight : 0; }
float KQFont::GetTextureWidth() const { return HasDefinition() ? mFontDefinition->textureWidth : 1.0f; }
float KQFont::GetTextureHeight() const { return HasDefinition() ? mFontDefinition->textureHeight : 1.0f; }
