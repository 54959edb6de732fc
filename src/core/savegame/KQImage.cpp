/*
 * Keeps the pixel block and the two sides in step: they are set together only after an allocation
 * has succeeded and emptied together by Clear or by a move, so a null pointer is the one sign of
 * an empty picture.
 */
#include "core/savegame/KQImage.h"

#include <cstddef>
#include <cstring>
#include <new>

KQImage::KQImage(const KQImage& other) { *this = other; }

KQImage& KQImage::operator=(const KQImage& other) {
    if (this == &other) return *this;
    Clear();
    // The old pixels are already gone here, so a failed Create leaves this picture empty, not as
    // it was.
    if (!other.IsEmpty() && Create(other.mWidth, other.mHeight))
        std::memcpy(mPixels, other.mPixels, static_cast<std::size_t>(mWidth) * mHeight * 4);
    return *this;
}

KQImage::KQImage(KQImage&& other) noexcept : mWidth(other.mWidth), mHeight(other.mHeight), mPixels(other.mPixels) {
    other.mWidth = other.mHeight = 0;
    other.mPixels = nullptr;
}

KQImage& KQImage::operator=(KQImage&& other) noexcept {
    if (this != &other) {
        Clear();
        mWidth = other.mWidth;
        mHeight = other.mHeight;
        mPixels = other.mPixels;
        other.mWidth = other.mHeight = 0;
        other.mPixels = nullptr;
    }
    return *this;
}

bool KQImage::Create(std::uint32_t width, std::uint32_t height) {
    Clear();
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    // With sides capped at 4096 this is at most 67,108,864 bytes, which fits even a 32-bit size.
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    mPixels = new (std::nothrow) std::uint8_t[bytes];
    if (!mPixels) return false;
    std::memset(mPixels, 0, bytes);
    mWidth = width;
    mHeight = height;
    return true;
}

void KQImage::Clear() {
    delete[] mPixels;
    mPixels = nullptr;
    mWidth = mHeight = 0;
}
