/*
 * Creates a zero-filled pixel block together with the counted object that owns it, and frees both
 * when the last reference goes.
 */
#include "scene/KQSurface.h"

#include <cstring>
#include <new>

KQComPtr<KQSurface> KQSurface::Create(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    // The largest case is 4096 * 4096 * 4 = 67,108,864 bytes, and the cast keeps the product in
    // size_t.
    std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    std::uint8_t* pixels = new (std::nothrow) std::uint8_t[bytes];
    if (!pixels) return nullptr;
    std::memset(pixels, 0, bytes);
    KQSurface* surface = new (std::nothrow) KQSurface(width, height, pixels);
    if (!surface) {
        delete[] pixels;
        return nullptr;
    }
    // The count starts at 1, so Attach takes over that reference instead of adding another.
    return KQComPtr<KQSurface>::Attach(surface);
}

KQSurface::KQSurface(std::uint32_t width, std::uint32_t height, std::uint8_t* pixels)
    : mWidth(width), mHeight(height), mPixels(pixels) {}

KQSurface::~KQSurface() { delete[] mPixels; }

void KQSurface::Release() {
    KQASSERT(mRefCount > 0);
    if (mRefCount > 0 && --mRefCount == 0) delete this;
}
