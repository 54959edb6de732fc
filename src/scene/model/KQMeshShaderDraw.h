// KQMeshShaderDraw: how the scene hands a mesh to the shaders. The installed draw (the shader
// family's choice of shader by the mesh's shader type and light format) is used when there
// is one; without it the scene's own shader draws: the core shader's lighting passes and a
// primary pass of the base texture. The object transform must have been set first
// (KQSetSceneObjectTransform).
#pragma once

#include <cstdint>

#include "core/math/KQBoundingSphere.h"
#include "render/shader/KQShaderMesh.h"

class KQBaseMesh;

// bounds: world sphere (centre x, y, z, radius).
using KQMeshShaderDrawFunction = void (*)(KQShaderMesh& mesh, std::uint32_t shaderType, std::uint32_t lightFormat,
                                          const float bounds[4], float pixelSize);
// Installs a draw; null goes back to the scene's own. Answers the previous one.
KQMeshShaderDrawFunction KQSetMeshShaderDraw(KQMeshShaderDrawFunction draw);

// Draws the mesh with its world sphere and size on screen.
void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize);
