/*
 * Builds a list of mip levels as pointer and size pairs and hands it to the device in one creation
 * call. Where the pairs point depends on the surface and the device: stored RGBA pixels, stored
 * DXT blocks, or blocks decoded here into temporary buffers.
 */
#include "render/texture/KQDeviceTexture.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/debug/KQDebugger.h"
#include "render/texture/KQTextureDecode.h"
#include "render/texture/KQTextureSurface.h"

namespace {

std::uint32_t DeviceFormat(std::uint32_t dxtFormat) {
    switch (dxtFormat) {
        case 1: return plat::kFmtDXT1;
        // DXT2 shares DXT3's block layout, and DXT4 shares DXT5's; the members of each pair differ
        // only in whether colour is premultiplied by alpha.
        case 2:
        case 3: return plat::kFmtDXT3;
        default: return plat::kFmtDXT5;
    }
}

}  // namespace

plat::GfxTexture* KQCreateDeviceTexture(plat::GfxDevice& device, const KQTextureSurface& surface) {
    const std::uint32_t width = surface.GetWidth(), height = surface.GetHeight();
    const std::uint32_t levelCount = surface.GetLevelCount();
    // Must come first, as the RGBA path writes levels[0] without a further check.
    if (levelCount == 0) return nullptr;
    std::vector<plat::GfxTextureLevel> levels(levelCount);
    if (surface.GetDxtFormat() == 0) {
        // The width is widened before multiplying, so the byte count is not cut to 32 bits. The
        // top level is kept apart from the mips, hence level i is stored mip i - 1.
        levels[0] = plat::GfxTextureLevel{surface.GetPixelData(), static_cast<std::size_t>(width) * height * 4};
        for (std::uint32_t i = 1; i < levelCount; ++i) {
            levels[i] = plat::GfxTextureLevel{surface.GetRgbaMip(i - 1).data(), surface.GetRgbaMip(i - 1).size()};
        }
        return device.CreateTextureLevels(plat::kFmtA8R8G8B8, width, height, levelCount, levels.data());
    }
    if (device.SupportsCompressedTextures()) {
        for (std::uint32_t i = 0; i < levelCount; ++i) {
            levels[i] = plat::GfxTextureLevel{surface.GetDxtLevel(i).data(), surface.GetDxtLevel(i).size()};
        }
        return device.CreateTextureLevels(DeviceFormat(surface.GetDxtFormat()), width, height, levelCount,
                                          levels.data());
    }
    static std::atomic<bool> reported{false};
    // The atomic exchange lets exactly one caller see false, so the line appears once even with
    // several threads.
    if (!reported.exchange(true)) {
        KQWriteChannel0("The graphics device takes no S3TC textures: DXT textures are decoded to RGBA.\n");
    }
    // These buffers must live until the creation call below, because levels only points into them.
    std::vector<KQDecodedTexture> decoded(levelCount);
    for (std::uint32_t i = 0; i < levelCount; ++i) {
        const std::vector<std::uint8_t>& blocks = surface.GetDxtLevel(i);
        // Each level halves the size but stays at least 1: a 256 x 64 texture has level 7 at 2 x
        // 1, where 64 >> 7 would be 0. One level that fails to decode abandons the whole texture.
        if (!KQDecodeDxt(surface.GetDxtFormat(), blocks.data(), blocks.size(), std::max(width >> i, 1u),
                         std::max(height >> i, 1u), decoded[i]))
            return nullptr;
        levels[i] = plat::GfxTextureLevel{decoded[i].rgba.data(), decoded[i].rgba.size()};
    }
    return device.CreateTextureLevels(plat::kFmtA8R8G8B8, width, height, levelCount, levels.data());
}
