// The saved game's thumbnail file "SaveImage.xbx": a 64 x 64 DXT1 image in the engine's
// own packed layout (below), written whole or not at all, and checked when read back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/savegame/KQImage.h"

// Layout, all integers little-endian:
//   0  4  "KQPR"
//   4  4  file size in bytes
//   8  4  header size: 32
//  12  4  format: 1 = DXT1
//  16  2  width    18  2  height
//  20  4  mip levels: 1
//  24  4  offset of the image data: 32
//  28  4  bytes of image data: 8 per 4 x 4 block, blocks row by row from the top left
inline constexpr std::uint32_t kThumbnailSide = 64;
inline constexpr std::uint32_t kThumbnailHeaderSize = 32;
inline constexpr std::uint32_t kThumbnailFormatDxt1 = 1;

// Scales the picture to 64 x 64 (averaging the source pixels under each target pixel),
// compresses it and writes the file at a game path. A failed write leaves any earlier
// file in place. False on any failure.
bool KQWriteThumbnail(const KQImage& source, const char* gamePath);

// Reads a thumbnail file back into a picture; empty when it is missing or not a
// thumbnail in the layout above.
KQImage KQReadThumbnail(const char* gamePath);
// The same check and decoding over bytes in memory.
KQImage KQDecodeThumbnail(const void* bytes, std::size_t size);
