// The picture-to-bitmap conversion of the kqbconvert tool: RGBA pixels become a .kqb image
// in one of the uncompressed formats, with box-filtered mip levels when asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/bitmap/KQB.h"

namespace kqbconvert {

enum class Format { A8R8G8B8, R8G8B8, R5G6B5, A4R4G4B4, A1R5G5B5 };

// Fills image from width x height RGBA pixels (rows top to bottom). With mipMaps, the levels
// the size allows (both sides powers of two, down to 8 pixels) are made by averaging 2 x 2
// pixels. False for a size of 0 or above 4096.
bool Convert(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height, Format format,
             bool mipMaps, KQB& image);

// A picture of width x height RGBA pixels.
struct Picture {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
};

// A map's four screenshots in one atlas of kMapShotsWidth x kMapShotsHeight pixels, two
// columns and two rows: shot k at (174 (k mod 2), 114 (k div 2)), each shot averaged down
// (or stretched) to 173 x 113 pixels, opaque; the one-pixel gaps and the rest black. Empty
// unless there are four shots of a size above 0 whose pixels match it.
inline constexpr std::uint32_t kMapShotsWidth = 512, kMapShotsHeight = 256;
inline constexpr std::uint32_t kMapShotWidth = 173, kMapShotHeight = 113;
std::vector<std::uint8_t> MapShots(const std::vector<Picture>& shots);

// Our own small textures: "white" (one colour), "checker" (grey and white 8-pixel squares),
// "fontpage" (a placeholder glyph grid, white on transparent), the sky's "clouds"
// (tiling), "cloudmask", "sun", "flare", "nightsky" and "daysky", the decal's "scorch", the spot lights'
// "spotatten", and post-processing's
// "colorremap" (eight grade rows, side wide), "zoomtint" and "zoommask", and the world's
// surfaces (SurfacePatterns.h: "ground", "planks", "crate" and the others), the command
// map's teammate picture "headshot", the team roster's rank marks "rankicons", the shell's
// "splash" and the dashboard's "dash_dossier", "dash_quick-mission", "dash_campaign" and
// "dash_kv-logo". side pixels wide
// and PatternHeight rows high; empty for another name.
std::vector<std::uint8_t> Pattern(const std::string& name, std::uint32_t side);
// The rows of a pattern: side, or 8 for "colorremap".
std::uint32_t PatternHeight(const std::string& name, std::uint32_t side);

}  // namespace kqbconvert
