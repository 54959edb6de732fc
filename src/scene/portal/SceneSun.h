// The sun of the renderer's light set while the scene draws: one directional light the
// scene installs there and rooms and actors set to their sun before drawing.
#pragma once

#include "core/math/KQVector.h"
#include "render/KQColor.h"

class KQLight;

// Installs the scene's sun in the renderer's light set (when there is a renderer) and sets
// its direction and colour.
void KQSetSceneSun(const KQVector3& direction, const KQColor& color);
// The scene's sun light (always there, also without a renderer).
KQLight& KQGetSceneSun();
