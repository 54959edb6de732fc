// KQShaderJoin: how the scene's camera and lights reach the shaders. The shaders read
// their own records (KQShaderCamera, KQShaderLight in KQShaderLightSet); these functions
// fill them from a KQCamera and from the renderer's light set (KQLightSet: the sun and the
// node, room and pixel lists) just before an object is drawn. Main thread only.
#pragma once

#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderLight.h"

class IKQLight;
class KQCamera;

// View-projection, eye position and viewport of the camera.
KQShaderCamera KQMakeShaderCamera(const KQCamera& camera);
// The same, made once for each view of a camera (by its view revision) and kept: the
// object transforms of a pass take it for object after object. Valid until the next call.
const KQShaderCamera& KQShaderCameraOf(const KQCamera& camera);
// Type, colour times intensity, world position and direction, reach, cone and attenuation.
void KQFillShaderLight(KQShaderLight& out, const IKQLight& light);
// The shader light set becomes the renderer's: its sun and its node, room and pixel
// lists, each light copied into a record kept for reuse (no allocation once warmed up).
// Without a renderer the lists are emptied and the sun is left as it is.
void KQFeedShaderLights();
// KQFeedShaderLights, then the object transform for the shaders with the camera.
void KQSetSceneObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQCamera& camera);
// The same with the transform's registers made for the same world, transform and camera.
void KQSetSceneObjectTransform(const KQMatrix& world, const KQTransform& transform, const KQCamera& camera,
                               const KQObjectTransformRegisters& registers);
