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
            {{kBlend_Off, kBlendFactor_One, kBlendFactor_Zero},
             {kAlphaTest_Off, kCompare_Always, 0},
             {kDepth_On, kCompare_LessEqual, kDepthWrite_On, 0, 0},
             KQTextureStage(nullptr, kAddress_Wrap, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Point)},
            {{kBlend_On, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha},
             {kAlphaTest_On, kCompare_Greater, 8},
             {kDepth_On, kCompare_Less, kDepthWrite_Off, 0, 0},
             KQTextureStage(nullptr, kAddress_Clamp, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Linear)},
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
