// PNG files through libpng: screenshots are written with it, and tests read reference
// images back. Pixels are RGBA, 8 bits a channel, rows top to bottom. The library is loaded
// on the first call; without it both calls answer false.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace plat {

// Writes a width x height image to a host path; false when the file cannot be written,
// with the system's error number in *systemError when one is asked for (0 when the
// system reported none, as for an image libpng refused).
bool WritePng(const char* hostPath, std::uint32_t width, std::uint32_t height, const std::uint8_t* rgba,
              int* systemError = nullptr);

// A picture's file opened (created, or emptied) ahead of its picture, so that a path that
// cannot be written is known at once: null, with the system's error number, when it cannot.
std::FILE* OpenPngFile(const char* hostPath, int* systemError = nullptr);
// Writes the image into a file OpenPngFile opened at hostPath and closes it, whatever
// happens; a failed write removes the file, as WritePng does. A null image writes nothing,
// closes the file and removes it (a picture that was never taken).
bool WritePng(std::FILE* file, const char* hostPath, std::uint32_t width, std::uint32_t height,
              const std::uint8_t* rgba, int* systemError = nullptr);

// Reads a PNG of at most 4096 x 4096 pixels (any colour type, converted to RGBA); false,
// with nothing changed, when the file is missing, broken or too large.
bool ReadPng(const char* hostPath, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint8_t>& rgba);

}  // namespace plat
