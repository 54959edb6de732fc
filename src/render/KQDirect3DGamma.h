// KQDirect3DGamma: the renderer's gamma level. It keeps the level it is given and never
// sends a ramp to the device, so the level does not change the picture.
#pragma once

#include "platform/gfx/GfxDevice.h"

class KQDirect3DGamma {
public:
    virtual ~KQDirect3DGamma() = default;
    void Initialize(plat::GfxDevice*, const plat::GfxCaps&) {}
    void Shutdown() {}
    void AdjustGamma(float) {}
    void SetGamma(float level) { mLevel = level; }
    float GetGamma() const { return mLevel; }

private:
    float mLevel = 0.5f;
};
