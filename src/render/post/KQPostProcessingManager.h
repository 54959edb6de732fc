// KQPostProcessingManager: the full-screen effects that run after a camera's scene is in
// the back buffer: a colour remap through a look-up table built from two rows of the remap
// texture, an optional bloom (a bright-pass made the same way, blurred and added back) and
// a zoom blur toward the viewport's centre. The renderer makes the one instance at start-up
// (GetPostProcessingManager); the effects manager calls it once per camera. Every pass
// works in the scratch block, and leaves render target, viewport, fog, the other states it
// changed and the textures of stages 0 to 3 as it found them. Render thread only.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"

// The camera's viewport on the back buffer, in pixels.
struct KQPostViewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The arguments of ColorRemap after the camera, in the order callers give them.
struct KQColorRemapValues {
    bool remapOn = false;
    std::int32_t remapRow1 = 0;
    std::int32_t remapRow2 = 0;
    float remapBlend = 0.0f;
    float remapScale = 1.0f;
    float remapBias = 0.0f;
    float remapDesat = 0.0f;
    bool bloomOn = false;
    std::int32_t bloomRow1 = 7;
    std::int32_t bloomRow2 = 0;
    float bloomBlend = 0.0f;
    float bloomScale = 1.0f;
    float bloomBias = 0.0f;
    float bloomDesat = 0.0f;
    float combineBlend = 0.0f;
    float combineAdd = 1.0f;
};

class KQPostProcessingManager {
public:
    virtual ~KQPostProcessingManager() = default;
    virtual void SetRemapTexture(const KQComPtr<IKQSurface>& texture) = 0;
    // percent 0 means no zoom.
    virtual void ZoomBlur(const KQPostViewport& camera, float percent) = 0;
    virtual void ColorRemap(const KQPostViewport& camera, const KQColorRemapValues& values) = 0;
};

// Console variables of the passes (names as the fields; "remapOverride" and the rest).
struct KQPostProcessSettings {
    bool remapOverride = false;
    std::int32_t remapRow1 = 0;
    std::int32_t remapRow2 = 0;
    float remapBlendAmt = 0.0f;
    float remapScale = 1.0f;
    float remapBias = 0.0f;
    float remapDesat = 0.0f;
    std::int32_t bloomRow1 = 7;
    std::int32_t bloomRow2 = 0;
    float bloomBlendAmt = 0.0f;
    float bloomScale = 1.0f;
    float bloomBias = 0.0f;
    float bloomDesat = 0.0f;
    float remapCombineBlendAmt = 0.0f;
    float remapCombineAddAmt = 1.0f;
    std::int32_t bloomWidth = 320;
    std::int32_t bloomHeight = 200;
    std::int32_t bloomPasses = 5;
    float bloomSpread = 0.5f;
    bool renderBloom = false;
    bool renderColorRemap = true;
    KQVector4 remapViewport{0.0f, 0.0f, 640.0f, 480.0f};
    bool zoomOverride = false;
    float zoomPercent = 0.0f;
    std::int32_t zoomWidth = 400;
    std::int32_t zoomHeight = 300;
    std::int32_t zoomPasses = 4;
    float zoomSpread = 3.5f;
};
extern KQPostProcessSettings gPostProcessSettings;

// The remap texture's name ("colorremap.bmp" at first), as the "remapTexName" command
// keeps it.
const char* KQGetRemapTextureName();
// What "remapTexName" does with an argument: stores the name in lower case and, when its
// base name (no directory, no extension) differs from the old one, fetches the texture
// (memory block Effects) and hands it to the manager unless it is the default surface.
void KQSetRemapTextureName(const char* name);

// Makes the renderer's instance (null when memory runs out).
KQPostProcessingManager* CreatePostProcessingManager();
