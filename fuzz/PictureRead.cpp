// Reads arbitrary bytes as a picture through the platform decoder (PNG, TGA, BMP, JPEG):
// nothing may be read past the bytes, a decoded picture stays within the size and pixel
// budget, and its pixels are exactly width x height x 4 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "platform/gfx/ImageDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    if (!plat::DecodeImage(data, size, width, height, rgba)) {
        if (!rgba.empty()) std::abort();
        return 0;
    }
    if (width == 0 || height == 0 || width > plat::kMaxImageSide || height > plat::kMaxImageSide) std::abort();
    if (static_cast<std::uint64_t>(width) * height > plat::kMaxImagePixels) std::abort();
    if (rgba.size() != static_cast<std::size_t>(width) * height * 4) std::abort();
    return 0;
}
