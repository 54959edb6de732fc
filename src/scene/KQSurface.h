// KQSurface: a small reference-counted image of RGBA pixels (8 bits a channel, rows top
// to bottom), the scene's stand-in for the renderer's texture surface. Use it through KQComPtr.
#pragma once

#include <cstdint>

#include "render/IKQSurface.h"
#include "render/KQComPtr.h"

class KQSurface final : public IKQSurface {
public:
    static constexpr std::uint32_t kMaxSide = 4096;

    // A width x height surface of transparent black; null for a side of 0 or above
    // kMaxSide, or when memory runs out.
    static KQComPtr<KQSurface> Create(std::uint32_t width, std::uint32_t height);

    void AddRef() override { ++mRefCount; }
    void Release() override;

    std::uint32_t GetWidth() const override { return mWidth; }
    std::uint32_t GetHeight() const override { return mHeight; }
    const std::uint8_t* GetPixelData() const override { return mPixels; }
    // width * height * 4 bytes: red, green, blue, alpha for each pixel.
    std::uint8_t* GetPixels() { return mPixels; }
    const std::uint8_t* GetPixels() const { return mPixels; }

    KQSurface(const KQSurface&) = delete;
    KQSurface& operator=(const KQSurface&) = delete;

private:
    KQSurface(std::uint32_t width, std::uint32_t height, std::uint8_t* pixels);
    ~KQSurface();

    std::uint32_t mRefCount = 1;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::uint8_t* mPixels;
};
