// KQMeshShaderDraw: how the scene hands a mesh to the shaders: the shader table chooses the
// shader by the mesh's kind, lighting and material and draws it (a caller drawing several
// meshes may keep the choice and the materials' shader records). The object transform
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
// nothing changes their materials), with the given shader when it was chosen for a mesh of
// the same kind, lighting kind and material (the choice depends on nothing else), else
// with the table's choice. Answers the shader drawn with. Inline: the meshes of model
// after model come through here.
inline KQCoreShader& KQDrawMeshInScope(KQCoreShader* shader, KQBaseMesh& mesh, const KQBoundingSphere& worldSphere,
                                       float pixelSize) {
    KQCoreShader& chosen = shader ? *shader : ChooseShader(mesh);
    chosen.Draw(mesh, KQSphereBounds(worldSphere).v, pixelSize);
    return chosen;
}
// The same with the size on screen as the camera sees the sphere, asked of the camera only
// when the shader reads it.
inline KQCoreShader& KQDrawMeshInScope(KQCoreShader* shader, KQBaseMesh& mesh, const KQBoundingSphere& worldSphere,
                                       const KQCamera& sizeCamera) {
    KQCoreShader& chosen = shader ? *shader : ChooseShader(mesh);
    chosen.Draw(mesh, KQSphereBounds(worldSphere).v,
                chosen.ReadsPixelSize() ? sizeCamera.ComputePixelSize(worldSphere) : FLT_MAX);
    return chosen;
}
