// The core shader's CPU cost per mesh drawn through the multi-pass pipeline (light choice,
// constants, stages, programs and six passes) on the recording backend, which only stores
// what it is given, beside the same six passes issued as bare device calls; and a simple
// mesh drawn through the shader table (its batch shader's one pass) beside the same mesh
// forced through the multi-pass pipeline and beside one pass of bare device calls.
#include <benchmark/benchmark.h>

#include "platform/gfx/RecordingGfx.h"
#include "render/BenchRenderer.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderDevice.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderManager.h"
#include "render/shader/KQShaderPrograms.h"
#include "render/shader/KQShaderSystem.h"
#include "render/shader/KQShaderTable.h"
#include "render/shader/family/KQFamilyPrograms.h"

namespace {

class Mesh final : public KQShaderMesh {
public:
    const KQShaderMaterial& GetShaderMaterial() const override { return material; }
    std::uint32_t GetLightingType() const override { return kDynamic; }
    bool HasTangentSpace() const override { return true; }
    const KQTextureStage& GetDarkMapStage() const override { return darkMap; }
    void DrawGeometry(bool tangents, bool) override {
        const plat::GfxStreamUP streams[2] = {{vertices, 28, sizeof vertices}, {vertices, 8, sizeof vertices}};
        KQGetRenderDevice()->DrawStreamsUP(plat::kPrimTriangleList, 2, 4, streams, tangents ? 2 : 1, nullptr);
    }
    KQShaderMaterial material;
    KQTextureStage darkMap;
    std::uint8_t vertices[4 * 28] = {};
};

class Shader final : public KQCoreShader {
public:
    Shader() { mShaderId = 1; }
    void DrawPrimaryPass(KQShaderMesh& mesh) override {
        KQSetTextureStage(KQShaderRegister::kStage0Coordinates, 0, mesh.GetShaderMaterial().baseStage);
        SetBuiltInPixelProgram(KQPixelProgramId::Default);
        SelectVertexProgram(3);
        mesh.DrawGeometry(false, false);
    }
};

// A renderer with every shader program.
struct Renderer : tavrin::bench::BenchRenderer {
    Renderer() {
        if (device) AddAllPrograms();
    }
};

void BM_MultipassDraw_CoreShader(benchmark::State& state) {
    Renderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    gCoreShaderSettings.useMultipassPipeline = true;
    KQShaderLight lamp;
    lamp.type = KQShaderLight::kPoint;
    lamp.attenuationEnd = 10.0f;
    KQShaderLightSet::Get().GetList(KQShaderLightSet::kNodeLights).push_back(&lamp);
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), KQShaderCamera());
    Mesh mesh;
    mesh.material.baseStage.SetSurface(KQComPtr<IKQSurface>(GetFlatBumpSurface()));
    mesh.material.bumpStage.SetSurface(KQComPtr<IKQSurface>(GetFlatBumpSurface()));
    mesh.material.specularPower = 10.0f;
    Shader shader;
    const float bounds[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (auto _ : state) shader.Draw(mesh, bounds, 100.0f);
    state.SetItemsProcessed(state.iterations());
    KQShaderLightSet::Get().ClearLists();
    gCoreShaderSettings = KQCoreShaderSettings();
    mesh.material = KQShaderMaterial();
}
BENCHMARK(BM_MultipassDraw_CoreShader);

// The floor: six passes of two programs, four constant registers and a draw each.
void BM_MultipassDraw_RawDeviceCalls(benchmark::State& state) {
    Renderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    plat::GfxProgram* vs = KQShaderManager::Get()->GetVertexProgram("vsBumpPoint");
    plat::GfxProgram* ps = KQShaderManager::Get()->GetPixelProgram("psBumpPoint");
    const float constants[16] = {};
    std::uint8_t vertices[4 * 28] = {};
    const plat::GfxStreamUP stream{vertices, 28, sizeof vertices};
    for (auto _ : state) {
        for (int pass = 0; pass < 6; ++pass) {
            r.device->SetVertexProgram(vs);
            r.device->SetPixelProgram(ps);
            r.device->SetVertexShaderConstant(-76, constants, 4);
            r.device->DrawStreamsUP(plat::kPrimTriangleList, 2, 4, &stream, 1, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MultipassDraw_RawDeviceCalls);

// A standard mesh with a base and a detail map, lit by the sun and one lamp, through the
// shader table: forced through the multi-pass pipeline (arg 1) or drawn by its batch
// shader (arg 0).
void BM_SimpleMeshDraw_ShaderTable(benchmark::State& state) {
    Renderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    gCoreShaderSettings.useMultipassPipeline = state.range(0) != 0;
    KQShaderLight lamp;
    lamp.type = KQShaderLight::kPoint;
    lamp.attenuationEnd = 10.0f;
    KQShaderLightSet::Get().GetList(KQShaderLightSet::kNodeLights).push_back(&lamp);
    KQBaseShader::SetObjectTransform(KQMatrix(), KQTransform(), KQShaderCamera());
    Mesh mesh;
    mesh.material.baseStage.SetSurface(KQComPtr<IKQSurface>(GetFlatBumpSurface()));
    mesh.material.detailStage.SetSurface(KQComPtr<IKQSurface>(GetSpecPowerSurface()));
    const float bounds[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (auto _ : state) DrawMeshWithShader(mesh, bounds, 100.0f);
    state.SetItemsProcessed(state.iterations());
    KQShaderLightSet::Get().ClearLists();
    gCoreShaderSettings = KQCoreShaderSettings();
    mesh.material = KQShaderMaterial();
}
BENCHMARK(BM_SimpleMeshDraw_ShaderTable)->Arg(0)->Arg(1);

// The floor of one batch pass: two programs, the ambient, sun and lamp registers, two
// stages and a draw.
void BM_SimpleMeshDraw_RawDeviceCalls(benchmark::State& state) {
    Renderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    plat::GfxProgram* vs = KQShaderManager::Get()->GetVertexProgram("vsBatchStdDynamic1");
    plat::GfxProgram* ps = KQShaderManager::Get()->GetPixelProgram("psBatchBaseDetail");
    const float constants[28] = {};
    std::uint8_t vertices[4 * 28] = {};
    const plat::GfxStreamUP stream{vertices, 28, sizeof vertices};
    for (auto _ : state) {
        r.device->SetVertexProgram(vs);
        r.device->SetPixelProgram(ps);
        r.device->SetTexture(0, nullptr);
        r.device->SetTexture(1, nullptr);
        r.device->SetVertexShaderConstant(-80, constants, 7);
        r.device->DrawStreamsUP(plat::kPrimTriangleList, 2, 4, &stream, 1, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SimpleMeshDraw_RawDeviceCalls);

}  // namespace
