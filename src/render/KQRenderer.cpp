/*
 * Holds what the renderer shares whatever the device: the surface manager, the resource
 * registries, the shadow and post-processing managers, and a cache that pairs surfaces with device
 * textures. Construction installs the renderer and its light and model sources; Initialize then
 * makes the managers, and Shutdown releases what needs the device while it is still up. Debug
 * shapes are passed on to KQDebugDraw after the shader programs are cleared. The fatal error
 * screen stands apart: it makes its own picture, and a device if there is none.
 */
#include "render/KQRenderer.h"

#include <cstddef>
#include <cstdio>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "frame/startup/KQFatalErrorScreen.h"
#include "platform/kernel/KernelDebug.h"
#include "platform/kernel/KernelSignals.h"
#include "platform/kernel/KernelTime.h"
#include "render/KQDeviceCheck.h"
#include "render/KQSolidSurface.h"
#include "render/post/KQPostProcessingManager.h"
#include "render/shader/KQShaderDevice.h"
#include "render/shadow/KQProjectedShadowManager.h"
#include "render/texture/KQDeviceTexture.h"
#include "render/texture/KQTextureSurface.h"

// Raised by one for each failure that KQReportDeviceFailure reports.
std::uint32_t gDeviceFailures = 0;

namespace {

// The debug shapes are screen-space vertices for the fixed path: a vertex or pixel program
// the scene left set would take them for its own vertices and nothing would show.
void UseFixedPath() {
    KQSetVertexShaderProgram(nullptr, nullptr, 0);
    KQSetPixelShaderDefinition(nullptr);
}

// What the levels of a texture hold: every alpha byte 0xFF (opaque), every byte 0xFF (white).
struct Texels {
    // Both begin true and Add can only turn them off, so the result covers all levels added.
    // Whenever opaque is false, white is false too.
    bool opaque = true, white = true;

    void Add(const std::uint8_t* rgba, std::size_t bytes) {
        // Pixels that cannot be read support neither claim; clearing opaque also keeps the loop
        // from starting.
        if (!rgba) opaque = white = false;
        // Once opaque is false there is nothing left to learn and the scan stops. A pixel of 00 FF
        // FF FF ends white but leaves opaque; FF FF FF 80 ends both.
        for (std::size_t i = 0; opaque && i < bytes; ++i) {
            if (rgba[i] == 0xFF) continue;
            white = false;
            if (i % 4 == 3) opaque = false;
        }
    }
};

// The levels a texture file's device texture is made from (of RGBA pixels; blocks are not read).
Texels TexelsOf(const KQTextureSurface& file, std::size_t topBytes) {
    // Compressed blocks are not decoded, so neither property is claimed for them.
    if (file.GetDxtFormat() != 0) return Texels{false, false};
    Texels texels;
    texels.Add(file.GetPixelData(), topBytes);
    for (std::uint32_t i = 1; i < file.GetLevelCount(); ++i) {
        // Level 0 is the surface's own pixel data, so level i sits at mip index i - 1.
        const std::vector<std::uint8_t>& mip = file.GetRgbaMip(i - 1);
        texels.Add(mip.data(), mip.size());
    }
    return texels;
}
}  // namespace

void KQReportDeviceFailure(const char* file, std::int32_t line, const char* tag, plat::GfxResult result) {
    ++gDeviceFailures;
    char text[512];
    std::snprintf(text, sizeof text, "%s(%d) : %s (hr=%s)\n", file, static_cast<int>(line), tag,
                  plat::GfxResultText(result));
    KQWriteChannel0(text);
}

// The text lives in one static buffer and lasts until the next call; a caller that needs two
// results at once must copy the first.
const char* KQGetD3DErrorString(plat::GfxResult result) {
    static char text[32];
    std::snprintf(text, sizeof text, "%s", plat::GfxResultText(result));
    return text;
}

