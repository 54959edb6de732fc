/*
 * Runs two effects over the camera's viewport: a colour remap with optional bloom, and a zoom
 * blur. Both settle the rectangle, check the memory budget, fetch cached surfaces, guard the
 * device state, copy the viewport, draw from that copy, and finally put target and viewport back.
 * Tuning values live in one global settings object that the console variables point into, and its
 * override flags replace what the caller passed. The remap texture is chosen by name through a
 * separate setter, which loads it and hands it to the manager.
 */
#include "render/post/KQPostProcessingManager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/console/KQConsole.h"
#include "core/debug/KQDebugger.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/post/KQPassStateGuard.h"
#include "render/post/KQPostBlits.h"
#include "render/shader/KQShaderSystem.h"

// Defined ahead of the console variables further down, which take the addresses of its fields;
// within one source file objects are initialised in this order.
KQPostProcessSettings gPostProcessSettings;

namespace {

constexpr std::uint32_t kEffectsBlock = 6;
constexpr std::uint32_t kBytesPerPixel = 4;
constexpr std::size_t kNameSize = 260;
// The screen "remapViewport" is a rectangle of.
constexpr std::uint32_t kScreenWidth = 640, kScreenHeight = 480;

// The setter stores names in lower case.
char gRemapTextureName[kNameSize] = "colorremap.bmp";

// Where the passes draw: a rectangle of the current render target (null: the back buffer).
struct PassTarget {
    plat::GfxTexture* texture = nullptr;
    // In target pixels, and already cut to the target once PassViewport has returned true.
    KQPostViewport rect;
};

// Size of a transient surface: the viewport's share of the screen times the full-screen size.
std::uint32_t Share(std::uint32_t part, std::uint32_t whole, std::int32_t full) {
    // A size of 0 makes Target return null, which ends the effect before any state changes.
    if (whole == 0 || full <= 0) return 0;
    // A viewport 320 wide on a 640 screen with a full size of 256 gets 128.
    const double size = static_cast<double>(part) / static_cast<double>(whole) * static_cast<double>(full);
    // The fraction is dropped, so a very thin viewport can come out as 0. Large values are capped
    // before the cast, which also keeps the cast in range.
    return size >= 4096.0 ? 4096u : static_cast<std::uint32_t>(size);
}

std::size_t Bytes(std::uint32_t width, std::uint32_t height) {
    // The cast comes first so the whole product is formed in size_t: 128 x 128 gives 65536 bytes.
    return static_cast<std::size_t>(width) * height * kBytesPerPixel;
}

// The camera's viewport, or "remapViewport" under the override, cut to the render target:
// a rectangle past the target's edges would read and write outside it.
bool PassViewport(const KQPostViewport& camera, PassTarget& target) {
    plat::GfxDevice* device = KQGetRenderDevice();
    KQRenderer* renderer = KQRenderer::Get();
    if (!device || !renderer) return false;
    // The effect draws into whatever target is current when it is called, and the same pointer is
    // what Restore sets again. The back buffer has no texture to ask, so its size comes from the
    // renderer.
    target.texture = device->GetRenderTarget();
    const std::uint32_t width = target.texture ? target.texture->GetWidth() : renderer->GetScreenWidth();
    const std::uint32_t height = target.texture ? target.texture->GetHeight() : renderer->GetScreenHeight();
    KQPostViewport rect = camera;
    // Both effects come through here, so remapOverride moves the zoom blur to remapViewport as
    // well.
    if (gPostProcessSettings.remapOverride) {
        // A rectangle of the 640 x 480 screen, each value a whole pixel held to it, then
        // carried to the target's size.
        const KQVector4& v = gPostProcessSettings.remapViewport;
        const auto whole = [](float f, std::uint32_t limit) {
            // The comparisons run before the cast because converting an out-of-range float to
            // unsigned is undefined. Negative values and NaN fail the first test and give 0; 12.7
            // gives 12.
            return f > 0.0f ? (f < static_cast<float>(limit) ? static_cast<std::uint32_t>(f) : limit) : 0u;
        };
        const std::uint32_t x = whole(v.x, kScreenWidth), y = whole(v.y, kScreenHeight);
        // x is at most 640, so the subtraction cannot wrap; x = 600 with a width of 100 leaves 40.
        const std::uint32_t w = std::min(whole(v.z, kScreenWidth), kScreenWidth - x);
        const std::uint32_t h = std::min(whole(v.w, kScreenHeight), kScreenHeight - y);
        const auto scale = [](std::uint32_t n, std::uint32_t size, std::uint32_t screen) {
            // Multiplied in 64 bits before dividing, so nothing is lost or overflows: 320 on a
            // target 1280 wide becomes 320 * 1280 / 640 = 640.
            return static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) * size / screen);
        };
        rect = KQPostViewport{scale(x, width, kScreenWidth), scale(y, height, kScreenHeight), scale(w, width, kScreenWidth),
                              scale(h, height, kScreenHeight)};
    }
    // The origin is cut first, otherwise width - rect.x could wrap. A camera at x = 700 on a
    // target 640 wide ends with x = 640 and width 0, and the function returns false.
    rect.x = std::min(rect.x, width);
    rect.y = std::min(rect.y, height);
    rect.width = std::min(rect.width, width - rect.x);
    rect.height = std::min(rect.height, height - rect.y);
    target.rect = rect;
    return rect.width > 0 && rect.height > 0;
}

