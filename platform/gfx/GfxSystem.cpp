/*
 * Holds the process-wide graphics settings and turns them into a graphics system. The backend
 * choice and the optional override are plain globals without locking, read at the moment
 * GfxCreateSystem runs, so they have to be set before it. The rest is stateless: result texts, a
 * table of display modes addressed by one index, and the starting values of render and stage
 * states.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/RecordingGfx.h"

namespace plat {

namespace {
std::uint32_t gVideoFlags = 0;
GfxBackend gBackend = GfxBackend::Headless;
// Borrowed, not owned: while set, it is returned by every GfxCreateSystem call and
// GfxReleaseSystem leaves it alive.
GfxSystem* gOverride = nullptr;

constexpr std::uint32_t kGlSizes[][2] = {{640, 480}, {720, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1920, 1080}};
constexpr std::uint32_t kGlFormats[] = {kFmtLinX8R8G8B8, kFmtLinA8R8G8B8, kFmtLinR5G6B5};
constexpr std::uint32_t kGlFormatCount = sizeof kGlFormats / sizeof kGlFormats[0];
}  // namespace

const char* GfxResultText(GfxResult result) {
    switch (result) {
        case kGfxOk: return "S_OK";
        case kGfxErrInvalidCall: return "D3DERR_INVALIDCALL";
        case kGfxErrNotAvailable: return "D3DERR_NOTAVAILABLE";
        case kGfxErrOutOfVideoMemory: return "D3DERR_OUTOFVIDEOMEMORY";
        case kGfxErrDeviceLost: return "D3DERR_DEVICELOST";
        case kGfxErrOutOfMemory: return "E_OUTOFMEMORY";
        case kGfxErrFail: return "E_FAIL";
        // Unlisted codes are still told apart by sign, the same test GfxFailed uses.
        default: return result < 0 ? "Unknown error" : "Unknown success";
    }
}

std::uint32_t GetVideoFlags() { return gVideoFlags; }
void SetVideoFlags(std::uint32_t flags) { gVideoFlags = flags; }

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    return (x11 && *x11) || (wayland && *wayland);
}

void SetGfxBackend(GfxBackend backend) { gBackend = backend; }
GfxBackend GetGfxBackend() { return gBackend; }
void SetGfxSystemOverride(GfxSystem* system) { gOverride = system; }

GfxSystem* GfxCreateSystem() {
    if (gOverride) return gOverride;
    switch (gBackend) {
        case GfxBackend::Recording: return new RecordingGfxSystem();
        case GfxBackend::Null: return new RecordingGfxSystem(false);
        case GfxBackend::Headless: return CreateGlSystem(false);
        case GfxBackend::Window: return CreateGlSystem(true);
    }
    // Reached only when gBackend holds a value outside the four cases, so callers can get null.
    return nullptr;
}

void GfxReleaseSystem(GfxSystem* system) {
    // The comparison is with the override at the time of release. An override must therefore stay
    // set until its system has been released, or that system would be deleted here.
    if (system != gOverride) delete system;
}

// Six sizes times three formats make 18 modes, so valid indices run from 0 to 17.
std::uint32_t GlModeCount() { return static_cast<std::uint32_t>(sizeof kGlSizes / sizeof kGlSizes[0]) * kGlFormatCount; }

GfxDisplayMode GlMode(std::uint32_t index) {
    GfxDisplayMode mode;
    if (index >= GlModeCount()) return mode;
    // The format varies fastest: index 7 gives size 7 / 3 = 2, which is 800 x 600, and format 7 %
    // 3 = 1, kFmtLinA8R8G8B8. An index past the end has already returned a mode of zeros.
    mode.width = kGlSizes[index / kGlFormatCount][0];
    mode.height = kGlSizes[index / kGlFormatCount][1];
    mode.format = kGlFormats[index % kGlFormatCount];
    mode.refreshRate = 60;
    return mode;
}

void SetDefaultGfxStates(GfxRenderStates& renderStates, GfxStageStates& stageStates) {
    // Everything not set below stays 0, which leaves blending, alpha test and fog off.
    renderStates.fill(0);
    renderStates[kRS_ZEnable] = 1;
    renderStates[kRS_ZWriteEnable] = 1;
    // This is 0x203, GL's number for less-or-equal, so a fragment at the same depth as the stored
    // one passes.
    renderStates[kRS_ZFunc] = kCmpNever + 3;
    renderStates[kRS_AlphaFunc] = kCmpAlways;
    renderStates[kRS_SrcBlend] = kBlendOne;
    renderStates[kRS_DestBlend] = kBlendZero;
    renderStates[kRS_CullMode] = kCullCCW;
    renderStates[kRS_FillMode] = kFillSolid;
    renderStates[kRS_Lighting] = 1;
    renderStates[kRS_TextureFactor] = 0xFFFFFFFFu;
    renderStates[kRS_ColorWriteEnable] = kColorWriteAll;
    renderStates[kRS_ShadowFunc] = kCmpNever + 3;
    for (auto& stage : stageStates) {
        stage.fill(0);
        stage[kTSS_AddressU] = stage[kTSS_AddressV] = stage[kTSS_AddressW] = kTexAddressWrap;
        stage[kTSS_MagFilter] = stage[kTSS_MinFilter] = kTexFilterPoint;
        stage[kTSS_MaxAnisotropy] = 1;
        stage[kTSS_ColorOp] = stage[kTSS_AlphaOp] = kTopDisable;
        stage[kTSS_ColorArg1] = stage[kTSS_AlphaArg1] = kTaTexture;
        stage[kTSS_ColorArg2] = stage[kTSS_AlphaArg2] = kTaCurrent;
    }
    // Must follow the loop, which disables every stage. Stage 0 then multiplies texture and
    // current colour, and takes alpha from its first argument, the texture.
    stageStates[0][kTSS_ColorOp] = kTopModulate;
    stageStates[0][kTSS_AlphaOp] = kTopSelectArg1;
}

}  // namespace plat