KQRenderer::KQRenderer() : mSurfaceManager(new KQSurfaceManager()), mResources(new KQResourceRegistries()) {
    // One renderer may exist at a time; the destructor vacates the place for the next.
    KQASSERT(!Get());
    Set(this);
    // Until the default texture file is read, a texture no file supplies is drawn plain white.
    static const std::uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    mSurfaceManager->SetDefaultSurface(KQSolidSurface::Create(1, 1, kWhite));
    // The scene draws its nodes' lights into the light set and loads models by name from
    // the model registry.
    IKQNodeLights::Set(&mResources->lightSet);
    IKQModelSource::Set(&mResources->models);
    // The block manager is made only when a maker has been registered; otherwise the pointer keeps
    // its initial value.
    if (IKQMemoryBlockManager::Maker make = IKQMemoryBlockManager::GetMaker()) mMemoryBlockManager = make();
}

// Also runs correctly after Shutdown, which nulls the managers and the frame pool it deletes, so
// the deletes here find null and do nothing.
KQRenderer::~KQRenderer() {
    // First: its destruction checks that every block was released while the rest is up.
    delete mMemoryBlockManager;
    mMemoryBlockManager = nullptr;
    delete mFramePool;
    delete mPostProcessingManager;
    delete mProjectedShadowManager;
    ReleaseSurfaceTextures();
    mDefaultSurface = nullptr;
    // The light and model sources are cleared only while they still point into mResources; one
    // that something else has installed since is left in place.
    if (IKQNodeLights::Get() == &mResources->lightSet) IKQNodeLights::Set(nullptr);
    if (IKQModelSource::Get() == &mResources->models) IKQModelSource::Set(nullptr);
    delete mResources;
    mResources = nullptr;
    // Last, so that its leak report names every surface still held by anything.
    mSurfaceManager->SetDefaultSurface(nullptr);
    delete mSurfaceManager;
    mSurfaceManager = nullptr;
    Vacate(this);
}

// The managers are made only if missing, so a second call keeps the existing ones. The arguments
// are not used here.
bool KQRenderer::Initialize(std::uint32_t, std::uint32_t, const char*) {
    KQDebugDraw::CreateMeshes();
    if (!mProjectedShadowManager) mProjectedShadowManager = CreateProjectedShadowManager();
    if (!mPostProcessingManager) mPostProcessingManager = CreatePostProcessingManager();
    return true;
}

bool KQRenderer::Shutdown() {
    // Their render targets go before the device.
    delete mPostProcessingManager;
    mPostProcessingManager = nullptr;
    delete mProjectedShadowManager;
    mProjectedShadowManager = nullptr;
    delete mFramePool;
    mFramePool = nullptr;
    KQDebugDraw::ReleaseMeshes();
    ReleaseSurfaceTextures();
    // The buffer goes back to the device that made it, remembered beside it, and not to whatever
    // mDevice holds now.
    if (mDynamicVertexBuffer && mDynamicVertexBufferDevice) {
        mDynamicVertexBufferDevice->DestroyDynamicVertexBuffer(mDynamicVertexBuffer);
    }
    mDynamicVertexBuffer = nullptr;
    mDynamicVertexBufferDevice = nullptr;
    return true;
}

// The buffer is made on first request. If the device refuses, both pointers stay null and the next
// call tries again.
plat::GfxDynamicVertexBuffer* KQRenderer::GetDynamicVertexBuffer() {
    if (!mDevice) return nullptr;
    if (!mDynamicVertexBuffer) {
        mDynamicVertexBuffer = mDevice->CreateDynamicVertexBuffer(kDynamicVertexBufferSize);
        mDynamicVertexBufferDevice = mDynamicVertexBuffer ? mDevice : nullptr;
    }
    return mDynamicVertexBuffer;
}

plat::GfxFramePool* KQRenderer::GetFramePool() {
    // Made on first request once a device exists. The nothrow form gives null when memory runs
    // out, so callers must expect null.
    if (!mFramePool && mDevice) mFramePool = new (std::nothrow) plat::GfxFramePool(mDevice);
    return mFramePool;
}

void KQRenderer::AddShadowCaster(IKQNode* node) {
    // The shadow manager exists between Initialize and Shutdown; outside that time the three
    // caster calls do nothing.
    if (node && mProjectedShadowManager) mProjectedShadowManager->AddCaster(node);
}

