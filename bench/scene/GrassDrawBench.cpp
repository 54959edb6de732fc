// Drawing the near-field grass of a 64 x 64 grid (two planes, densities 8 and 4) around a
// camera on the recording backend, which only stores what it is given: the cells in reach
// classified by distance and frustum, the near ones written alpha-tested and every visible
// one blended (less the blades too far for their faded alpha to pass the test), in batches
// of 100 quads through the renderer's dynamic vertex buffer. Beside it the plain way: every
// quad of every cell in reach built with full-float vertices into a growing array and drawn
// at once, with no frustum test and no level of detail. Items are grid cells in reach.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/math/KQFastMath.h"
#include "core/text/KQXMLFile.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/BenchRenderer.h"
#include "render/KQDirect3DRenderer.h"
#include "render/shader/KQShaderManager.h"
#include "scene/camera/KQCamera.h"
#include "scene/grass/KQNearFieldNode.h"

namespace {

constexpr std::uint32_t kSide = 64;

// A renderer with the grass programs.
struct Renderer : tavrin::bench::BenchRenderer {
    Renderer() {
        if (!device) return;
        AddVertexProgram("vsGrass");
        AddPixelProgram("psGrass");
    }
};

struct Field {
    KQXMLFile document;
    KQNearFieldNode* node = nullptr;
    KQCamera camera;

    Field() {
        KQFastMath::BuildTables();
        std::istringstream in(
            "<NearField><Width value=\"64\"/><Height value=\"64\"/><DrawDistance value=\"20\"/>"
            "<Plane index=\"0\"><Width value=\"0.5\"/><Height value=\"0.5\"/></Plane>"
            "<Plane index=\"1\"><Type value=\"crisscross\"/><Width value=\"0.7\"/><Height value=\"0.3\"/></Plane>"
            "<Plane index=\"2\"><Type value=\"disabled\"/></Plane></NearField>");
        document.Parse(in);
        node = new KQNearFieldNode(document.GetRootTag("NearField"));
        for (std::uint32_t y = 0; y <= kSide; ++y) {
            for (std::uint32_t x = 0; x <= kSide; ++x) {
                node->SetHeight(x, y, 0.1f * std::sin(static_cast<float>(x + y)));
                node->SetDensity(x, y, 0, 8);
                node->SetDensity(x, y, 1, 4);
            }
        }
        camera.LookAt(KQVector3(32.0f, 20.0f, 1.7f), KQVector3(32.0f, 40.0f, 0.0f), KQVector3(0.0f, 0.0f, 1.0f));
        camera.UpdateMatrices();
    }
    ~Field() { delete node; }
};

// Cells whose centre lies within the draw distance of the camera.
std::int64_t CellsInReach(const KQCamera& camera) {
    std::int64_t cells = 0;
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - camera.GetPosition().x;
            const float dy = static_cast<float>(y) + 0.5f - camera.GetPosition().y;
            cells += dx * dx + dy * dy < 400.0f;
        }
    }
    return cells;
}

void BM_DrawGrass_NearFieldNode(benchmark::State& state) {
    Renderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    Field field;
    for (auto _ : state) {
        field.node->Draw(&field.camera);
        benchmark::DoNotOptimize(field.node->GetLastQuadCount());
    }
    state.counters["quads"] = static_cast<double>(field.node->GetLastQuadCount());
    state.SetItemsProcessed(state.iterations() * CellsInReach(field.camera));
}
BENCHMARK(BM_DrawGrass_NearFieldNode)->Unit(benchmark::kMicrosecond);

void BM_DrawGrass_PlainQuadArray(benchmark::State& state) {
    Renderer r;
    if (!r.device) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    Field field;
    struct Vertex {
        float x, y, z, nx, ny, nz, u, v, alpha;
    };
    const KQVector3 eye = field.camera.GetPosition();
    const KQVector3 right = field.camera.GetRight();
    std::uint64_t quads = 0;
    for (auto _ : state) {
        std::vector<Vertex> vertices;
        for (std::uint32_t plane = 0; plane < 2; ++plane) {
            const float half = plane == 0 ? 0.25f : 0.35f, tall = plane == 0 ? 0.5f : 0.3f;
            for (std::uint32_t y = 0; y < kSide; ++y) {
                for (std::uint32_t x = 0; x < kSide; ++x) {
                    const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
                    const float dx = cx - eye.x, dy = cy - eye.y;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    if (d >= 20.0f) continue;
                    const std::uint32_t n = field.node->GetDensityWord(x, y).GetDensity(plane);
                    for (std::uint32_t g = 0; g < n; ++g) {
                        const float ox = cx + 0.05f * static_cast<float>(g % 7) - 0.15f;
                        const float oy = cy + 0.05f * static_cast<float>(g % 5) - 0.1f;
                        const float ground = field.node->InterpolateHeight(x, y, ox, oy);
                        const float alpha = std::fmin(1.0f, (20.0f - d) / 10.0f);
                        vertices.push_back({ox - half * right.x, oy - half * right.y, ground, 0, 0, 1, 0, 1, alpha});
                        vertices.push_back({ox + half * right.x, oy + half * right.y, ground, 0, 0, 1, 1, 1, alpha});
                        vertices.push_back(
                            {ox + half * right.x, oy + half * right.y, ground + tall, 0, 0, 1, 1, 0, alpha});
                        vertices.push_back(
                            {ox - half * right.x, oy - half * right.y, ground + tall, 0, 0, 1, 0, 0, alpha});
                    }
                }
            }
        }
        quads = vertices.size() / 4;
        r.device->DrawPrimitiveUP(plat::kPrimQuadList, static_cast<std::uint32_t>(quads), vertices.data(),
                                  sizeof(Vertex));
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["quads"] = static_cast<double>(quads);
    state.SetItemsProcessed(state.iterations() * CellsInReach(field.camera));
}
BENCHMARK(BM_DrawGrass_PlainQuadArray)->Unit(benchmark::kMicrosecond);

}  // namespace
