#include "scene/model/KQMeshShaderDraw.h"

#include <cfloat>

#include "render/shader/KQShaderTable.h"
#include "scene/camera/KQCamera.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQBaseMesh.h"

namespace {

// Centre x, y, z and radius, as the shaders take a sphere.
struct Bounds {
    explicit Bounds(const KQBoundingSphere& sphere)
        : v{sphere.GetCenter().x, sphere.GetCenter().y, sphere.GetCenter().z, sphere.GetRadius()} {}
    float v[4];
};

}  // namespace

void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize) {
    const KQShaderMaterialDrawScope scope;
    DrawMeshWithShader(mesh, Bounds(worldSphere).v, pixelSize);
}

void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, const KQCamera& sizeCamera) {
    const KQShaderMaterialDrawScope scope;
    KQCoreShader& shader = ChooseShader(mesh);
    shader.Draw(mesh, Bounds(worldSphere).v,
                shader.ReadsPixelSize() ? sizeCamera.ComputePixelSize(worldSphere) : FLT_MAX);
}

KQCoreShader& KQDrawMeshInScope(KQCoreShader* shader, KQBaseMesh& mesh, const KQBoundingSphere& worldSphere,
                                float pixelSize) {
    KQCoreShader& chosen = shader ? *shader : ChooseShader(mesh);
    chosen.Draw(mesh, Bounds(worldSphere).v, pixelSize);
    return chosen;
}

KQCoreShader& KQDrawMeshInScope(KQCoreShader* shader, KQBaseMesh& mesh, const KQBoundingSphere& worldSphere,
                                const KQCamera& sizeCamera) {
    KQCoreShader& chosen = shader ? *shader : ChooseShader(mesh);
    chosen.Draw(mesh, Bounds(worldSphere).v,
                chosen.ReadsPixelSize() ? sizeCamera.ComputePixelSize(worldSphere) : FLT_MAX);
    return chosen;
}