void ClearStages() {
    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        // The state guard does not cover textures, so they are unbound here; otherwise the pass
        // surfaces would stay bound after the effect.
        for (std::uint32_t stage = 0; stage < plat::kGfxStageCount; ++stage) device->SetTexture(stage, nullptr);
    }
}

// Fog off and the fixed states of every pass: no depth test or writes, no alpha test, no
// blending. The caller's guard puts them back.
void ApplyFixedStates() {
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetRenderState(plat::kRS_FogEnable, 0);
    ApplyBlendState(kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
    ApplyAlphaTestState(kAlphaTest_Off, kCompare_GreaterEqual, 0);
    ApplyDepthState(kDepth_Off, kCompare_Equal, kDepthWrite_Off);
}

void Restore(const PassTarget& target, const KQPostViewport& camera) {
    // Runs while the guard is still alive: this handles textures, target and viewport, and the
    // guard's destructor handles the render and stage states afterwards. Shader programs and pixel
    // constants are left as the last draw set them.
    ClearStages();
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    KQ_FAIL_ASSERT(device->SetRenderTarget(target.texture));
    // The full camera rectangle is set again, not the cut one the pass drew in. An empty one is
    // skipped, leaving the viewport as it is.
    if (camera.width > 0 && camera.height > 0) {
        plat::GfxViewport viewport{camera.x, camera.y, camera.width, camera.height, 0.0f, 1.0f};
        // A camera viewport past the target was never set; the clamped one stands in.
        if (plat::GfxFailed(device->SetViewport(viewport))) {
            viewport = plat::GfxViewport{target.rect.x, target.rect.y, target.rect.width, target.rect.height, 0.0f, 1.0f};
            KQ_FAIL_TEST(device->SetViewport(viewport));
        }
    }
}

// Keeps the surfaces of both effects between frames. The loaded textures are held by counted
// pointers, while the render targets are raw pointers owned here and destroyed through the device.
class KQPostProcessingManagerXbox final : public KQPostProcessingManager {
public:
    KQPostProcessingManagerXbox() {
        KQRenderer* renderer = KQRenderer::Get();
        if (!renderer) return;
        // The default surface stands in until SetRemapTexture supplies another.
        mRemapTexture = renderer->GetDefaultSurface();
        mZoomTexture = renderer->GetSurface("ZoomTexture.dds", kEffectsBlock);
        mZoomMask = renderer->GetSurface("ZoomMask.dds", kEffectsBlock);
    }
    ~KQPostProcessingManagerXbox() override {
        plat::GfxDevice* device = KQGetRenderDevice();
        for (plat::GfxTexture*& target : mTargets) {
            // Without a device there is nothing to destroy the target with, and the pointer is
            // only cleared.
            if (target && device) device->DestroyTexture(target);
            target = nullptr;
        }
        mZoomMask = nullptr;
        mZoomTexture = nullptr;
        mRemapTexture = nullptr;
    }

    void SetRemapTexture(const KQComPtr<IKQSurface>& texture) override { mRemapTexture = texture; }
    void ZoomBlur(const KQPostViewport& camera, float percent) override;
    void ColorRemap(const KQPostViewport& camera, const KQColorRemapValues& values) override;

private:
    // kSlotCount sizes mTargets, so a new slot goes in front of it.
    enum Slot { kRemapTable, kBloom1, kBloom2, kZoom, kViewportCopy, kSlotCount };

    // The render target of a slot at that size, made again only when the size changes.
    plat::GfxTexture* Target(Slot slot, std::uint32_t width, std::uint32_t height) {
        plat::GfxDevice* device = KQGetRenderDevice();
        if (!device || width == 0 || height == 0) return nullptr;
        // A reference into the array, so clearing and refilling it updates the slot itself. Asking
        // for a slot at another size destroys the old surface, and a pointer kept from an earlier
        // call must not be used after that.
        plat::GfxTexture*& target = mTargets[slot];
        if (target && (target->GetWidth() != width || target->GetHeight() != height)) {
            device->DestroyTexture(target);
            target = nullptr;
        }
        // If creation gives null, the slot stays empty and the next call tries again.
        if (!target) target = device->CreateRenderTarget(width, height);
        return target;
    }

    // A copy of the viewport's pixels, read by passes that write the viewport.
    plat::GfxTexture* CopyViewport(const PassTarget& target) {
        // There is one copy slot, so a second call at the same size overwrites the first copy and
        // returns the same texture.
        plat::GfxTexture* copy = Target(kViewportCopy, target.rect.width, target.rect.height);
        plat::GfxDevice* device = KQGetRenderDevice();
        if (!copy || !device) return nullptr;
        // The copy call below names no source, so the pass's target is made current first.
        KQ_FAIL_ASSERT(device->SetRenderTarget(target.texture));
        const plat::GfxViewport rect{target.rect.x, target.rect.y, target.rect.width, target.rect.height, 0.0f, 1.0f};
        if (plat::GfxFailed(device->CopyRenderTargetRect(copy, rect))) return nullptr;
        return copy;
    }

    plat::GfxTexture* RemapDeviceTexture() {
        KQRenderer* renderer = KQRenderer::Get();
        // Looked up for each effect, so a texture set in between is picked up the next time.
        return renderer ? renderer->GetSurfaceTexture(mRemapTexture.Get()) : nullptr;
    }

    KQComPtr<IKQSurface> mRemapTexture;
    KQComPtr<IKQSurface> mZoomTexture;
    KQComPtr<IKQSurface> mZoomMask;
    plat::GfxTexture* mTargets[kSlotCount] = {};
};

void KQPostProcessingManagerXbox::ColorRemap(const KQPostViewport& camera, const KQColorRemapValues& given) {
    KQPixEvent event("ColorRemap");
    // A local copy, because the override below replaces all values at once.
    KQColorRemapValues values = given;
    const KQPostProcessSettings& s = gPostProcessSettings;
    // The initialisers are matched by position, so a field added to KQColorRemapValues needs its
    // setting at the same place in this list.
    if (s.remapOverride) {
        values = KQColorRemapValues{s.renderColorRemap, s.remapRow1,    s.remapRow2,  s.remapBlendAmt,
                                    s.remapScale,       s.remapBias,    s.remapDesat, s.renderBloom,
                                    s.bloomRow1,        s.bloomRow2,    s.bloomBlendAmt, s.bloomScale,
                                    s.bloomBias,        s.bloomDesat,   s.remapCombineBlendAmt,
                                    s.remapCombineAddAmt};
    }
    if (!values.remapOn && !values.bloomOn) return;
    PassTarget target;
    if (!PassViewport(camera, target)) return;
    KQRenderer* renderer = KQRenderer::Get();
    const std::uint32_t screenWidth = renderer->GetScreenWidth(), screenHeight = renderer->GetScreenHeight();

    // The lock is held until the function returns. Its size serves only as a budget here; the
    // surfaces themselves come from Target.
    KQOffscreenMemoryLock lock;
    if (lock.GetSize() == 0) {
        KQDebugPrint("Failed to acquire offscreen memory lock for color remap.\n");
        return;
    }
    // One value serves both sides, so the table stays square: 256 for a viewport as wide as the
    // screen, 128 for half of it, whatever its height.
    const std::uint32_t table = Share(target.rect.width, screenWidth, 256);
    const std::uint32_t bloomWidth = Share(target.rect.width, screenWidth, s.bloomWidth);
    const std::uint32_t bloomHeight = Share(target.rect.height, screenHeight, s.bloomHeight);
    // A 256 table takes 262144 bytes and two 160 x 120 bloom surfaces take 153600, so 415744 are
    // needed. The bloom surfaces count even when bloom is off; the viewport copy is not counted.
    if (lock.GetSize() < Bytes(table, table) + 2 * Bytes(bloomWidth, bloomHeight)) {
        KQDebugPrint("offscreen memory not big enough for color remap process.\n");
        return;
    }
    plat::GfxTexture* remapTable = Target(kRemapTable, table, table);
    plat::GfxTexture* bloom1 = values.bloomOn ? Target(kBloom1, bloomWidth, bloomHeight) : nullptr;
    plat::GfxTexture* bloom2 = values.bloomOn ? Target(kBloom2, bloomWidth, bloomHeight) : nullptr;
    plat::GfxTexture* remapTexture = RemapDeviceTexture();
    // Tested before the guard and the first state change, so this return has nothing to put back.
    if (!remapTable || !remapTexture || (values.bloomOn && (!bloom1 || !bloom2))) return;

    // Locals are destroyed in reverse order: first the saved fog state, then this guard, both
    // after Restore has run.
    KQPassStateGuard guard;
    KQSavedRenderState fog(plat::kRS_FogEnable, 0);
    ApplyFixedStates();
    plat::GfxTexture* viewport = CopyViewport(target);
    // States and possibly the target have changed by now, so even this early exit goes through
    // Restore.
    if (!viewport) {
        Restore(target, camera);
        return;
    }
    const KQBlitSource viewportSource{viewport, true};

    // Names the surface holding the newest bloom picture. With no blur passes that stays bloom1;
    // with bloom off it is null and never read.
    KQBlitSource source{bloom1, true};
    if (values.bloomOn) {
        const KQPostViewport bloomRect{0, 0, bloomWidth, bloomHeight};
        // Bloom takes its colours from the copy made before the remap, so its result does not
        // depend on whether the remap runs too.
        KQRemapPass(bloom1, bloomRect, viewportSource, remapTexture, remapTable,
                    KQRemapRows{values.bloomRow1, values.bloomRow2, values.bloomBlend, values.bloomScale,
                                values.bloomBias, values.bloomDesat});
        KQPostPassPrograms("psBlurBlit");
        KQBlitSource blurTarget{bloom2, true};
        float spread = s.bloomSpread;
        for (std::int32_t i = 0; i < s.bloomPasses; ++i) {
            KQSetPostTarget(blurTarget.texture, bloomRect);
            KQBlurBlit(source, spread, bloomRect);
            // The surface just written becomes the next input, so a blur never reads the surface
            // it draws into, and after the loop source is the last one written.
            std::swap(source, blurTarget);
            // The step grows with i and is zero the first time: with a bloomSpread of 1 the passes
            // use 1, 1, 2, 4 and 7 texels.
            spread += static_cast<float>(i) * s.bloomSpread;
        }
    }
    if (values.remapOn) {
        // Draws over the viewport while reading the copy. The table is rebuilt from the remap rows
        // here, which is why bloom and remap can share one surface.
        KQRemapPass(target.texture, target.rect, viewportSource, remapTexture, remapTable,
                    KQRemapRows{values.remapRow1, values.remapRow2, values.remapBlend, values.remapScale,
                                values.remapBias, values.remapDesat});
    }
    if (values.bloomOn) {
        // The combine reads the viewport as it now is (recoloured when the remap ran).
        plat::GfxTexture* current = values.remapOn ? CopyViewport(target) : viewport;
        // If the second copy fails, only the combine is left out; Restore below still runs.
        if (current) {
            KQSetPostTarget(target.texture, target.rect);
            KQPostPassPrograms("psColorRemapCombine");
            // Written after the remap passes because they use register 0 for their own values.
            KQPostPixelConstant(0, 0.0f, 0.0f, 0.0f, values.combineBlend);
            KQPostPixelConstant(1, 0.0f, 0.0f, 0.0f, values.combineAdd);
            // Stage 0 is the picture and stage 1 the blurred bloom. The bloom surface may be
            // smaller: coordinates are normalised, so it is stretched over the whole rectangle.
            const KQBlitSource sources[2] = {{current, true}, source};
            KQBlitTextures(sources, 2, nullptr, target.rect);
        }
    }
    Restore(target, camera);
}

void KQPostProcessingManagerXbox::ZoomBlur(const KQPostViewport& camera, float percent) {
    KQPixEvent event("ZoomBlur");
    static KQPerfLabel label("DrawScene_ZoomBlur");
    KQPerfScope scope(label);
    const KQPostProcessSettings& s = gPostProcessSettings;
    // The override replaces only the strength; size, pass count and spread come from the settings
    // either way.
    if (s.zoomOverride) percent = s.zoomPercent;
    if (percent == 0.0f) return;
    // No samples, no picture (and no division by a zero count).
    const std::int32_t groups = s.zoomPasses > 0 ? (s.zoomPasses + 3) / 4 : 0;
    // Each draw takes four samples, one per stage, so the count is rounded up: 5 passes make 2
    // groups.
    if (groups == 0) return;
    PassTarget target;
    if (!PassViewport(camera, target)) return;
    KQRenderer* renderer = KQRenderer::Get();

    KQOffscreenMemoryLock lock;
    if (lock.GetSize() == 0) {
        KQDebugPrint("Failed to acquire offscreen memory lock for color remap.\n");
        return;
    }
    const std::uint32_t zoomWidth = Share(target.rect.width, renderer->GetScreenWidth(), s.zoomWidth);
    const std::uint32_t zoomHeight = Share(target.rect.height, renderer->GetScreenHeight(), s.zoomHeight);
    // Only the zoom surface is held against the budget here, not the viewport copy.
    if (Bytes(zoomWidth, zoomHeight) > lock.GetSize()) {
        KQDebugPrint("offscreen memory not big enough for zoom post-process.\n");
        return;
    }
    plat::GfxTexture* zoom = Target(kZoom, zoomWidth, zoomHeight);
    if (!zoom) return;

    KQPassStateGuard guard;
    KQSavedRenderState fog(plat::kRS_FogEnable, 0);
    ApplyFixedStates();
    plat::GfxTexture* viewport = CopyViewport(target);
    if (!viewport) {
        Restore(target, camera);
        return;
    }
    const KQBlitSource viewportSource{viewport, true};
    // The same picture in all four stages, each read with its own coordinates.
    const KQBlitSource sources[4] = {viewportSource, viewportSource, viewportSource, viewportSource};
    // Neither size is 0 here, since Target returns null for an empty surface.
    const float invW = 1.0f / static_cast<float>(zoomWidth), invH = 1.0f / static_cast<float>(zoomHeight);
    const KQPostViewport zoomRect{0, 0, zoomWidth, zoomHeight};
    KQSetPostTarget(zoom, zoomRect);
    // The weights of all samples add up to 1, counting the filled-up ones: 2 groups give 8 samples
    // of 1/8.
    const float weight = 1.0f / static_cast<float>(groups * 4);
    // Starts at 1, so the unzoomed picture is not among the samples as long as spread and percent
    // are not zero.
    std::int32_t k = 1;
    for (std::int32_t group = 0; group < groups; ++group) {
        KQVector2 coords[16];
        for (std::uint32_t stage = 0; stage < 4; ++stage) {
            // Each sample zoomed in by d texels on every side.
            const float d = static_cast<float>(k) * s.zoomSpread * percent;
            // With k = 2, a spread of 1.5 and percent 0.5, d is 1.5; on a surface 320 wide the
            // left edge moves to 0.0046875 and the right edge to 0.9953125.
            coords[stage * 4 + 0] = KQVector2(d * invW, d * invH);
            coords[stage * 4 + 1] = KQVector2(1.0f - d * invW, d * invH);
            coords[stage * 4 + 2] = KQVector2(1.0f - d * invW, 1.0f - d * invH);
            coords[stage * 4 + 3] = KQVector2(d * invW, 1.0f - d * invH);
            // Stops at the pass count, so spare stages of the last group repeat the strongest
            // zoom: 5 passes use k = 1, 2, 3, 4, 5, 5, 5, 5.
            if (k < s.zoomPasses) ++k;
        }
        KQPostPassPrograms("psZoomBlit");
        KQPostPixelConstant(0, weight, weight, weight, weight);
        // The first group is drawn with blending still off and covers the surface, overwriting the
        // last frame's contents without a clear.
        KQBlitTexturesWithCoords(sources, 4, coords, zoomRect);
        // Later groups add into the surface.
        if (group == 0) ApplyBlendState(kBlend_On, kBlendFactor_One, kBlendFactor_One);
    }

    KQ_FAIL_ASSERT(KQGetRenderDevice()->SetRenderTarget(target.texture));
    renderer->SetViewport(target.rect.x, target.rect.y, target.rect.width, target.rect.height);
    // Replaces the additive blend of the groups, so the result is mixed over the picture by the
    // alpha the pixel program puts out.
    ApplyBlendState(kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha);
    KQPostPassPrograms("psZoomMask");
    KQPostPixelConstant(0, percent, percent, percent, percent);
    // Only the zoom surface was drawn into, so only it is flipped; the two loaded textures are
    // read as they are.
    const KQBlitSource mask[3] = {{zoom, true},
                                  {renderer->GetSurfaceTexture(mZoomTexture.Get()), false},
                                  {renderer->GetSurfaceTexture(mZoomMask.Get()), false}};
    KQBlitTextures(mask, 3, nullptr, target.rect);
    Restore(target, camera);
}

// The base name: no directory, no extension.
void BaseName(const char* path, char* out, std::size_t size) {
    const char* start = path;
    for (const char* p = path; *p; ++p) {
        // The start moves past each separator, so the last one wins; a colon counts for drive
        // names.
        if (*p == '/' || *p == '\\' || *p == ':') start = p + 1;
    }
    std::size_t length = std::strlen(start);
    // Searches from the file name on, so a dot in a directory is ignored, and only the last
    // extension goes: "fx.old/Warm.v2.bmp" gives "Warm.v2".
    if (const char* dot = std::strrchr(start, '.')) length = static_cast<std::size_t>(dot - start);
    // Leaves room for the terminator, so size must be at least 1.
    length = std::min(length, size - 1);
    std::memcpy(out, start, length);
    out[length] = '\0';
}

void RemapTexNameCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    // Without an argument the command only prints the current name; with one, the print below
    // shows the name after the change.
    if (argc > 1 && argv && argv[1]) KQSetRemapTextureName(argv[1]);
    if (KQConsole* console = KQConsole::GetInstancePointer())
        console->Print("Remap texture name = %s\n", gRemapTextureName);
}

