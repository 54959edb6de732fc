/*
 * Keeps a pixel buffer in memory and a texture made on demand for one device, and blends them over
 * the frame as a single quad. Acquire has to succeed first; a frame then goes through Clear,
 * drawing into GetSurface and Present. Present draws nothing once the renderer's device differs
 * from the one given to Acquire.
 */
#include "presentation/uimgr/UIXBackBuffer.h"

#include <cstring>
#include <new>

#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQSavedRenderState.h"

plat::GfxResult UIXBackBuffer::Acquire(plat::GfxDevice* device, std::uint32_t width, std::uint32_t height) {
    Release();
    // The old buffer is already released here, so a refused size leaves the object invalid. The
    // limit bounds the allocation at 4096 * 4096 * 4 bytes, 64 MiB.
    if (!device || width == 0 || height == 0 || width > 4096 || height > 4096) return plat::kGfxErrInvalidCall;
    // The trailing () zeroes the pixels, so the layer starts out transparent; nothrow turns a
    // failed allocation into the null tested next.
    mPixels.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width) * height * 4]());
    if (!mPixels) return plat::kGfxErrOutOfVideoMemory;
    mDevice = device;
    // Rows are packed at four bytes a pixel: a width of 640 gives a pitch of 2560.
    mSurface = plat::RgbaSurface{mPixels.get(), width, height, width * 4};
    return plat::kGfxOk;
}

void UIXBackBuffer::Release() {
    // The texture goes with its device: only a device still the renderer's is asked.
    if (mTexture && mDevice && mDevice == KQGetRenderDevice()) mDevice->DestroyTexture(mTexture);
    mTexture = nullptr;
    mDevice = nullptr;
    mPixels.reset();
    mSurface = plat::RgbaSurface();
}

void UIXBackBuffer::Clear() {
    if (mPixels) std::memset(mPixels.get(), 0, static_cast<std::size_t>(mSurface.pitch) * mSurface.height);
}

void UIXBackBuffer::Present() {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!mPixels || !device || device != mDevice) return;
    // The texture is made at the first draw.
    if (!mTexture) mTexture = device->CreateTexture(mSurface.width, mSurface.height, nullptr);
    if (!mTexture) {
        KQ_FAIL_ASSERT(plat::kGfxErrOutOfVideoMemory);
        return;
    }
    KQ_FAIL_ASSERT(device->UpdateTexture(mTexture, mPixels.get()));
    KQSavedTextureStageState stages[6];
    // Colour and alpha both come from the texture alone, as the quad's vertices carry no colour.
    stages[0].Set(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
    stages[1].Set(0, plat::kTSS_ColorArg1, plat::kTaTexture);
    stages[2].Set(0, plat::kTSS_AlphaOp, plat::kTopSelectArg1);
    stages[3].Set(0, plat::kTSS_AlphaArg1, plat::kTaTexture);
    stages[4].Set(0, plat::kTSS_AddressU, plat::kTexAddressClamp);
    stages[5].Set(0, plat::kTSS_AddressV, plat::kTexAddressClamp);
    KQSavedRenderState states[5];
    // With this blend a pixel of alpha 0 leaves the frame as it was and one of full alpha replaces
    // it.
    states[0].Set(plat::kRS_AlphaBlendEnable, 1);
    states[1].Set(plat::kRS_SrcBlend, plat::kBlendSrcAlpha);
    states[2].Set(plat::kRS_DestBlend, plat::kBlendInvSrcAlpha);
    states[3].Set(plat::kRS_ZEnable, 0);
    states[4].Set(plat::kRS_FillMode, plat::kFillSolid);
    KQ_FAIL_ASSERT(device->SetTexture(0, mTexture));
    // Positions are already in screen pixels and skip the transforms. QuadVertex has to match this
    // format: x, y, z, rhw, then one u, v pair.
    KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyzRhw | plat::kFvfTex1));
    struct QuadVertex {
        float x, y, z, rhw, u, v;
    };
    const float w = static_cast<float>(mSurface.width);
    const float h = static_cast<float>(mSurface.height);
    const QuadVertex quad[4] = {{0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
                                {w, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
                                {w, h, 0.0f, 1.0f, 1.0f, 1.0f},
                                {0.0f, h, 0.0f, 1.0f, 0.0f, 1.0f}};
    KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof(QuadVertex)));
    KQ_FAIL_ASSERT(device->SetTexture(0, nullptr));
    // Put back in the reverse of the order they were set, so later drawing does not inherit the
    // layer's states.
    for (int i = 4; i >= 0; --i) states[i].Restore();
    for (int i = 5; i >= 0; --i) stages[i].Restore();
}
