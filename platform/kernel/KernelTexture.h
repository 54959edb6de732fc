// DXT1 block compression: an RGBA image (8 bits a channel, rows top to bottom) becomes
// 8-byte blocks of 4 x 4 pixels, row of blocks by row of blocks. Images whose sides are
// not multiples of 4 are padded inside their last blocks. The encoder's library is loaded on
// the first call; both calls answer false when it cannot be.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Bytes of the DXT1 blocks of a width x height image; 0 for a side of 0 or below.
std::size_t Dxt1Size(int width, int height);

// Compresses rgba (width * height * 4 bytes) into blocks (Dxt1Size bytes), with the
// encoder's best colour fit. Pixels whose alpha is below 128 become transparent.
bool CompressDxt1(const std::uint8_t* rgba, int width, int height, void* blocks);

// Decodes blocks back into rgba (width * height * 4 bytes).
bool DecompressDxt1(const void* blocks, int width, int height, std::uint8_t* rgba);

}  // namespace plat
