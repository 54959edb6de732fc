// A small font resource for the font tests: definition "prop" (characters 32..143 on the
// main page, every glyph 6 texels wide but 'i' 3, lines 10 high, a 128 x 64 page) with the
// proportional font "prop" (space 4, spacing 1), and definition "mono" on its own page
// "mono.kqb" with the fixed-pitch font "mono" (cells 8 x 12).
#pragma once

#include <cstdint>
#include <vector>

#include "render/font/KQFontFile.h"

namespace tavrin::test {

inline KQFontDefinition MakeFontDefinition(const char* name, const char* texture, std::uint16_t rows = 7) {
    KQFontDefinition d;
    d.name = name;
    d.textureName = texture;
    d.advance = 7;
    d.lineHeight = 10;
    d.columns = 16;
    d.rows = rows;
    d.textureWidth = 128.0f;
    d.textureHeight = 64.0f;
    d.words[2] = 32;
    d.words[3] = 0xBEEF;
    for (std::uint16_t i = 0; i < d.columns * d.rows; ++i) {
        KQFontGlyph g;
        g.advance = (32 + i == 'i') ? 3 : 6;
        g.x0 = static_cast<std::uint16_t>((i % 16) * 8);
        g.y0 = static_cast<std::uint16_t>((i / 16) * 8);
        g.x1 = static_cast<std::uint16_t>(g.x0 + g.advance);
        g.y1 = static_cast<std::uint16_t>(g.y0 + 8);
        d.glyphs.push_back(g);
    }
    return d;
}

inline KQFontFile MakeFontFile() {
    KQFontFile file;
    file.versionText = "test";
    file.version = 3;
    file.mainTexture = u"page.kqb";
    file.definitions.push_back(MakeFontDefinition("prop", ""));
    file.definitions.push_back(MakeFontDefinition("mono", "mono.kqb"));
    KQFont& prop = file.fonts.emplace_back();
    prop.name = "prop";
    prop.spaceWidth = 4;
    prop.spacing = 1;
    KQFont& mono = file.fonts.emplace_back();
    mono.name = "mono";
    mono.cellWidth = 8;
    mono.cellHeight = 12;
    mono.fixedPitch = true;
    return file;
}

inline std::vector<std::uint8_t> MakeFontBytes() { return KQWriteFontFile(MakeFontFile()); }

}  // namespace tavrin::test
