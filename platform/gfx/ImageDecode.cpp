#include "platform/gfx/ImageDecode.h"

#include <climits>
#include <cstring>
#include <new>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

namespace plat {

bool DecodeImage(const std::uint8_t* bytes, std::size_t size, std::uint32_t& width, std::uint32_t& height,
                 std::vector<std::uint8_t>& rgba) {
    if (!bytes || size == 0 || size > static_cast<std::size_t>(INT_MAX)) return false;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // Ask for the size first so that an oversized picture is never decoded.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) return false;
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!pixels) return false;
    bool ok = w > 0 && h > 0 && w <= 4096 && h <= 4096;
    if (ok) {
        try {
            rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
            width = static_cast<std::uint32_t>(w);
            height = static_cast<std::uint32_t>(h);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    stbi_image_free(pixels);
    return ok;
}

}  // namespace plat
