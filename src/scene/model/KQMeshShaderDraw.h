// KQMeshShaderDraw: how the scene hands a mesh to the shaders: the shader table chooses the
// shader by the mesh's kind, lighting and material and draws it. The object transform must
// have been set first (KQSetSceneObjectTransform).
#pragma once

#include "core/math/KQBoundingSphere.h"

class KQBaseMesh;
class KQCamera;

// Draws the mesh with its world sphere and size on screen.
void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize);
// The same with the size on screen as the camera sees the sphere, asked of the camera only
// when the mesh's shader reads it.
void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, const KQCamera& sizeCamera);
