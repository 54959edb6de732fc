/*
 * Works out the colour of one texel at a time from its position and noise alone. SurfaceTexel
 * picks a drawing function by name, takes its Colour in floats and writes four bytes;
 * IsSurfacePattern tells which names it draws. Nothing is kept here between calls, so texels can
 * be asked for in any order. The numbers passed last to Hash and TiledNoise are seeds, and no two
 * patterns use the same one.
 */
#include "SurfacePatterns.h"

#include <cmath>

#include "TiledNoise.h"

namespace kqbconvert {

namespace {

using tools::Hash;
using tools::TiledNoise;

struct Colour {
    float r, g, b;
};

Colour Mix(Colour a, Colour b, float t) {
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour Shade(Colour c, float by) { return {c.r * by, c.g * by, c.b * by}; }

// A smooth step of v between edge0 and edge1.
float Step(float edge0, float edge1, float v) {
    // The edges must differ, or this divides by zero. Step(0.52, 0.62, 0.57) has t = 0.5 and
    // returns 0.25 * 2 = 0.5.
    const float t = (v - edge0) / (edge1 - edge0);
    const float c = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return c * c * (3.0f - 2.0f * c);
}

// Cells of a side, at least one texel each.
std::uint32_t Cell(std::uint32_t side, std::uint32_t parts) { return side / parts ? side / parts : 1; }

// Grass with bare patches of dirt and a speckle of blades.
Colour Ground(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    // The weights add up to 1, so the sum keeps the range of a single noise: broad patches, with a
    // finer noise fraying their edges. Up to 0.52 the texel is plain grass, from 0.62 plain dirt.
    const float patch = 0.6f * TiledNoise(x, y, side, Cell(side, 4), 11) + 0.4f * TiledNoise(x, y, side, Cell(side, 16), 12);
    const float blade = Hash(x, y, 13);
    const Colour grass = Mix({0.20f, 0.30f, 0.11f}, {0.33f, 0.42f, 0.17f}, blade);
    const Colour dirt = Mix({0.30f, 0.23f, 0.15f}, {0.42f, 0.33f, 0.22f}, Hash(x, y, 14));
    return Mix(grass, dirt, Step(0.52f, 0.62f, patch));
}

// Loose grey-brown stones of the quarry's road.
Colour Gravel(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const float stone = TiledNoise(x, y, side, Cell(side, 32), 21);
    const float tint = TiledNoise(x, y, side, Cell(side, 4), 22);
    const Colour base = Mix({0.36f, 0.34f, 0.31f}, {0.50f, 0.46f, 0.40f}, tint);
    return Shade(base, 0.75f + 0.4f * stone + 0.1f * (Hash(x, y, 23) - 0.5f));
}

// The quarry's cut rock: pale layers, cracked.
Colour Rock(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const float tau = 6.28318530718f;
    const float v = static_cast<float>(y) / static_cast<float>(side);
    const float wobble = TiledNoise(x, y, side, Cell(side, 4), 31);
    // Four whole turns over the side bring the sine back to its start, so the layers meet at the
    // tile's edge. Without wobble, y = 16 of 256 is a quarter turn and the palest layer.
    const float layer = 0.5f + 0.5f * std::sin(tau * (4.0f * v + 0.6f * wobble));
    const Colour base = Mix({0.46f, 0.43f, 0.38f}, {0.62f, 0.58f, 0.51f}, layer);
    const float crack = TiledNoise(x, y, side, Cell(side, 16), 32);
    return Shade(base, (crack > 0.8f ? 0.7f : 1.0f) * (0.92f + 0.16f * Hash(x, y, 33)));
}

// Field stones in offset courses with dark mortar between them.
Colour Stone(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const std::uint32_t high = Cell(side, 4), wide = Cell(side, 2);
    const std::uint32_t row = y / high;
    // Odd rows shift by half a stone and wrap at the side: with side 256, x = 200 in row 1 becomes
    // 264 % 256 = 8, in stone 0. The tint below hashes the stone's number, not the texel, so a
    // stone keeps one tint.
    const std::uint32_t sx = (x + (row % 2) * wide / 2) % side;
    const bool mortar = y % high < 2 || sx % wide < 2;
    if (mortar) return Shade({0.22f, 0.21f, 0.19f}, 0.9f + 0.2f * Hash(x, y, 41));
    const float tint = Hash(sx / wide, row, 42);
    const Colour base = Mix({0.40f, 0.38f, 0.34f}, {0.55f, 0.50f, 0.43f}, tint);
    return Shade(base, 0.85f + 0.25f * TiledNoise(x, y, side, Cell(side, 16), 43));
}

// Wood along v: a grain of stretched noise, each board its own tint, dark gaps between.
Colour Boards(std::uint32_t along, std::uint32_t across, std::uint32_t side, std::uint32_t boards, std::uint32_t seed) {
    const std::uint32_t width = Cell(side, boards);
    const std::uint32_t board = across / width;
    if (across % width == 0) return {0.09f, 0.06f, 0.04f};
    const float tint = Hash(board, 0, seed);
    // Eight steps across for one along squeeze the noise into a grain that runs with the board. It
    // uses seed + 1, so callers must leave the next seed free, as the crate does with 61 and 63.
    const float grain = TiledNoise(across * 8 % side, along, side, Cell(side, 8), seed + 1);
    const Colour base = Mix({0.36f, 0.25f, 0.15f}, {0.52f, 0.38f, 0.23f}, tint);
    return Shade(base, 0.8f + 0.3f * grain);
}

// Tarred shingles in offset rows.
Colour Roof(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const std::uint32_t high = Cell(side, 8), wide = Cell(side, 4);
    const std::uint32_t row = y / high;
    const std::uint32_t sx = (x + (row % 2) * wide / 2) % side;
    // With rows 32 texels high the factor climbs from 0.7 at the top to about 1.09 at the bottom,
    // then drops back, and that jump draws the line between rows.
    const float edge = static_cast<float>(y % high) / static_cast<float>(high);
    const float tint = Hash(sx / wide, row, 51);
    const Colour base = Mix({0.17f, 0.15f, 0.14f}, {0.30f, 0.25f, 0.22f}, tint);
    const bool gap = sx % wide == 0;
    return Shade(base, (gap ? 0.5f : 1.0f) * (0.7f + 0.4f * edge) * (0.9f + 0.2f * Hash(x, y, 52)));
}

// A crate's side: horizontal boards inside a darker frame, with a diagonal brace.
Colour Crate(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const std::uint32_t frame = Cell(side, 10);
    const bool border = x < frame || y < frame || x >= side - frame || y >= side - frame;
    // Made float before subtracting, since x - y in unsigned would wrap where x is less than y.
    const float d = std::fabs(static_cast<float>(x) - static_cast<float>(y));
    const bool brace = d < static_cast<float>(frame) * 0.8f;
    Colour wood = Boards(x, y, side, 5, 61);
    if (border || brace) wood = Shade(Boards(y, x, side, 1, 63), 0.8f);
    return wood;
}

// A painted fuel drum: rust-red paint with two raised ribs and flaking patches.
Colour Barrel(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const float v = static_cast<float>(y) / static_cast<float>(side);
    const bool rib = std::fabs(v - 0.33f) < 0.025f || std::fabs(v - 0.66f) < 0.025f;
    const float rust = TiledNoise(x, y, side, Cell(side, 8), 71);
    Colour paint = Mix({0.46f, 0.12f, 0.08f}, {0.56f, 0.17f, 0.10f}, Hash(x, y, 72));
    // The blend starts from 0 at the threshold, so rust has no hard rim; a rust of 0.86 mixes in
    // 0.6 of it.
    if (rust > 0.66f) paint = Mix(paint, {0.35f, 0.22f, 0.12f}, (rust - 0.66f) * 3.0f);
    return Shade(paint, rib ? 0.7f : 1.0f);
}

// Pine bark: grey-brown plates between deep furrows running up the trunk.
Colour Bark(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const float furrow = TiledNoise(x, y / 4, side, Cell(side, 8), 81);
    const Colour base = Mix({0.22f, 0.15f, 0.10f}, {0.40f, 0.30f, 0.22f}, Hash(x / 2, y / 6, 82));
    // The factor jumps from 0.45 to 0.85 at the threshold, which gives the furrows a sharp edge.
    return Shade(base, furrow < 0.35f ? 0.45f : 0.85f + 0.3f * (furrow - 0.35f));
}

// Needles: dark green sprays; the alpha lets light through between the sprays.
Colour Needles(std::uint32_t x, std::uint32_t y, std::uint32_t side, float& alpha) {
    const float spray = TiledNoise(x, y, side, Cell(side, 8), 91);
    const float needle = Hash(x, y, 92);
    // Fully on or fully off, with nothing between. The same spray value also brightens the colour,
    // so texels beside a hole tend to be the darker ones.
    alpha = spray > 0.28f ? 1.0f : 0.0f;
    return Mix({0.06f, 0.16f, 0.07f}, {0.16f, 0.30f, 0.12f}, 0.5f * needle + 0.5f * spray);
}

// The truck's olive paint with panel seams and mud towards the bottom.
Colour Truck(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const std::uint32_t panel = Cell(side, 4);
    const bool seam = x % panel == 0 || y % panel == 0;
    const float v = static_cast<float>(y) / static_cast<float>(side);
    // Scaling by v keeps mud off the top: a noise of 0.8 gives 0.2 a quarter of the way down, no
    // mud, and 0.6 at three quarters, full mud.
    const float mud = TiledNoise(x, y, side, Cell(side, 8), 101) * v;
    Colour paint = Mix({0.26f, 0.29f, 0.17f}, {0.31f, 0.34f, 0.20f}, Hash(x, y, 102));
    paint = Mix(paint, {0.30f, 0.24f, 0.16f}, Step(0.35f, 0.6f, mud));
    return Shade(paint, seam ? 0.6f : 1.0f);
}

// Blued steel, worn lighter in streaks.
Colour Gunmetal(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
    const float wear = TiledNoise(x, y / 2, side, Cell(side, 8), 111);
    return Mix({0.10f, 0.11f, 0.13f}, {0.26f, 0.27f, 0.29f}, wear * wear + 0.1f * Hash(x, y, 112));
}

}  // namespace

bool IsSurfacePattern(const std::string& name) {
    for (const char* each :
         {"ground", "gravel", "rock", "stone", "planks", "roof", "crate", "barrel", "bark", "needles", "truck", "gunmetal"})
        if (name == each) return true;
    return false;
}

// p must have room for four bytes. A name that no branch knows comes out opaque white, so a new
// pattern needs a branch here as well as its name in IsSurfacePattern.
void SurfaceTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p) {
    float alpha = 1.0f;
    Colour c{1.0f, 1.0f, 1.0f};
    if (name == "ground") c = Ground(x, y, side);
    else if (name == "gravel") c = Gravel(x, y, side);
    else if (name == "rock") c = Rock(x, y, side);
    else if (name == "stone") c = Stone(x, y, side);
    else if (name == "planks") c = Boards(y, x, side, 8, 121);
    else if (name == "roof") c = Roof(x, y, side);
    else if (name == "crate") c = Crate(x, y, side);
    else if (name == "barrel") c = Barrel(x, y, side);
    else if (name == "bark") c = Bark(x, y, side);
    else if (name == "needles") c = Needles(x, y, side, alpha);
    else if (name == "truck") c = Truck(x, y, side);
    else if (name == "gunmetal") c = Gunmetal(x, y, side);
    p[0] = tools::UnitByte(c.r);
    p[1] = tools::UnitByte(c.g);
    p[2] = tools::UnitByte(c.b);
    p[3] = tools::UnitByte(alpha);
}

}  // namespace kqbconvert
