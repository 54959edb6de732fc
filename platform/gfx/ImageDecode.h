// Decoding of the common picture files (PNG, TGA, BMP, JPG) from bytes in memory, through
// stb_image. Pixels come out RGBA, 8 bits a channel, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// The largest picture decoded: the device's largest texture side, and a pixel budget that
// keeps the decoder's working copy and the RGBA result each well inside the largest
// block the memory tracker grants (4096 x 4096 RGBA would pass it).
inline constexpr std::uint32_t kMaxImageSide = 4096;
inline constexpr std::uint64_t kMaxImagePixels = 4096u * 2048u;

// Decodes a picture within those limits; false, with nothing changed, for bytes that are
// not a picture of a known kind, a broken one, one cut short of what its header promises
// (PNG chunks, BMP rows, TGA pixels) or one too large.
bool DecodeImage(const std::uint8_t* bytes, std::size_t size, std::uint32_t& width, std::uint32_t& height,
                 std::vector<std::uint8_t>& rgba);

}  // namespace plat
