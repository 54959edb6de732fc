// The effects benchmarks' camera: 50 units above the origin looking straight down, x right
// and y up, over a 640 x 480 view (the fast math tables made first).
#pragma once

#include "core/math/KQFastMath.h"
#include "scene/camera/KQCamera.h"

namespace tavrin::bench {

inline void LookDown(KQCamera& camera) {
    KQFastMath::BuildTables();
    camera.SetViewport(KQViewportRect{0, 0, 640, 480});
    camera.SetPerspectiveFov(1.0f, 640.0f / 480.0f, 0.1f, 200.0f);
    camera.SetView(KQVector3(0.0f, 0.0f, 50.0f), KQVector3(0.0f, 0.0f, -1.0f), KQVector3(0.0f, 1.0f, 0.0f));
    camera.UpdateMatrices();
}

}  // namespace tavrin::bench