void KQRenderer::SetShadowCasterValue(IKQNode* node, float value) {
    if (node && mProjectedShadowManager) mProjectedShadowManager->SetCasterValue(node, value);
}

void KQRenderer::RemoveShadowCaster(IKQNode* node) {
    if (node && mProjectedShadowManager) mProjectedShadowManager->RemoveCaster(node);
}

void KQRenderer::DebugDrawBoxCorners(const KQDebugCamera& camera, const KQVector3 corners[8], std::uint32_t color,
                                     const KQTransform& transform) {
    // The programs must be cleared before the shape is drawn; the other debug shapes below follow
    // the same order. The KQDebugDraw is a temporary that lives for this one statement.
    UseFixedPath();
    KQDebugDraw(camera).DrawBoxCorners(corners, color, transform);
}
void KQRenderer::DebugDrawBox(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b, std::uint32_t color,
                              const KQTransform& transform) {
    UseFixedPath();
    KQDebugDraw(camera).DrawBox(a, b, color, transform);
}
void KQRenderer::DebugDrawSphere(const KQDebugCamera& camera, const KQVector3& centre, float radius,
                                 std::uint32_t color, const KQTransform& transform) {
    UseFixedPath();
    KQDebugDraw(camera).DrawSphere(centre, radius, color, transform);
}
void KQRenderer::DebugDrawCone(const KQDebugCamera& camera, const KQVector3& base, float endRadius, float baseRadius,
                               float length, std::uint32_t color, const KQTransform& transform) {
    UseFixedPath();
    KQDebugDraw(camera).DrawCone(base, endRadius, baseRadius, length, color, transform);
}
void KQRenderer::DebugDrawCylinder(const KQDebugCamera& camera, const KQVector3& base, float radius, float length,
                                   std::uint32_t color, const KQTransform& transform) {
    UseFixedPath();
    KQDebugDraw(camera).DrawCylinder(base, radius, length, color, transform);
}
void KQRenderer::DebugDrawLine(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b, std::uint32_t color,
                               const KQTransform& transform) {
    UseFixedPath();
    KQDebugDraw(camera).DrawLine(a, b, color, transform);
}
void KQRenderer::DebugDrawTriangle(const KQDebugCamera& camera, const KQVector3& a, const KQVector3& b,
                                   const KQVector3& c, std::uint32_t color, const KQTransform& transform) {
    UseFixedPath();
    KQDebugDraw(camera).DrawTriangle(a, b, c, color, transform);
}
void KQRenderer::DebugDrawIndexed(const KQDebugCamera& camera, std::uint32_t vertexCount, const KQVector3* vertices,
                                  std::uint32_t indexCount, const std::uint16_t* indices, std::uint32_t color,
                                  const KQTransform& transform) {
    UseFixedPath();
    KQDebugDraw(camera).DrawIndexed(vertexCount, vertices, indexCount, indices, color, transform);
}
void KQRenderer::DebugDrawTriangles(const KQDebugCamera& camera, std::uint32_t vertexCount, const KQVector3* vertices,
                                    std::uint32_t indexCount, const std::uint32_t* indices, std::uint32_t color,
                                    const KQTransform& transform) {
    UseFixedPath();
    KQDebugDraw(camera).DrawTriangles(vertexCount, vertices, indexCount, indices, color, transform);
}
void KQRenderer::DrawScreenQuad(const KQDebugCamera& camera, IKQSurface* texture, float x, float y, float width,
                                float height, std::uint32_t color) {
    // The draw call below is static and takes no camera. The local is there for what its
    // construction with the camera does, and it must stay alive across the call.
    KQDebugDraw draw(camera);
    KQDebugDraw::DrawScreenQuad(texture, x, y, width, height, color, false);
}
void KQRenderer::DrawScreenQuadAlpha(const KQDebugCamera& camera, IKQSurface* texture, float x, float y, float width,
                                     float height, std::uint32_t color) {
    KQDebugDraw draw(camera);
    // The last argument is the one difference from DrawScreenQuad.
    KQDebugDraw::DrawScreenQuad(texture, x, y, width, height, color, true);
}

