// The renderer's cost per draw of making a material's state records device state (blend,
// alpha test, depth and one texture stage) on the recording backend, which only stores the
// values, beside the same states issued as raw GL calls on the headless context.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/gfx/GlDirectStates.h"
#include "platform/gfx/RecordingGfx.h"
#include "render/KQDirect3DRenderer.h"
#include "render/KQRenderStateRecords.h"
#include "render/KQRenderer.h"
#include "render/KQTextureStage.h"

namespace {

struct Material {
    KQBlendState blend;
    KQAlphaTestState alpha;
    KQDepthState depth;
    KQTextureStage stage;
};

void BM_StateRecordsPerDraw_Recording(benchmark::State& state) {
    plat::RecordingGfxSystem system;
    plat::SetGfxSystemOverride(&system);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    if (!renderer->Initialize(0, 8, "white.kqb")) {
        state.SkipWithError("the renderer did not start");
    } else {
        system.GetLastDevice()->SetRecording(false);
        const Material materials[2] = {
            {{1, 1, 0}, {1, 7, 0}, {1, 3, 1, 0, 0}, KQTextureStage(nullptr, 0, 1.0f, 1.0f, 0.0f, 0.0f, 0)},
            {{0, 2, 3}, {0, 4, 8}, {1, 1, 0, 0, 0}, KQTextureStage(nullptr, 3, 1.0f, 1.0f, 0.0f, 0.0f, 1)},
        };
        std::uint32_t draw = 0;
        for (auto _ : state) {
            const Material& m = materials[draw++ & 1];
            ApplyBlendState(m.blend);
            ApplyAlphaTestState(m.alpha);
            ApplyDepthState(m.depth);
            ApplyTextureStage(0, m.stage);
        }
    }
    delete renderer;
    plat::SetGfxSystemOverride(nullptr);
}
BENCHMARK(BM_StateRecordsPerDraw_Recording);

void BM_StateRecordsPerDraw_RawGl(benchmark::State& state) {
    std::unique_ptr<plat::GlDirectStates> gl(plat::GlDirectStates::Create());
    if (!gl) {
        state.SkipWithError("no headless GL");
        return;
    }
    std::uint32_t draw = 0;
    for (auto _ : state) gl->SetDrawStates(draw++ & 1);
}
BENCHMARK(BM_StateRecordsPerDraw_RawGl);

}  // namespace
