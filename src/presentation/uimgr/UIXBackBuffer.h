// UIXBackBuffer: the layer of the back buffer the Live pages are drawn onto: pixels in memory
// the size of the screen that the font renderer draws into, then copied into a texture and
// laid over the frame with their alpha.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/RgbaSurface.h"

class UIXBackBuffer {
public:
    UIXBackBuffer() = default;
    ~UIXBackBuffer() { Release(); }
    UIXBackBuffer(const UIXBackBuffer&) = delete;
    UIXBackBuffer& operator=(const UIXBackBuffer&) = delete;

    // Makes the pixels for the device's screen (the texture comes with the first Present); a
    // failure code without them.
    plat::GfxResult Acquire(plat::GfxDevice* device, std::uint32_t width, std::uint32_t height);
    void Release();
    bool IsValid() const { return mPixels != nullptr; }
    const plat::RgbaSurface& GetSurface() const { return mSurface; }

    // Clears the pixels to transparent.
    void Clear();
    // Copies the pixels into the texture and draws it over the whole screen.
    void Present();

private:
    plat::GfxDevice* mDevice = nullptr;
    plat::GfxTexture* mTexture = nullptr;
    std::unique_ptr<std::uint8_t[]> mPixels;
    plat::RgbaSurface mSurface;
};