void KQRenderer::BeginFrame(bool, bool, std::uint32_t) { ++mFrameCount; }

// No option is applied here: the call succeeds and reports that nothing changed. The caller may
// pass null for the flag.
bool KQRenderer::SetDisplayOptions(bool* changed, const std::uint32_t*) {
    if (changed) *changed = false;
    return true;
}

// This version draws no text; reaching it raises an assertion.
void KQRenderer::DrawText(std::int32_t, std::int32_t, std::uint32_t, const char*, float) { KQASSERT(false); }

void KQRenderer::SetViewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    if (!mDevice) return;
    // The depth range is always the full 0 to 1.
    KQ_FAIL_ASSERT(mDevice->SetViewport(plat::GfxViewport{x, y, width, height, 0.0f, 1.0f}));
}

// Looks in three places in turn: a texture the surface wraps itself, the cache, and finally a new
// texture that joins the cache. Wrapped textures are returned without being recorded.
plat::GfxTexture* KQRenderer::GetSurfaceTexture(IKQSurface* surface) {
    if (!surface || !mDevice) return nullptr;
    if (plat::GfxTexture* wrapped = surface->GetDeviceTexture()) return wrapped;
    for (const SurfaceTexture& entry : mSurfaceTextures) {
        if (entry.key == surface) return entry.texture;
    }
    // A texture file's surface forgets its texture itself when it goes, so it is not held;
    // other surfaces are kept alive with their texture.
    auto* file = dynamic_cast<KQTextureSurface*>(surface);
    // The width is widened before multiplying, so the product is not cut to 32 bits. A 640 by 480
    // surface gives 1,228,800 bytes.
    const std::size_t topBytes = static_cast<std::size_t>(surface->GetWidth()) * surface->GetHeight() * 4;
    // Null both for surfaces that are no texture file and for files whose texture could not be
    // made; either way the code below falls back to the plain pixel data.
    plat::GfxTexture* texture = file ? KQCreateDeviceTexture(*mDevice, *file) : nullptr;
    // A texture made from the file is judged on all its levels, while the fallback is judged on
    // the top level, the one it is made from.
    Texels texels = texture ? TexelsOf(*file, topBytes) : Texels{};
    if (!texture) {
        texture = mDevice->CreateTexture(surface->GetWidth(), surface->GetHeight(), surface->GetPixelData());
        texels.Add(surface->GetPixelData(), topBytes);
    }
    if (!texture) return nullptr;
    // The first field holds a reference and the second is the bare address used as key. For a file
    // the reference is empty, so its entry must be forgotten before the surface dies; a new
    // surface at the same address would otherwise be given the old texture.
    mSurfaceTextures.push_back(SurfaceTexture{file ? KQComPtr<IKQSurface>() : KQComPtr<IKQSurface>(surface), surface,
                                              texture, texels.opaque, texels.white});
    return texture;
}

// Answers from the cache alone: a surface not yet passed to GetSurfaceTexture, or one that wraps
// its own texture, gives false.
bool KQRenderer::IsSurfaceTextureOpaque(const IKQSurface* surface, bool white) const {
    for (const SurfaceTexture& entry : mSurfaceTextures) {
        if (entry.key == surface) return white ? entry.white : entry.opaque;
    }
    return false;
}

// The renderer takes over the texture and will destroy it when the surface is forgotten or the
// cache is released. The entry holds a reference, so the surface stays alive until then.
void KQRenderer::AdoptSurfaceTexture(IKQSurface* surface, plat::GfxTexture* texture) {
    if (!surface || !texture) return;
    // Any earlier entry goes first, which keeps one entry per surface; the lookups stop at the
    // first match.
    ForgetSurfaceTexture(surface);
    mSurfaceTextures.push_back(SurfaceTexture{KQComPtr<IKQSurface>(surface), surface, texture});
}

