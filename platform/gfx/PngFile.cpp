/*
 * Writes and reads RGBA pictures through libpng's simplified image calls, found by name in a
 * library opened at run time. Both directions go through Png(), whose function table is filled
 * once and then shared. Writing by path opens the file and hands it to the overload that takes an
 * open file; that one encodes, closes the file and removes it on failure.
 */
#include "platform/gfx/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/kernel/KernelLibraries.h"

namespace plat {

namespace {

// libpng is loaded on the first picture written or read rather than with the program: a
// run that takes no screenshot uses none of it, and loading it costs some 90 KB of resident
// pages. Kept loaded for the rest of the run, as a linked library would be.
struct PngFunctions {
    decltype(&::png_image_write_to_stdio) writeToStdio;
    decltype(&::png_image_begin_read_from_file) beginReadFromFile;
    decltype(&::png_image_finish_read) finishRead;
    decltype(&::png_image_free) free;
};

// Gives the table only when all four names are found, so a caller with a non-null pointer may call
// any entry.
const PngFunctions* LoadPng() {
    void* library = OpenLibrary(KQ_PNG_LIBRARY);
    if (!library) return nullptr;
    static PngFunctions functions;
    PngFunctions& f = functions;
    const bool found = FindLibraryFunction(library, "png_image_write_to_stdio", f.writeToStdio) &&
                       FindLibraryFunction(library, "png_image_begin_read_from_file", f.beginReadFromFile) &&
                       FindLibraryFunction(library, "png_image_finish_read", f.finishRead) &&
                       FindLibraryFunction(library, "png_image_free", f.free);
    return found ? &functions : nullptr;
}

const PngFunctions* Png() {
    // The static is set once, so a failed load is remembered too: later calls answer null without
    // trying again.
    static const PngFunctions* const functions = LoadPng();
    return functions;
}

}  // namespace

std::FILE* OpenPngFile(const char* hostPath, int* systemError) {
    if (systemError) *systemError = 0;
    if (!hostPath || !*hostPath) return nullptr;
    // Opened here, not by libpng, so that a failure keeps the system's reason.
    errno = 0;
    std::FILE* file = std::fopen(hostPath, "wb");
    if (!file && systemError) *systemError = errno;
    return file;
}

bool WritePng(const char* hostPath, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
              int* systemError) {
    if (systemError) *systemError = 0;
    // Png() is asked before the file is opened, because "wb" empties an existing file: without the
    // library the old picture stays.
    if (!hostPath || !rgba || width == 0 || height == 0 || !Png()) return false;
    std::FILE* file = OpenPngFile(hostPath, systemError);
    return file && WritePng(file, hostPath, width, height, rgba, systemError);
}

bool WritePng(std::FILE* file, const char* hostPath, std::uint32_t width, std::uint32_t height,
              const std::uint8_t* rgba, int* systemError) {
    if (systemError) *systemError = 0;
    if (!file) return false;
    const PngFunctions* png = rgba && width && height ? Png() : nullptr;
    bool ok = false;
    int writeError = 0;
    if (png) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = width;
        image.height = height;
        image.format = PNG_FORMAT_RGBA;
        errno = 0;
        ok = png->writeToStdio(&image, file, 0, rgba, 0, nullptr) != 0;
        png->free(&image);
        if (ok && std::fflush(file) != 0) ok = false;
        // errno is taken now because fclose below may change it.
        writeError = ok ? 0 : errno;
    }
    // A close that fails turns a good write into a failed one; after an earlier failure the first
    // error is kept.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        if (systemError) *systemError = errno;
    } else if (!ok && systemError) {
        *systemError = writeError;
    }
    if (!ok && hostPath) std::remove(hostPath);  // no half-written picture is left behind
    return ok;
}

bool ReadPng(const char* hostPath, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba) {
    const PngFunctions* png = hostPath ? Png() : nullptr;
    if (!png) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png->beginReadFromFile(&image, hostPath)) return false;
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        png->free(&image);
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which works from the format: 640 x 480 in RGBA gives 640 * 480 *
    // 4 = 1,228,800 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png->finishRead(&image, nullptr, pixels.data(), 0, nullptr)) {
        png->free(&image);
        return false;
    }
    // The outputs are touched only from here on, so the failures above leave the caller's values
    // alone.
    width = image.width;
    height = image.height;
    rgba.swap(pixels);
    return true;
}

}  // namespace plat
