// IKQSurface: a texture surface as the renderer sees it: a reference-counted RGBA picture
// (8 bits a channel, rows top to bottom). The renderer binds it through a device texture it
// makes from the pixels, or the device texture it wraps; hold it through KQComPtr.
#pragma once

#include <cstdint>

namespace plat {
class GfxTexture;
}

class IKQSurface {
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual std::uint32_t GetWidth() const = 0;
    virtual std::uint32_t GetHeight() const = 0;
    // GetWidth() * GetHeight() * 4 bytes.
    virtual const std::uint8_t* GetPixelData() const = 0;
    // The texture name the surface registry knows it by; "" for a surface made in memory.
    virtual const char* GetTextureName() const { return ""; }
    // A surface over a texture the device already holds (a render or depth target) answers
    // it here and is bound as it is; null for a surface of pixels.
    virtual plat::GfxTexture* GetDeviceTexture() const { return nullptr; }

protected:
    ~IKQSurface() = default;
};
