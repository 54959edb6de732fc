// The vehicles' helpers around their physics bodies: the scene's physics world, the
// conversions between the engine's vectors and rotations and the float arrays the physics
// kit takes, and the rotation that turns the x axis to a facing.
#pragma once

#include <cmath>

#include "core/math/KQQuat.h"
#include "core/math/KQVector.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace vehicle_body {

// Null without a scene.
inline SimScenePhysics* Physics() {
    SimScene* scene = SimScene::Get();
    return scene ? scene->GetPhysics() : nullptr;
}

inline void ToArray(const KQVector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

inline void ToArray(const KQQuat& q, float out[4]) {
    for (int i = 0; i < 4; ++i) out[i] = q[i];
}

inline KQVector3 FromArray(const float in[3]) { return KQVector3(in[0], in[1], in[2]); }

inline bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The identity for a facing that gives no rotation.
inline KQQuat FacingRotation(const KQVector3& facing) {
    KQQuat q;
    q.FromTwoVectors(KQVector3(1.0f, 0.0f, 0.0f), facing);
    return q.IsValid() ? q : KQQuat();
}

}  // namespace vehicle_body
