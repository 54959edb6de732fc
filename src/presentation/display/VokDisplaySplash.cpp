// The start-up splash: the picture the program shows once, on a device of its own, before
// the managers and the renderer exist; and the start-up screenshot the harness asks for.
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/PngFile.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "presentation/display/VokDisplayMgr.h"
#include "render/texture/KQTextureSurface.h"

namespace {

// SplashLine prints this path after its text, so each message is worded to run on into it.
constexpr const char* kSplashPath = "d:\\shell\\art\\splash.kqb";
// These two sizes are the back buffer, the largest area the picture may cover and the size of the
// start-up screenshot, so the three stay in step.
constexpr std::uint32_t kSplashWidth = 640;
constexpr std::uint32_t kSplashHeight = 480;

// The splash comes before the log channels exist: its lines go where the host's
// start-up lines go.
void SplashLine(const char* text) { std::fprintf(stderr, "tavrin: %s %s\n", text, kSplashPath); }

// One screen-space vertex: position with reciprocal w, colour, texture coordinates.
struct SplashVertex {
    // The field order has to match the vertex format DrawSplash sets: four floats of position, a
    // packed colour, then one texture coordinate pair. That makes 28 bytes, which is the stride it
    // passes.
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

// The splash picture read from the data drive; null (with a line) when it is missing or
// does not load.
KQComPtr<KQTextureSurface> LoadSplashImage() {
    char hostPath[2048];
    std::ifstream file;
    if (!plat::MapPath(kSplashPath, plat::PathUse::Read, hostPath, sizeof hostPath) ||
        !plat::OpenRegularFileStream(hostPath, file, std::ios::in | std::ios::binary)) {
        SplashLine("no start-up picture: missing");
        return nullptr;
    }
    KQComPtr<KQTextureSurface> image = KQTextureSurface::CreateFromStream(file, "splash.kqb", 0);
    // A surface without pixels counts as a failed load, because DrawSplash builds its texture
    // straight from them.
    if (image == nullptr || !image->GetPixelData()) {
        SplashLine("no start-up picture: it does not load:");
        return nullptr;
    }
    return image;
}

}  // namespace

// Centres the picture on the 640 by 480 screen at its own size. A 512 by 256 picture gets left
// 63.46875, top 111.46875, right 575.46875 and bottom 367.46875. Each axis is capped separately
// and the quad shows the whole texture, so a 1024 by 512 picture is squeezed to 640 by 480.
void VokDisplayMgr::SplashRect(std::uint32_t width, std::uint32_t height, float& left, float& top, float& right,
                               float& bottom) {
    const float w = static_cast<float>(width < kSplashWidth ? width : kSplashWidth);
    const float h = static_cast<float>(height < kSplashHeight ? height : kSplashHeight);
    left = (static_cast<float>(kSplashWidth) - w) * 0.5f - 0.53125f;
    top = (static_cast<float>(kSplashHeight) - h) * 0.5f - 0.53125f;
    // Taken from the shifted left edge, so the offset of just over half a pixel moves the picture
    // without changing its size.
    right = left + w;
    bottom = top + h;
}

void VokDisplayMgr::DrawSplash(plat::GfxDevice& device, const IKQSurface* image) {
    // The clear comes before the image test, so a missing picture still leaves a black frame to
    // present or read back.
    device.Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
    if (!image || !image->GetPixelData()) return;
    plat::GfxTexture* texture = device.CreateTexture(image->GetWidth(), image->GetHeight(), image->GetPixelData());
    if (!texture) return;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    SplashRect(image->GetWidth(), image->GetHeight(), left, top, right, bottom);
    const SplashVertex quad[4] = {
        {left, top, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
        {right, top, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
        {left, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f},
        {right, bottom, 0.0f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
    };
    // The fill mode is saved and put back, so the quad is filled whatever mode the device was in.
    const std::uint32_t fillMode = device.GetRenderState(plat::kRS_FillMode);
    device.SetRenderState(plat::kRS_FillMode, plat::kFillSolid);
    device.BeginScene();
    device.SetTexture(0, texture);
    device.SetVertexShader(plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfTex1);
    constexpr std::uint32_t kTriangleStrip = 6;
    // Two triangles from four corners: the strip order left top, right top, left bottom, right
    // bottom makes them share one diagonal.
    device.DrawPrimitiveUP(kTriangleStrip, 2, quad, sizeof(SplashVertex));
    // Unbound first, so the device doesn't still have the texture set when it is destroyed.
    device.SetTexture(0, nullptr);
    device.EndScene();
    device.SetRenderState(plat::kRS_FillMode, fillMode);
    device.DestroyTexture(texture);
}

void VokDisplayMgr::ShowSplash() {
    PendingScreenshot* shot = nullptr;
    for (std::uint32_t i = 0; i < sScreenshotCount; ++i) {
        // Only a request for frame 0 belongs to the splash. There is no break, so the last such
        // entry is the one taken.
        if (sScreenshots[i].frame == 0) shot = &sScreenshots[i];
    }
    plat::GfxSystem* system = plat::GfxCreateSystem();
    plat::GfxDevice* device = nullptr;
    if (system) {
        plat::GfxPresentParams params;
        params.backBufferWidth = kSplashWidth;
        params.backBufferHeight = kSplashHeight;
        params.backBufferFormat = plat::kFmtLinA8R8G8B8;
        params.backBufferCount = 1;
        params.multiSampleType = plat::kMultisampleNone;
        params.swapEffect = plat::kSwapEffectDiscard;
        if (plat::GfxFailed(system->CreateDevice(0, plat::kDeviceTypeHardware, 0, plat::kCreateHardwareVertexProcessing,
                                                 params, &device))) {
            // Drops whatever a failed call left in the pointer, as the tests below take non-null
            // to mean a usable device.
            device = nullptr;
        }
    }
    if (!device) SplashLine("no start-up picture: no graphics device for");
    std::vector<std::uint8_t> pixels;
    if (device) {
        KQComPtr<KQTextureSurface> image = LoadSplashImage();
        DrawSplash(*device, image.Get());
        // The harness's start-up picture is read before the frame goes to the screen.
        pixels.assign(static_cast<std::size_t>(kSplashWidth) * kSplashHeight * 4, 0);
        // An empty buffer means there is no picture to write: nobody asked, or the read failed.
        if (!shot || plat::GfxFailed(device->ReadBackBuffer(pixels.data(), pixels.size()))) pixels.clear();
        // Alpha is the fourth byte of each pixel; setting it makes the screenshot opaque.
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
        device->Present();
        delete device;
    }
    // The device was deleted above, before the system that created it goes.
    if (system) plat::GfxReleaseSystem(system);
    if (shot) {
        // A request is answered even without a device or pixels, then with a zero size and null.
        plat::WritePng(shot->file, shot->path, pixels.empty() ? 0 : kSplashWidth, pixels.empty() ? 0 : kSplashHeight,
                       pixels.empty() ? nullptr : pixels.data());
        *shot = sScreenshots[--sScreenshotCount];
    }
}
