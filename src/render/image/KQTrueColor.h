// Whole-picture conversions to direct formats: a palette or 16-bit picture to 8-bit
// channels, and float colours (one KQColor per pixel) to any direct format.
#pragma once

#include <cstdint>
#include <vector>

#include "render/KQColor.h"
#include "render/image/KQPixelImage.h"

namespace kqimage {

// Turns the picture into A8R8G8B8 (when it has alpha: the 16-bit formats with alpha, A8R8G8B8
// itself, or a colour-keyed palette picture) or R8G8B8, drops the palette and the old levels
// and rebuilds the levels (filtered). False and nothing changed for compressed pictures and
// pictures whose pixels or palette are short.
bool ConvertToTrueColor(KQPixelImage& image);

// One KQColor per pixel, each channel x 255 rounded and held to 0-255 (as KQColor::ToARGB),
// encoded in a direct format. Empty for other formats.
std::vector<std::uint8_t> PixelsFromColors(const KQColor* colors, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t format);

}  // namespace kqimage
