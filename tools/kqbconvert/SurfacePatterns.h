// SurfacePatterns: the tiling textures of our sample world, drawn in code from repeatable
// noise: the ground, the hut's planks and roof, the crates, barrels, the pines' bark and
// needles, the quarry's rock and gravel, the low wall's stones, the truck and the guns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kqbconvert {

// Whether name is one of the surface patterns ("ground", "gravel", "rock", "stone", "planks",
// "roof", "crate", "barrel", "bark", "needles", "truck", "gunmetal").
bool IsSurfacePattern(const std::string& name);
// The texel (x, y) of a side x side surface pattern as RGBA into p.
void SurfaceTexel(const std::string& name, std::uint32_t x, std::uint32_t y, std::uint32_t side, std::uint8_t* p);

}  // namespace kqbconvert
