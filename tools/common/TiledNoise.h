// TiledNoise: the repeatable noise our texture tools draw with: an integer hash of a texel
// (no library random numbers, so the files come out the same on every machine) and smooth
// value noise that tiles over the texture's side.
#pragma once

#include <cmath>
#include <cstdint>

namespace tools {

// A repeatable value in [0, 1) for a texel and a seed.
inline float Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

// Smooth noise that tiles over side texels: hashed corners of cells `cell` texels wide,
// blended with a smooth step.
inline float TiledNoise(std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint32_t cell, std::uint32_t seed) {
    const std::uint32_t cells = side / cell ? side / cell : 1;
    const std::uint32_t cx = x / cell, cy = y / cell;
    const float fx = static_cast<float>(x % cell) / static_cast<float>(cell);
    const float fy = static_cast<float>(y % cell) / static_cast<float>(cell);
    const auto corner = [&](std::uint32_t i, std::uint32_t j) { return Hash(i % cells, j % cells, seed); };
    const float sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const float top = corner(cx, cy) + (corner(cx + 1, cy) - corner(cx, cy)) * sx;
    const float bottom = corner(cx, cy + 1) + (corner(cx + 1, cy + 1) - corner(cx, cy + 1)) * sx;
    return top + (bottom - top) * sy;
}

// A colour channel in [0, 1] as a byte.
inline std::uint8_t UnitByte(float v) {
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

}  // namespace tools
