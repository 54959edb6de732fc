// KQSolidSurface: a surface of one colour, made by the renderer itself: the plain white
// default surface while textures are not yet read from files.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "render/IKQSurface.h"
#include "render/KQComPtr.h"

class KQSolidSurface final : public IKQSurface {
public:
    // A width x height surface of one colour (bytes red, green, blue, alpha); null for a
    // side of 0 or above 4096, or when memory runs out.
    static KQComPtr<IKQSurface> Create(std::uint32_t width, std::uint32_t height, const std::uint8_t rgba[4]) {
        if (width == 0 || height == 0 || width > 4096 || height > 4096) return nullptr;
        auto* surface = new (std::nothrow) KQSolidSurface();
        if (!surface) return nullptr;
        try {
            surface->mPixels.resize(static_cast<std::size_t>(width) * height * 4);
        } catch (const std::bad_alloc&) {
            delete surface;
            return nullptr;
        }
        for (std::size_t i = 0; i < surface->mPixels.size(); ++i) surface->mPixels[i] = rgba[i % 4];
        surface->mWidth = width;
        surface->mHeight = height;
        return KQComPtr<IKQSurface>::Attach(surface);
    }

    void AddRef() override { ++mRefCount; }
    void Release() override {
        if (--mRefCount == 0) delete this;
    }
    std::uint32_t GetWidth() const override { return mWidth; }
    std::uint32_t GetHeight() const override { return mHeight; }
    const std::uint8_t* GetPixelData() const override { return mPixels.data(); }

private:
    KQSolidSurface() = default;
    ~KQSolidSurface() = default;

    std::uint32_t mRefCount = 1;
    std::uint32_t mWidth = 0;
    std::uint32_t mHeight = 0;
    std::vector<std::uint8_t> mPixels;
};