void KQRenderer::ReleaseSurfaceTextures() {
    for (SurfaceTexture& entry : mSurfaceTextures) {
        if (mDevice) mDevice->DestroyTexture(entry.texture);
    }
    mSurfaceTextures.clear();
}

void KQRenderer::ForgetSurfaceTexture(IKQSurface* surface) {
    for (auto it = mSurfaceTextures.begin(); it != mSurfaceTextures.end(); ++it) {
        if (it->key != surface) continue;
        if (mDevice) mDevice->DestroyTexture(it->texture);
        mSurfaceTextures.erase(it);
        // Erasing invalidates the iterator, so the loop must end here; with one entry per surface
        // there is nothing more to find.
        return;
    }
}

KQComPtr<IKQSurface> KQRenderer::GetSurface(const char* name, std::uint32_t memoryBlock) {
    return mSurfaceManager->GetSurface(name, memoryBlock);
}

KQScreenRect KQRenderer::FatalScreenRect(std::uint32_t bufferWidth, std::uint32_t bufferHeight,
                                         std::uint32_t pictureWidth, std::uint32_t pictureHeight) {
    // A picture larger than the buffer is cut to it rather than drawn past its edges.
    const std::int64_t width = pictureWidth < bufferWidth ? pictureWidth : bufferWidth;
    const std::int64_t height = pictureHeight < bufferHeight ? pictureHeight : bufferHeight;
    KQScreenRect rect;
    // Centres the picture: 256 by 128 in a 640 by 480 buffer gives left 192, right 448, top 176
    // and bottom 304. When the margin is odd both edges round down together, so the size is kept:
    // a 641-wide buffer also gives 192 and 448.
    rect.left = static_cast<std::int32_t>((bufferWidth - width) / 2);
    rect.right = static_cast<std::int32_t>((bufferWidth + width) / 2);
    rect.top = static_cast<std::int32_t>((bufferHeight - height) / 2);
    rect.bottom = static_cast<std::int32_t>((bufferHeight + height) / 2);
    return rect;
}

void KQRenderer::MakeFatalScreenPicture(bool outOfMemory, std::uint32_t& width, std::uint32_t& height,
                                        std::vector<std::uint8_t>& rgba) {
    // A dark panel with a border and an exclamation mark, red for memory, amber for the disc.
    width = 256;
    height = 128;
    rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // The accent is (200, 40, 40) for memory and (230, 160, 40) for the disc.
    const std::uint8_t accent[3] = {static_cast<std::uint8_t>(outOfMemory ? 200 : 230),
                                    static_cast<std::uint8_t>(outOfMemory ? 40 : 160), 40};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // Rows follow each other without padding, four bytes a pixel: x 1, y 1 starts at byte
            // (256 + 1) * 4 = 1028.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool border = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
            // The mark covers x 120 to 135, which is centred in 256; the bar ends at row 79 and
            // the dot starts at row 90.
            const bool bar = x >= 120 && x < 136 && y >= 24 && y < 80;
            const bool dot = x >= 120 && x < 136 && y >= 90 && y < 104;
            const bool lit = border || bar || dot;
            p[0] = lit ? accent[0] : 32;
            p[1] = lit ? accent[1] : 32;
            p[2] = lit ? accent[2] : 40;
            p[3] = 255;
        }
    }
}

