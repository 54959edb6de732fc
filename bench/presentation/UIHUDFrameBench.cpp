// One player's view of m01's Action phase (DrawCamera) with the device that draws nothing,
// with its HUD (the panels of the action interface: weapon panel, radar, markers, icon,
// reticule, threats) beside the same view with the action interface off, in the same run:
// the ratio of the two is what the HUD costs a view; and the heap blocks its frames leave.
#include <benchmark/benchmark.h>

#include "BenchHeap.h"
#include "RunningMission.h"
#include "presentation/display/VokDisplayMgr.h"

namespace {

void DrawOneView(VokDisplayMgr& display) {
    display.BeginScene();
    display.DrawCamera(false, 0, 0, 1, true, 0, 0.0f);
    display.EndScene();
}

void RunViews(benchmark::State& state, bool hud) {
    // A second of play: the simulation runs and its cameras have handed their views over.
    fuzz_mission::Frames(60);
    VokDisplayMgr* display = VokDisplayMgr::Get();
    if (!display) {
        state.SkipWithError("no display");
        return;
    }
    display->SetActionInterfaceVisible(hud);
    DrawOneView(*display);
    const std::uint32_t before = LiveHeapBlocks();
    std::int64_t frames = 0;
    for (auto _ : state) {
        DrawOneView(*display);
        ++frames;
    }
    const std::uint32_t after = LiveHeapBlocks();
    display->SetActionInterfaceVisible(true);
    state.counters["heap_blocks_per_frame"] =
        frames > 0 ? static_cast<double>(static_cast<std::int64_t>(after) - before) / static_cast<double>(frames) : 0.0;
}

void BM_DrawCameraWithHUD_M01(benchmark::State& state) { RunViews(state, true); }
BENCHMARK(BM_DrawCameraWithHUD_M01)->Unit(benchmark::kMicrosecond);

// The counterpart: the same view without the action interface.
void BM_DrawCameraWithoutHUD_M01(benchmark::State& state) { RunViews(state, false); }
BENCHMARK(BM_DrawCameraWithoutHUD_M01)->Unit(benchmark::kMicrosecond);

}  // namespace