KQConsoleFunction gRemapTexNameFunction("remapTexName", RemapTexNameCommand, 0, false);
// These hold addresses of the settings' fields, and the type given as text has to agree with the
// field. Row, blend, scale, bias and desaturation values take effect only while remapOverride is
// on.
KQConsoleVariable gRemapOverrideVariable("remapOverride", &gPostProcessSettings.remapOverride, "bool", 0);
KQConsoleVariable gRemapRow1Variable("remapRow1", &gPostProcessSettings.remapRow1, "int", 0);
KQConsoleVariable gRemapRow2Variable("remapRow2", &gPostProcessSettings.remapRow2, "int", 0);
KQConsoleVariable gRemapBlendAmtVariable("remapBlendAmt", &gPostProcessSettings.remapBlendAmt, "float", 0);
KQConsoleVariable gRemapScaleVariable("remapScale", &gPostProcessSettings.remapScale, "float", 0);
KQConsoleVariable gRemapBiasVariable("remapBias", &gPostProcessSettings.remapBias, "float", 0);
KQConsoleVariable gRemapDesatVariable("remapDesat", &gPostProcessSettings.remapDesat, "float", 0);
KQConsoleVariable gBloomRow1Variable("bloomRow1", &gPostProcessSettings.bloomRow1, "int", 0);
KQConsoleVariable gBloomRow2Variable("bloomRow2", &gPostProcessSettings.bloomRow2, "int", 0);
KQConsoleVariable gBloomBlendAmtVariable("bloomBlendAmt", &gPostProcessSettings.bloomBlendAmt, "float", 0);
KQConsoleVariable gBloomScaleVariable("bloomScale", &gPostProcessSettings.bloomScale, "float", 0);
KQConsoleVariable gBloomBiasVariable("bloomBias", &gPostProcessSettings.bloomBias, "float", 0);
KQConsoleVariable gBloomDesatVariable("bloomDesat", &gPostProcessSettings.bloomDesat, "float", 0);
KQConsoleVariable gRemapCombineBlendAmtVariable("remapCombineBlendAmt", &gPostProcessSettings.remapCombineBlendAmt,
                                                "float", 0);
