// The shader system's start-up and what it keeps for the lighting passes: the vertex
// layouts, the generated textures ("FlatBumpTex", "NormCubeTex", "SpecPowerTex") and the
// spot attenuation map with their texture stages, the one block of off-screen scratch
// memory lent to one user at a time, the shader manager and the neutral device state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"
#include "render/KQTextureStage.h"

// A texture the shader system computes: its texels as computed (32-bit ARGB, or 8-bit
// luminance) and, for binding, RGBA pixels (a cube's first face; luminance replicated).
class KQGeneratedSurface final : public IKQSurface {
public:
    static KQComPtr<KQGeneratedSurface> Create(const char* name, std::uint32_t width, std::uint32_t height);

    void AddRef() override { ++mRefCount; }
    void Release() override;
    std::uint32_t GetWidth() const override { return mWidth; }
    std::uint32_t GetHeight() const override { return mHeight; }
    const std::uint8_t* GetPixelData() const override { return mPixels.data(); }
    const char* GetName() const { return mName; }

    // ARGB texels, faces one after another for a cube; luminance texels for a table.
    std::vector<std::uint32_t>& Texels() { return mTexels; }
    const std::vector<std::uint32_t>& Texels() const { return mTexels; }
    std::vector<std::uint8_t>& Luminance() { return mLuminance; }
    const std::vector<std::uint8_t>& Luminance() const { return mLuminance; }
    std::vector<std::uint8_t>& Pixels() { return mPixels; }

private:
    KQGeneratedSurface(const char* name, std::uint32_t width, std::uint32_t height);
    ~KQGeneratedSurface() = default;

    std::int32_t mRefCount = 0;
    const char* mName;
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    std::vector<std::uint32_t> mTexels;
    std::vector<std::uint8_t> mLuminance;
    std::vector<std::uint8_t> mPixels;
};

// Texel values of the generated textures.
std::uint32_t KQNormCubeTexel(std::uint32_t face, std::uint32_t u, std::uint32_t v);
std::uint8_t KQSpecPowerTexel(std::uint32_t u, std::uint32_t v);

// Render state 102 (lighting) off.
void SetShaderDeviceDefaults();
// Start-up, once the device exists (the renderer's initialisation calls it after
// SetShaderDeviceDefaults). A second call does nothing but the default state.
void InitializeShaders();
// Releases what start-up made (before the device goes); start-up may run again after it.
void ShutdownShaders();
bool AreShadersInitialized();
void SetDefaultShaderState();

// The scratch block: (address, size) and in use, or (null, 0) when another user holds it.
struct KQScratchMemory {
    std::uint8_t* address = nullptr;
    std::size_t size = 0;
};
KQScratchMemory AcquireScratchMemory();
void ReleaseScratchMemory();
// Holds the scratch block for a pass; size 0 means it was taken and the pass is skipped.
class KQOffscreenMemoryLock {
public:
    KQOffscreenMemoryLock() : mMemory(AcquireScratchMemory()) {}
    ~KQOffscreenMemoryLock() {
        if (mMemory.address) ReleaseScratchMemory();
    }
    KQOffscreenMemoryLock(const KQOffscreenMemoryLock&) = delete;
    KQOffscreenMemoryLock& operator=(const KQOffscreenMemoryLock&) = delete;
    std::uint8_t* GetAddress() const { return mMemory.address; }
    std::size_t GetSize() const { return mMemory.size; }

private:
    KQScratchMemory mMemory;
};
// The scratch size for a screen: width x height x 4, and a third more.
std::size_t KQScratchSize(std::uint32_t width, std::uint32_t height);

// The off-screen colour target drawn into on the scratch block's behalf (the alpha-object
// composite), made on first use at that size and kept until ShutdownShaders; null without
// a device.
plat::GfxTexture* GetScratchRenderTarget(std::uint32_t width, std::uint32_t height);

// What start-up made.
KQGeneratedSurface* GetFlatBumpSurface();
KQGeneratedSurface* GetNormCubeSurface();
KQGeneratedSurface* GetSpecPowerSurface();
const KQComPtr<IKQSurface>& GetShaderDefaultSurface();
const KQTextureStage& GetFlatBumpStage();
const KQTextureStage& GetBumpTestStage();
const KQTextureStage& GetNormCubeStage();
const KQTextureStage& GetSpecPowerStage();
const KQTextureStage& GetSpotAttenuationStage();
