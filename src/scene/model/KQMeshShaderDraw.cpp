/*
 * Opens a material draw scope around a single mesh and hands it to its shader, with the world
 * sphere as four floats.
 */
#include "scene/model/KQMeshShaderDraw.h"

#include "scene/material/KQMaterial.h"

void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize) {
    const KQShaderMaterialDrawScope scope;
    DrawMeshWithShader(mesh, KQSphereBounds(worldSphere).v, pixelSize);
}

void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, const KQCamera& sizeCamera) {
    const KQShaderMaterialDrawScope scope;
    KQCoreShader& shader = ChooseShader(mesh);
    // FLT_MAX is a placeholder that a shader not reading the size ignores.
    shader.Draw(mesh, KQSphereBounds(worldSphere).v,
                shader.ReadsPixelSize() ? sizeCamera.ComputePixelSize(worldSphere) : FLT_MAX);
}
