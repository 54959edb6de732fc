#include "scene/model/KQMeshShaderDraw.h"

#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderConstants.h"
#include "render/shader/KQShaderPrograms.h"
#include "scene/model/KQBaseMesh.h"

namespace {

// The scene's shader: the core's passes, the base texture in the primary pass.
class KQSceneMeshShader final : public KQCoreShader {
public:
    KQSceneMeshShader() { mShaderId = 0; }
    void DrawPrimaryPass(KQShaderMesh& mesh) override {
        KQSetTextureStage(KQShaderRegister::kStage0Coordinates, 0, mesh.GetShaderMaterial().baseStage);
        SetBuiltInPixelProgram(KQPixelProgramId::Default);
        SelectVertexProgram(3);
        mesh.DrawGeometry(false, false);
    }
};

KQMeshShaderDrawFunction gMeshShaderDraw = nullptr;

}  // namespace

KQMeshShaderDrawFunction KQSetMeshShaderDraw(KQMeshShaderDrawFunction draw) {
    const KQMeshShaderDrawFunction previous = gMeshShaderDraw;
    gMeshShaderDraw = draw;
    return previous;
}

void KQDrawMeshWithShaders(KQBaseMesh& mesh, const KQBoundingSphere& worldSphere, float pixelSize) {
    const KQVector3& c = worldSphere.GetCenter();
    const float bounds[4] = {c.x, c.y, c.z, worldSphere.GetRadius()};
    if (gMeshShaderDraw) {
        gMeshShaderDraw(mesh, static_cast<std::uint32_t>(mesh.GetShaderType()), mesh.GetLightFormat(), bounds,
                        pixelSize);
        return;
    }
    static KQSceneMeshShader shader;
    shader.Draw(mesh, bounds, pixelSize);
}
