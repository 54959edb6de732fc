#include "CharacterTextures.h"

#include <cmath>

namespace charmake {

namespace {

// A repeatable value in [0, 1) for a texel and a seed (integer hash, no library random
// numbers, so the files come out the same on every machine).
float Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

// Smooth noise that tiles over side texels: hashed corners of cells `cell` texels wide,
// blended with a smooth step.
float TiledNoise(std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint32_t cell, std::uint32_t seed) {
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

std::uint8_t Byte(float v) {
    const float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

}  // namespace

std::vector<std::uint8_t> CharacterTexture(const std::string& pattern, std::uint32_t side) {
    if (pattern != "cloth" && pattern != "woods" && pattern != "skin" && pattern != "leather") return {};
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            float r = 0, g = 0, b = 0;
            const float grain = Hash(x, y, 7) * 0.06f - 0.03f;
            if (pattern == "cloth") {
                // Olive drab with darker and browner blotches and a woven grain.
                const float blotch = TiledNoise(x, y, side, 8, 1);
                const float brown = TiledNoise(x, y, side, 16, 2);
                r = 0.33f, g = 0.36f, b = 0.20f;
                if (blotch > 0.62f) r = 0.22f, g = 0.25f, b = 0.14f;
                if (brown > 0.68f) r = 0.36f, g = 0.29f, b = 0.18f;
                const float weave = ((x + y) % 2) ? 0.02f : -0.02f;
                r += grain + weave, g += grain + weave, b += grain + weave;
            } else if (pattern == "woods") {
                // Woodland camouflage: khaki ground under large leaf-green and brown
                // patches, with small black strokes over them.
                const float leaf = TiledNoise(x, y, side, 8, 5);
                const float bark = TiledNoise(x, y, side, 8, 6);
                const float stroke = TiledNoise(x, y, side, 4, 7);
                r = 0.47f, g = 0.44f, b = 0.31f;
                if (leaf > 0.55f) r = 0.22f, g = 0.32f, b = 0.16f;
                if (bark > 0.64f) r = 0.34f, g = 0.24f, b = 0.15f;
                if (stroke > 0.80f) r = 0.08f, g = 0.08f, b = 0.07f;
                r += grain, g += grain, b += grain;
            } else if (pattern == "skin") {
                const float tone = TiledNoise(x, y, side, 8, 3) * 0.05f;
                r = 0.80f + tone + grain, g = 0.62f + tone + grain, b = 0.48f + tone + grain;
            } else {
                const float wear = TiledNoise(x, y, side, 4, 4) * 0.08f;
                r = 0.17f + wear + grain, g = 0.13f + wear + grain, b = 0.10f + wear + grain;
            }
            p[0] = Byte(r);
            p[1] = Byte(g);
            p[2] = Byte(b);
            p[3] = 0xFF;
        }
    }
    return rgba;
}

}  // namespace charmake
