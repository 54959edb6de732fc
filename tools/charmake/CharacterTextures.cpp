/*
 * Draws a named pattern one texel at a time: a base colour is swapped or shifted by tiled noise
 * fields, and a fine grain is added before the three channels become bytes. Coordinates and fixed
 * seeds are the sole input to the noise, so the same name and side give the same pixels on each
 * run. Each noise field has a seed of its own, which keeps the patches of one pattern from lining
 * up with another's.
 */
#include "CharacterTextures.h"

#include <cmath>

#include "TiledNoise.h"

namespace charmake {

namespace {

using tools::Hash;
using tools::TiledNoise;

std::uint8_t Byte(float v) { return tools::UnitByte(v); }

}  // namespace

std::vector<std::uint8_t> CharacterTexture(const std::string& pattern, std::uint32_t side) {
    // The name is checked before any pixel is made, so the last else below can only mean leather.
    // Main.cpp also calls this with side 1 just to learn whether a pattern exists.
    if (pattern != "cloth" && pattern != "woods" && pattern != "militia" && pattern != "skin" && pattern != "leather")
        return {};
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * side * 4);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * side + x) * 4];
            float r = 0, g = 0, b = 0;
            // Hash lies in [0, 1), so the grain runs from -0.03 to just under 0.03.
            const float grain = Hash(x, y, 7) * 0.06f - 0.03f;
            if (pattern == "cloth") {
                // Olive drab with darker and browner blotches and a woven grain.
                const float blotch = TiledNoise(x, y, side, 8, 1);
                const float brown = TiledNoise(x, y, side, 16, 2);
                r = 0.33f, g = 0.36f, b = 0.20f;
                if (blotch > 0.62f) r = 0.22f, g = 0.25f, b = 0.14f;
                // A later test overwrites an earlier one: with blotch 0.7 and brown 0.7 the texel
                // ends up brown.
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
            } else if (pattern == "militia") {
                // Drab brown work cloth, faded in large patches, with a coarse weave.
                const float fade = TiledNoise(x, y, side, 8, 8);
                // Halving x makes the threads two texels wide: in row 0, texels 0 to 3 get -0.025,
                // -0.025, 0.025, 0.025.
                const float weave = ((x / 2 + y) % 2) ? 0.025f : -0.025f;
                r = 0.40f, g = 0.30f, b = 0.20f;
                if (fade > 0.6f) r = 0.47f, g = 0.38f, b = 0.27f;
                r += grain + weave, g += grain + weave, b += grain + weave;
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
