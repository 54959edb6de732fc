// IVokViewEffects: the effects' work on one player view, in the order the display calls it
// while it draws that view: the update before the 3D scene, the night-vision state, the
// world effects after the rooms, the last effects, the view's end and the colour remap, and
// the screen effects in the 2D pass. The effects manager (above the display) fills the slot;
// an empty slot draws no effects.
#pragma once

#include "frame/manager/KQServiceSlot.h"

class KQCamera;

class IVokViewEffects : public KQServiceSlot<IVokViewEffects> {
public:
    virtual ~IVokViewEffects() = default;
    virtual void UpdateEffects(KQCamera* camera) = 0;
    virtual void UpdateNightVisionState() = 0;
    virtual void DrawEffects(KQCamera* camera) = 0;
    virtual void DrawLastEffects(KQCamera* camera) = 0;
    virtual void DrawViewEnd() = 0;
    virtual void DrawColorRemap(KQCamera* camera) = 0;
    virtual void DrawScreenEffects(KQCamera* sceneCamera, KQCamera* screenCamera, bool scoped) = 0;
};
