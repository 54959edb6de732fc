#include "scene/model/KQMeshShaderDraw.h"

#include "render/shader/KQShaderTable.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQBaseMesh.h"

void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize) {
    const KQShaderMaterialDrawScope scope;
    const KQVector3& c = worldSphere.GetCenter();
    const float bounds[4] = {c.x, c.y, c.z, worldSphere.GetRadius()};
    DrawMeshWithShader(mesh, bounds, pixelSize);
}
