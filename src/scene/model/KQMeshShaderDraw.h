// KQMeshShaderDraw: how the scene hands a mesh to the shaders: the shader table chooses the
// shader by the mesh's kind, lighting and material and draws it (a caller drawing several
// meshes may keep the materials' shader records). The object transform
// must have been set first (KQSetSceneObjectTransform).
#pragma once

#include <cfloat>

#include "core/math/KQBoundingSphere.h"
#include "render/shader/KQShaderTable.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQBaseMesh.h"

// Centre x, y, z and radius, as the shaders take a sphere.
struct KQSphereBounds {
    explicit KQSphereBounds(const KQBoundingSphere& sphere)
        : v{sphere.GetCenter().x, sphere.GetCenter().y, sphere.GetCenter().z, sphere.GetRadius()} {}
    float v[4];
};

// Draws the mesh with its world sphere and size on screen.
void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize);
// The same with the size on screen as the camera sees the sphere, asked of the camera only
// when the mesh's shader reads it.
void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, const KQCamera& sizeCamera);
// The same inside the caller's KQShaderMaterialDrawScope (one for several meshes while
// nothing changes their materials). Inline: the meshes of model after model come through here.
inline void KQDrawMeshInScope(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize) {
    DrawMeshWithShader(mesh, KQSphereBounds(worldSphere).v, pixelSize);
}
