// Decoding of the common picture files (PNG, TGA, BMP, JPG) from bytes in memory, through
// stb_image. Pixels come out RGBA, 8 bits a channel, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// Decodes a picture of at most 4096 x 4096 pixels; false, with nothing changed, for bytes
// that are not a picture of a known kind, a broken one or one too large.
bool DecodeImage(const std::uint8_t* bytes, std::size_t size, std::uint32_t& width, std::uint32_t& height,
                 std::vector<std::uint8_t>& rgba);

}  // namespace plat
