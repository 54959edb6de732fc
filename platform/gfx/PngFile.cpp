#include "platform/gfx/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat {

bool WritePng(const char* hostPath, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
              int* systemError) {
    if (systemError) *systemError = 0;
    if (!hostPath || !rgba || width == 0 || height == 0) return false;
    // The file is opened here, not by libpng, so that a failure keeps the system's reason.
    errno = 0;
    std::FILE* file = std::fopen(hostPath, "wb");
    if (!file) {
        if (systemError) *systemError = errno;
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    errno = 0;
    bool ok = png_image_write_to_stdio(&image, file, 0, rgba, 0, nullptr) != 0;
    png_image_free(&image);
    if (ok && std::fflush(file) != 0) ok = false;
    const int writeError = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        if (systemError) *systemError = errno;
    } else if (!ok && systemError) {
        *systemError = writeError;
    }
    if (!ok) std::remove(hostPath);  // no half-written picture is left behind
    return ok;
}

bool ReadPng(const char* hostPath, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) {
    if (!hostPath) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, hostPath)) return false;
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    rgba.swap(pixels);
    return true;
}

}  // namespace plat
