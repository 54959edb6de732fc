// The font resource file ("font_x.res") and the override files ("font1.res" ...): reading
// them from bytes with every count and length checked against what is there, and writing
// them (our font tool and the tests). Little-endian; strings are a u32 length, then that
// many characters (8-bit, or 16-bit for the main texture name).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "render/font/KQFont.h"

struct KQFontFile {
    std::string versionText;
    std::uint32_t version = 0;
    std::u16string mainTexture;
    std::vector<KQFontDefinition> definitions;
    std::vector<KQFont> fonts;
};

// Limits a file must keep: strings, glyph tables and counts past them are refused.
inline constexpr std::uint32_t kFontMaxStringLength = 1024;
inline constexpr std::uint32_t kFontMaxGlyphs = 65535;

// Reads a whole resource file; false (with the reason in error) when any part is missing,
// too long or out of bounds. Nothing partial is kept on failure.
bool KQReadFontFile(const std::uint8_t* data, std::size_t size, KQFontFile& out, std::string* error = nullptr);
// Reads an override file: exactly one definition.
bool KQReadFontDefinitionFile(const std::uint8_t* data, std::size_t size, KQFontDefinition& out,
                              std::string* error = nullptr);

std::vector<std::uint8_t> KQWriteFontFile(const KQFontFile& file);
void KQWriteFontDefinition(const KQFontDefinition& definition, std::vector<std::uint8_t>& out);
