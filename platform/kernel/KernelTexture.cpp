#include "platform/kernel/KernelTexture.h"

#include <squish.h>

#include "platform/kernel/KernelLibraries.h"

namespace plat {

namespace {
constexpr int kMaxSide = 4096;

bool ValidSize(int width, int height) { return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide; }

// The encoder is loaded on the first thumbnail rather than with the program: it brings the
// OpenMP runtime with it (some 330 KB of resident pages between them), and most runs write
// and read no thumbnail. Kept loaded for the rest of the run, as a linked library would be.
struct Squish {
    void (*compress)(squish::u8 const* rgba, int width, int height, void* blocks, int flags, float* metric);
    void (*decompress)(squish::u8* rgba, int width, int height, void const* blocks, int flags);
};

const Squish* LoadSquish() {
    void* library = OpenLibrary(KQ_SQUISH_LIBRARY);
    if (!library) return nullptr;
    static Squish functions;
    // The image overloads without a row pitch, by their linker names.
    const bool found = FindLibraryFunction(library, "_ZN6squish13CompressImageEPKhiiPviPf", functions.compress) &&
                       FindLibraryFunction(library, "_ZN6squish15DecompressImageEPhiiPKvi", functions.decompress);
    return found ? &functions : nullptr;
}

const Squish* Encoder() {
    static const Squish* const functions = LoadSquish();
    return functions;
}
}  // namespace

std::size_t Dxt1Size(int width, int height) {
    if (!ValidSize(width, height)) return 0;
    return static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4) * 8;
}

bool CompressDxt1(const std::uint8_t* rgba, int width, int height, void* blocks) {
    if (!rgba || !blocks || !ValidSize(width, height)) return false;
    const Squish* encoder = Encoder();
    if (!encoder) return false;
    encoder->compress(rgba, width, height, blocks, squish::kDxt1 | squish::kColourIterativeClusterFit, nullptr);
    return true;
}

bool DecompressDxt1(const void* blocks, int width, int height, std::uint8_t* rgba) {
    if (!rgba || !blocks || !ValidSize(width, height)) return false;
    const Squish* encoder = Encoder();
    if (!encoder) return false;
    encoder->decompress(rgba, width, height, blocks, squish::kDxt1);
    return true;
}

}  // namespace plat
