// Decoding of texture files into RGBA pixels (8 bits a channel, rows top to bottom): the
// engine bitmap, DDS, the packed resource form "KQPR" and, through the graphics layer, the
// common picture files. Every reader checks sizes against the bytes it was given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class KQB;

// A decoded picture: its top level as RGBA and, for the device, its mip levels. A DXT file
// keeps every level's blocks as they are (level 0 the top), so they upload compressed; other
// files keep the RGBA pixels of the levels below the top.
struct KQDecodedTexture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
    // 1 to 5 for DXT1 to DXT5; 0 for RGBA.
    std::uint32_t dxtFormat = 0;
    std::vector<std::vector<std::uint8_t>> dxtLevels;
    std::vector<std::vector<std::uint8_t>> rgbaMips;
};

// Bytes of one width x height level of DXT format 1 to 5.
std::size_t KQDxtLevelBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height);
// Levels of a full chain for that size (1 for 1 x 1, 13 for 4096 on a side).
std::uint32_t KQFullMipChain(std::uint32_t width, std::uint32_t height);

// Decodes DXT1 to DXT5 (format 1 to 5) blocks of a width x height picture; false when
// size is short of the blocks the picture needs.
bool KQDecodeDxt(std::uint32_t format, const std::uint8_t* blocks, std::size_t size, std::uint32_t width,
                 std::uint32_t height, KQDecodedTexture& out);

// The top level of a read bitmap; false for palettised images and kFormatNone, which make
// no texture.
bool KQDecodeKQB(const KQB& image, KQDecodedTexture& out);

// A DDS file: DXT1 to DXT5, 16-, 24- and 32-bit RGB(A) by masks, 8-bit luminance and
// 8-bit alpha. False for anything else (cube maps, volume textures, extended headers).
bool KQDecodeDds(const std::uint8_t* bytes, std::size_t size, KQDecodedTexture& out);

// The engine's packed resource form: "KQPR", a 32-byte header, then linear DXT1 blocks.
bool KQDecodePackedResource(const std::uint8_t* bytes, std::size_t size, KQDecodedTexture& out);
inline bool KQIsPackedResource(const std::uint8_t* bytes, std::size_t size) {
    return size >= 4 && bytes[0] == 'K' && bytes[1] == 'Q' && bytes[2] == 'P' && bytes[3] == 'R';
}

// A whole texture file chosen by its extension (lower case, without the dot): "kqb", "xpr"
// or a "KQPR" file, "dds", else a picture for the graphics layer (TGA, BMP, PNG, JPG).
bool KQDecodeTextureFile(const char* extension, const std::uint8_t* bytes, std::size_t size, KQDecodedTexture& out);
