// RgbaSurface: pixels in memory that text and pages are drawn into before they go to the
// device: RGBA, rows top to bottom, pitch bytes apart.
#pragma once

#include <cstdint>

namespace plat {

struct RgbaSurface {
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t pitch = 0;
};

}  // namespace plat
