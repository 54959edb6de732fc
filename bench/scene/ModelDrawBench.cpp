// Drawing 1,000 placed copies of a converted model (two opaque meshes and one blended) per
// frame on the recording backend, which only stores what it is given: the model's sphere
// and size tests, the choice of detail, the opaque meshes through the shader table, the
// blended ones deferred to the camera's accumulator and drawn farthest first. Beside it the
// plain way: every mesh of every copy sent as one bare device draw, no culling, no shaders,
// no sorting. Items are model copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/math/KQFastMath.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/BenchRenderer.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderDevice.h"
#include "render/resources/KQMaterialManager.h"
#include "render/shader/KQShaderManager.h"
#include "render/shader/KQShaderPrograms.h"
#include "render/shader/KQShaderSystem.h"
#include "render/shader/KQShaderTable.h"
#include "render/shader/family/KQFamilyPrograms.h"
#include "scene/camera/KQCamera.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQConvertedModel.h"

namespace {

constexpr int kCopies = 1000;

// A renderer with every shader program.
struct Renderer : tavrin::bench::BenchRenderer {
    Renderer() {
        if (device) AddAllPrograms();
    }
};

// A model of three 12-triangle meshes and 1,000 placements ahead of the camera.
struct Scene {
    KQComPtr<KQMaterial> opaque, blended;
    KQMaterial* materials[2] = {};
    std::vector<std::uint16_t> indices;
    std::vector<std::uint8_t> vertices = std::vector<std::uint8_t>(16 * 28, 0);
    KQModelTemplate shape;
    std::vector<KQConvertedModel> copies;
    std::vector<KQTransform> placements;
    std::vector<KQMatrix> matrices;
    KQCamera camera;
    KQAccumulator accumulator;

    explicit Scene(KQRenderer& renderer) {
        KQFastMath::BuildTables();
        opaque = renderer.GetMaterialManager().CreateMaterial<KQMaterial>(0);
        blended = renderer.GetMaterialManager().CreateMaterial<KQMaterial>(0);
        blended->SetBlendState(KQBlendState{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha});
        materials[0] = opaque.Get();
        materials[1] = blended.Get();
        for (int i = 0; i < 36; ++i) indices.push_back(static_cast<std::uint16_t>(i % 16));
        KQConvertedData data{indices.data(), static_cast<std::uint32_t>(indices.size()), vertices.data(),
                             static_cast<std::uint32_t>(vertices.size()), materials, 2, nullptr, 0};
        for (std::uint32_t m : {0u, 0u, 1u}) {
            std::uint8_t bytes[kMeshRecordFileSize] = {};
            const std::uint32_t words[] = {m, 0, 36, 1, 0};
            std::memcpy(bytes, words, sizeof words);
            const std::uint32_t format = 2, count = 16, shader = 1;
            const float radius = 1.0f;
            std::memcpy(bytes + 36, &format, 4);
            std::memcpy(bytes + 40, &count, 4);
            std::memcpy(bytes + 56, &radius, 4);
            std::memcpy(bytes + 68, &shader, 4);
            KQMeshRecord record;
            KQReadMeshRecord(bytes, sizeof bytes, data, record);
            shape.GetMeshes().Add(record);
        }
        shape.SetBoundingSphere(KQBoundingSphere(KQVector3(0, 0, 0), 1.5f));
        camera.LookAt(KQVector3(0, 0, 2), KQVector3(10, 0, 2), KQVector3(0, 0, 1));
        camera.UpdateMatrices();
        camera.SetAccumulator(&accumulator);
        copies.assign(kCopies, KQConvertedModel(0));
        for (int i = 0; i < kCopies; ++i) {
            copies[static_cast<std::size_t>(i)].SetTemplate(&shape);
            KQTransform placed;
            placed.SetTranslation(KQVector3(5.0f + static_cast<float>(i / 40) * 3.0f,
                                            static_cast<float>(i % 40 - 20) * 3.0f, 0.0f));
            placements.push_back(placed);
            matrices.push_back(placed.GetMatrix());
        }
    }
};

void BM_Draw1000Models_ConvertedModel(benchmark::State& state) {
    Renderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    Scene scene(*r.renderer);
    for (auto _ : state) {
        scene.camera.BeginAccumulating();
        for (std::size_t i = 0; i < scene.copies.size(); ++i) {
            scene.copies[i].Draw(&scene.camera, &scene.camera, scene.placements[i], scene.matrices[i], 0, nullptr);
        }
        scene.camera.EndAccumulating();
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
}
BENCHMARK(BM_Draw1000Models_ConvertedModel)->Unit(benchmark::kMicrosecond);

void BM_Draw1000Models_PlainDeviceDraws(benchmark::State& state) {
    Renderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    Scene scene(*r.renderer);
    plat::GfxDevice* device = KQGetRenderDevice();
    for (auto _ : state) {
        for (std::size_t i = 0; i < scene.copies.size(); ++i) {
            for (const KQMeshRecord& mesh : scene.shape.GetMeshes()) {
                const plat::GfxStreamUP stream{mesh.vertices.data, 28, mesh.vertices.size};
                device->DrawStreamsUP(plat::kPrimTriangleList, mesh.indexCount / 3, mesh.vertexCount, &stream, 1,
                                      mesh.indices);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kCopies);
}
BENCHMARK(BM_Draw1000Models_PlainDeviceDraws)->Unit(benchmark::kMicrosecond);

}  // namespace
