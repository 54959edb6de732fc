// KQTargetSurface: a surface over a texture the device holds (a pooled depth target, a
// render target), so a texture stage can bind it like any other surface. It never owns
// the texture: whoever made it keeps it alive for as long as it is bound, and Retarget
// points the surface at the texture of a later frame. Counted references; hold it through
// KQComPtr.
#pragma once

#include <cstdint>
#include <new>

#include "platform/gfx/GfxDevice.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"

class KQTargetSurface final : public IKQSurface {
public:
    // A surface over the texture (null: none yet); null when out of memory.
    static KQComPtr<KQTargetSurface> Create(plat::GfxTexture* texture = nullptr) {
        return KQComPtr<KQTargetSurface>(new (std::nothrow) KQTargetSurface(texture));
    }

    void AddRef() override { ++mRefCount; }
    void Release() override {
        if (--mRefCount <= 0) delete this;
    }
    std::uint32_t GetWidth() const override { return mTexture ? mTexture->GetWidth() : 0; }
    std::uint32_t GetHeight() const override { return mTexture ? mTexture->GetHeight() : 0; }
    // The texels live on the device only.
    const std::uint8_t* GetPixelData() const override { return nullptr; }
    plat::GfxTexture* GetDeviceTexture() const override { return mTexture; }

    void Retarget(plat::GfxTexture* texture) { mTexture = texture; }

private:
    explicit KQTargetSurface(plat::GfxTexture* texture) : mTexture(texture) {}
    ~KQTargetSurface() = default;

    std::int32_t mRefCount = 0;
    plat::GfxTexture* mTexture;
};