KQConsoleVariable gRemapCombineAddAmtVariable("remapCombineAddAmt", &gPostProcessSettings.remapCombineAddAmt, "float",
                                              0);
// Bloom size, pass count and spread are read straight from the settings, with or without the
// override.
KQConsoleVariable gBloomWidthVariable("bloomWidth", &gPostProcessSettings.bloomWidth, "int", 0);
KQConsoleVariable gBloomHeightVariable("bloomHeight", &gPostProcessSettings.bloomHeight, "int", 0);
KQConsoleVariable gBloomPassesVariable("bloomPasses", &gPostProcessSettings.bloomPasses, "int", 0);
KQConsoleVariable gBloomSpreadVariable("bloomSpread", &gPostProcessSettings.bloomSpread, "float", 0);
KQConsoleVariable gRenderBloomVariable("renderBloom", &gPostProcessSettings.renderBloom, "bool", 0);
KQConsoleVariable gRenderColorRemapVariable("renderColorRemap", &gPostProcessSettings.renderColorRemap, "bool", 0);
// Read as x, y, width, height on the 640 x 480 screen, and only while remapOverride is on.
KQConsoleVariable gRemapViewportVariable("remapViewport", &gPostProcessSettings.remapViewport, "KQVector4", 0);
KQConsoleVariable gZoomOverrideVariable("zoomOverride", &gPostProcessSettings.zoomOverride, "bool", 0);
KQConsoleVariable gZoomPercentVariable("zoomPercent", &gPostProcessSettings.zoomPercent, "float", 0);
KQConsoleVariable gZoomWidthVariable("zoomWidth", &gPostProcessSettings.zoomWidth, "int", 0);
KQConsoleVariable gZoomHeightVariable("zoomHeight", &gPostProcessSettings.zoomHeight, "int", 0);
KQConsoleVariable gZoomPassesVariable("zoomPasses", &gPostProcessSettings.zoomPasses, "int", 0);
KQConsoleVariable gZoomSpreadVariable("zoomSpread", &gPostProcessSettings.zoomSpread, "float", 0);

}  // namespace

