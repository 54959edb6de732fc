// KQMeshShaderDraw: how the scene hands a mesh to the shaders: the shader table chooses the
// shader by the mesh's kind, lighting and material and draws it. The object transform must
// have been set first (KQSetSceneObjectTransform).
#pragma once

#include "core/math/KQBoundingSphere.h"

class KQBaseMesh;

// Draws the mesh with its world sphere and size on screen.
void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize);
