// The UI manager's whole frame of m01's Action phase with the device that draws nothing,
// beside the display's own scene draw alone (what the frame was before the UI manager drew
// it), measured in the same run; and the heap blocks the manager's frame leaves. The frame
// carries what the scene draw never did: its children's updates (the effects' particles,
// the sound manager's mix) and the screens, texts and debug shapes over the views.
#include <benchmark/benchmark.h>

#include "BenchHeap.h"
#include "RunningMission.h"
#include "hud/IVokDisplayMgr.h"
#include "presentation/uimgr/VokUIMgr.h"
#include "render/KQRenderer.h"
#include "sim/IVokSimulationMgr.h"

namespace {

// The scene of the first player's view between the renderer's begin and present, as the
// display drew it on its own.
void BM_DisplaySceneDraw_M01(benchmark::State& state) {
    // A second of play: the simulation runs and its cameras have handed their views over.
    fuzz_mission::Frames(60);
    IVokDisplayMgr* display = IVokDisplayMgr::Find();
    for (auto _ : state) {
        display->BeginScene();
        display->DrawViews();
        display->EndScene();
    }
}
BENCHMARK(BM_DisplaySceneDraw_M01)->Unit(benchmark::kMicrosecond);

// The UI manager's frame: the scene begun, its children updated, the views, the screens, the
// texts and the debug shapes drawn, and presented. The counter is the live heap blocks the
// frames left behind, per frame.
void BM_UIManagerFrame_M01(benchmark::State& state) {
    fuzz_mission::Frames(60);
    VokUIMgr* ui = VokUIMgr::Get();
    ui->Update();
    const std::uint32_t before = LiveHeapBlocks();
    std::int64_t frames = 0;
    for (auto _ : state) {
        ui->Update();
        ++frames;
    }
    const std::uint32_t after = LiveHeapBlocks();
    state.counters["views_drawn"] = IVokSimulationMgr::Get()->IsSimulationRunning() ? 1.0 : 0.0;
    state.counters["heap_blocks_per_frame"] =
        frames > 0 ? static_cast<double>(static_cast<std::int64_t>(after) - before) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_UIManagerFrame_M01)->Unit(benchmark::kMicrosecond);

}  // namespace
