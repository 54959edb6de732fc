#include "platform/kernel/KernelTexture.h"

#include <squish.h>

namespace plat {

namespace {
constexpr int kMaxSide = 4096;

bool ValidSize(int width, int height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }
}  // namespace

std::size_t Dxt1Size(int width, int height) {
    if (!ValidSize(width, height)) return 0;
    return static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4) * 8;
}

bool CompressDxt1(const std::uint8_t* rgba, int width, int height, void* blocks) {
    if (!rgba || !blocks || !ValidSize(width, height)) return false;
    squish::CompressImage(rgba, width, height, blocks, squish::kDxt1 | squish::kColourIterativeClusterFit);
    return true;
}

bool DecompressDxt1(const void* blocks, int width, int height, std::uint8_t* rgba) {
    if (!rgba || !blocks || !ValidSize(width, height)) return false;
    squish::DecompressImage(rgba, width, height, blocks, squish::kDxt1);
    return true;
}

}  // namespace plat
