// The whole frame of the first sample mission as the program runs it: with the device that
// draws nothing (the engine's own frame), with the software rasteriser, and beside them the
// bare headless context that only clears and presents, measured in the same run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A run of a shorter and of a longer length: their difference over the frames between them
// is one frame, start-up and shutdown cancelling out. The start-up's own spread is tens of
// milliseconds of CPU, so the frames that cost about a millisecond run 600 frames longer; the
// rasteriser's, at tens of milliseconds each, 60.
constexpr int kShortRun = 30;
constexpr int kLongRunCheap = 630;
constexpr int kLongRunDrawn = 90;

// The CPU seconds (user and system, every thread) of the processes this one has waited for.
double ChildrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The CPU seconds of one run of the command, its output dropped; negative when it failed. CPU
// time, not wall time: on a shared machine the wall clock also counts the other processes' turns.
double RunSeconds(const std::string& command) {
    const double before = ChildrenSeconds();
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    const double seconds = ChildrenSeconds() - before;
    return status == 0 ? seconds : -1.0;
}

// The program on m01, pad-scripted so that every run plays the same, with that device.
std::string MissionRun(const std::string& gfx, int frames) {
    const std::filesystem::path runDir = std::filesystem::temp_directory_path() / ("tavrin-bench-frame-" + gfx);
    return std::string(TAVRIN_PROGRAM) + " --data " TAVRIN_SOURCE_DIR "/data --run-dir " + runDir.string() +
           " --headless --fixed-step --gfx " + gfx + " --frames " + std::to_string(frames) +
           " --input-script " TAVRIN_SOURCE_DIR "/data/input/m01_kill.txt -mission m01_kessa_pumphouse";
}

std::string BareRun(int frames) { return std::string(TAVRIN_BARE_CONTEXT) + " " + std::to_string(frames); }

// One frame's seconds by that command maker; negative when a run failed.
template <typename Command>
double FrameSeconds(Command command, int longRunFrames) {
    const double shortRun = RunSeconds(command(kShortRun));
    const double longRun = RunSeconds(command(longRunFrames));
    if (shortRun < 0.0 || longRun < 0.0) return -1.0;
    return std::max(longRun - shortRun, 0.0) / (longRunFrames - kShortRun);
}

// The time reported is the engine's own frame (the null device); the counters give the frame
// with the rasteriser and the bare context's, in milliseconds, and the ratios between them.
void BM_WholeFrame_M01(benchmark::State& state) {
    double engine = 0.0;
    double rasteriser = 0.0;
    double bare = 0.0;
    for (auto _ : state) {
        engine = FrameSeconds([](int frames) { return MissionRun("null", frames); }, kLongRunCheap);
        rasteriser = FrameSeconds([](int frames) { return MissionRun("gl", frames); }, kLongRunDrawn);
        bare = FrameSeconds(BareRun, kLongRunCheap);
        if (engine < 0.0 || rasteriser < 0.0 || bare < 0.0) {
            state.SkipWithError("a run of the program or of the bare context failed");
            return;
        }
        state.SetIterationTime(engine);
    }
    state.counters["null_ms"] = 1000.0 * engine;
    state.counters["rasteriser_ms"] = 1000.0 * rasteriser;
    state.counters["bare_ms"] = 1000.0 * bare;
    state.counters["null_of_rasteriser"] = rasteriser > 0.0 ? engine / rasteriser : 0.0;
    state.counters["bare_of_rasteriser"] = rasteriser > 0.0 ? bare / rasteriser : 0.0;
}
BENCHMARK(BM_WholeFrame_M01)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
