/*
 * Keeps the scene-wide settings in globals and passes those with a device state on through
 * SetState, which drops the write when there is no device. The global is updated either way, so it
 * can differ from the device until the setter is called again. The ambient colour is not stored
 * here but asked of KQRoomLights on each call.
 */
#include "render/KQSceneShaderSettings.h"

#include "core/debug/KQAssert.h"
#include "platform/gfx/GfxTypes.h"
#include "render/KQRenderDevice.h"
#include "render/KQRoomLights.h"

bool gFogEnable = false;
float gFogNear = 1000.0f;
float gFogFar = 2000.0f;
KQColor gFogColor(0.0f, 0.0f, 0.0f, 1.0f);
// Starts with no surface, wrap addressing, scale 1, offset 0 and filter mode 5 (trilinear).
KQTextureStage gEnvironmentStage(KQComPtr<IKQSurface>(), 0, 1.0f, 1.0f, 0.0f, 0.0f, 5);
bool gShaderLayers[6] = {true, true, true, true, true, true};

namespace {
std::uint32_t gFillMode = 2;
std::uint32_t gCullMode = 2;

void SetState(std::uint32_t state, std::uint32_t value) {
    if (plat::GfxDevice* device = KQGetRenderDevice()) device->SetRenderState(state, value);
}
}  // namespace

void SetFogEnable(bool enable) {
    gFogEnable = enable;
    SetState(plat::kRS_FogEnable, enable ? 1u : 0u);
}

// Only stores the range; unlike the fog switch and colour it sends nothing to the device.
void SetFogRange(float nearDistance, float farDistance) {
    gFogNear = nearDistance;
    gFogFar = farDistance;
}


void SetFogColor(const KQColor& color) {
    gFogColor = color;
    SetState(plat::kRS_FogColor, color.ToARGB());
}

void SetCullMode(std::uint32_t mode) {
    // Indexed by mode, so the range check has to come before the lookup; mode 2 gives kCullCCW.
    static const std::uint32_t kValues[] = {plat::kCullNone, plat::kCullCW, plat::kCullCCW};
    gCullMode = mode;
    if (mode > 2) {
        KQASSERT(0);
        return;
    }
    SetState(plat::kRS_CullMode, kValues[mode]);
}

std::uint32_t GetCullMode() { return gCullMode; }

void SetFillMode(std::uint32_t mode) {
    static const std::uint32_t kValues[] = {plat::kFillPoint, plat::kFillWireframe, plat::kFillSolid};
    gFillMode = mode;
    if (mode > 2) {
        KQASSERT(0);
        return;
    }
    SetState(plat::kRS_FillMode, kValues[mode]);
}

std::uint32_t GetFillMode() { return gFillMode; }

KQColor GetAmbientColor() {
    KQRoomLights* lights = KQRoomLights::Get();
    const KQColor* ambient = lights ? lights->GetCurrentAmbientColor() : nullptr;
    return ambient ? *ambient : KQColor(1.0f, 1.0f, 1.0f, 1.0f);
}
