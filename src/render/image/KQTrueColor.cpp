/*
 * Rewrites whole pictures pixel by pixel through an RGBA8 value, which ColorToPixel encodes in the
 * target format. One function replaces a picture's contents in place, the other builds a separate
 * byte array from float colours.
 */
#include "render/image/KQTrueColor.h"

namespace kqimage {

bool ConvertToTrueColor(KQPixelImage& image) {
    const std::uint32_t depth = PaletteDepth(image.format);
    if (!IsDirectFormat(image.format) && !depth) return false;
    if (image.pixels.size() < PixelDataSize(image.format, image.width, image.height)) return false;
    // A palette index can take any value below 2^depth, so an 8-bit picture needs 256 entries
    // before GetPixel may look them up.
    if (depth && image.Palette().count < (1u << depth)) return false;
    const bool alpha = depth ? image.colorKey : image.format != kR5G6B5 && image.format != kR8G8B8;
    const std::uint32_t outFormat = alpha ? kA8R8G8B8 : kR8G8B8;
    const std::uint32_t outBpp = BytesPerPixel(outFormat);
    std::vector<std::uint8_t> out(std::size_t(image.width) * image.height * outBpp);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            RGBA8 c;
            GetPixel(image, x, y, c);
            ColorToPixel(outFormat, c, &out[(std::size_t(y) * image.width + x) * outBpp]);
        }
    }
    // The picture is changed only from here on, because GetPixel reads the old pixels, format and
    // palette throughout the loop.
    image.pixels = std::move(out);
    image.format = outFormat;
    image.alphaBits = alpha ? 8 : 0;
    image.palette.clear();
    image.colorKey = false;
    // The old levels are in the old format: they go even when new ones cannot be built.
    image.mips.clear();
    GenerateMipMaps(image, true);
    return true;
}

std::vector<std::uint8_t> PixelsFromColors(const KQColor* colors, std::uint32_t width, std::uint32_t height,
                                           std::uint32_t format) {
    if (!IsDirectFormat(format)) return {};
    const std::size_t count = std::size_t(width) * height;
    const std::uint32_t bpp = BytesPerPixel(format);
    std::vector<std::uint8_t> out(count * bpp);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t argb = colors[i].ToARGB();
        // ToARGB holds alpha in the top byte: 0x80FF4000 splits into red 255, green 64, blue 0,
        // alpha 128.
        const RGBA8 c{std::uint8_t(argb >> 16), std::uint8_t(argb >> 8), std::uint8_t(argb), std::uint8_t(argb >> 24)};
        ColorToPixel(format, c, &out[i * bpp]);
    }
    return out;
}

}  // namespace kqimage