// Points at the live buffer, so the text changes with the next KQSetRemapTextureName.
const char* KQGetRemapTextureName() { return gRemapTextureName; }

void KQSetRemapTextureName(const char* name) {
    if (!name) return;
    char oldBase[kNameSize];
    // Taken before the loop below overwrites the stored name.
    BaseName(gRemapTextureName, oldBase, sizeof oldBase);
    std::size_t i = 0;
    // Names longer than 259 characters are cut. The cast to unsigned char is needed because
    // tolower is undefined for negative values other than EOF.
    for (; name[i] && i + 1 < kNameSize; ++i)
        gRemapTextureName[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    gRemapTextureName[i] = '\0';
    char newBase[kNameSize];
    BaseName(gRemapTextureName, newBase, sizeof newBase);
    // Only the base names are compared: going from "a/warm.bmp" to "b/warm.dds" updates the stored
    // name but loads nothing.
    if (std::strcmp(oldBase, newBase) == 0) return;
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return;
    KQComPtr<IKQSurface> surface = renderer->GetSurface(gRemapTextureName, kEffectsBlock);
    KQPostProcessingManager* manager = renderer->GetPostProcessingManager();
    // A missing surface or the renderer's default one is not passed on, so the manager keeps the
    // texture it has.
    if (surface.Get() && surface.Get() != renderer->GetDefaultSurface().Get() && manager) manager->SetRemapTexture(surface);
}

KQPostProcessingManager* CreatePostProcessingManager() {
    // Gives null when memory runs out. The constructor fetches its surfaces from the renderer, so
    // the renderer should exist by now; otherwise they stay empty.
    return new (std::nothrow) KQPostProcessingManagerXbox();
}