void KQRenderer::ShowFatalErrorScreen(bool outOfMemory) {
    // The error may come before the renderer has a device, so one is made for the screen; if that
    // fails, nothing is shown.
    if (!mDevice && !CreateFatalScreenDevice()) return;
    // Negating a literal gives false, so under a debugger this always asserts, before the screen
    // takes over.
    if (plat::IsDebuggerPresent()) KQASSERT(!"VokErrorHandler has found an error! Error dialog inc!");

    std::uint32_t pictureWidth = 0;
    std::uint32_t pictureHeight = 0;
    std::vector<std::uint8_t> pixels;
    MakeFatalScreenPicture(outOfMemory, pictureWidth, pictureHeight, pixels);
    plat::GfxTexture* picture = mDevice->CreateTexture(pictureWidth, pictureHeight, pixels.data());

    plat::GfxSurfaceDesc buffer;
    mDevice->GetBackBufferDesc(&buffer);
    // The frame may have left a smaller viewport; the rectangle below is measured in pixels of the
    // whole buffer.
    mDevice->SetViewport(plat::GfxViewport{0, 0, buffer.width, buffer.height, 0.0f, 1.0f});
    mDevice->SetTexture(0, picture);
    // The vertices are already in screen space, so no transform left by the scene affects them.
    mDevice->SetVertexShader(plat::kFvfXyzRhw | plat::kFvfTex1);
    mDevice->SetRenderState(plat::kRS_CullMode, plat::kCullNone);
    mDevice->SetRenderState(plat::kRS_ZWriteEnable, 0);
    // Depth, blending and alpha testing are all turned off, since any of them, as the failed frame
    // left it, could hide the picture.
    mDevice->SetRenderState(plat::kRS_ZEnable, 0);
    mDevice->SetRenderState(plat::kRS_AlphaBlendEnable, 0);
    mDevice->SetRenderState(plat::kRS_AlphaTestEnable, 0);
    // Stage 0 passes the texture through unmodified, with no vertex colour or lighting, and stage
    // 1 is disabled to end the chain there.
    mDevice->SetTextureStageState(0, plat::kTSS_ColorOp, plat::kTopSelectArg1);
    mDevice->SetTextureStageState(0, plat::kTSS_ColorArg1, plat::kTaTexture);
    mDevice->SetTextureStageState(0, plat::kTSS_AlphaOp, plat::kTopSelectArg1);
    mDevice->SetTextureStageState(0, plat::kTSS_AlphaArg1, plat::kTaTexture);
    mDevice->SetTextureStageState(0, plat::kTSS_MinFilter, plat::kTexFilterLinear);
    mDevice->SetTextureStageState(0, plat::kTSS_MagFilter, plat::kTexFilterLinear);
    mDevice->SetTextureStageState(0, plat::kTSS_MipFilter, plat::kTexFilterNone);
    mDevice->SetTextureStageState(1, plat::kTSS_ColorOp, plat::kTopDisable);
    mDevice->SetTextureStageState(1, plat::kTSS_AlphaOp, plat::kTopDisable);

    const KQScreenRect rect = FatalScreenRect(buffer.width, buffer.height, pictureWidth, pictureHeight);
    // Direct3D of this kind puts pixel centres at whole coordinates, so moving the edges back by
    // half a pixel lines texels up with pixels; left 192 becomes 191.5.
    const float l = static_cast<float>(rect.left) - 0.5f;
    const float r = static_cast<float>(rect.right) - 0.5f;
    const float t = static_cast<float>(rect.top) - 0.5f;
    const float b = static_cast<float>(rect.bottom) - 0.5f;
    // Each row is x, y, z, reciprocal w, u and v, as the vertex format above declares: six floats,
    // 24 bytes, which is also the stride passed to the draw.
    const float quad[4][6] = {{l, t, 0.0f, 1.0f, 0.0f, 0.0f},
                              {r, t, 0.0f, 1.0f, 1.0f, 0.0f},
                              {r, b, 0.0f, 1.0f, 1.0f, 1.0f},
                              {l, b, 0.0f, 1.0f, 0.0f, 1.0f}};
    const bool window = plat::GetGfxBackend() == plat::GfxBackend::Window;
    // With a window the screen is drawn again about every 50 ms until the user quits, so this call
    // blocks. Other backends draw it once and return.
    do {
        mDevice->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0);
        mDevice->BeginScene();
        mDevice->DrawPrimitiveUP(plat::kPrimQuadList, 1, quad, sizeof quad[0]);
        mDevice->EndScene();
        mDevice->Present();
        if (window) plat::SleepMs(50);
    } while (window && !plat::IsQuitRequested());
    // The picture is unbound before it is destroyed, so the device is not left with a dead texture
    // on stage 0.
    mDevice->SetTexture(0, nullptr);
    mDevice->DestroyTexture(picture);
}
