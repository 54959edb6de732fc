// The whole frame of the first sample mission as the program runs it: with the device that
// draws nothing (the engine's own frame), with the software rasteriser, and beside them the
// bare headless context that only clears and presents, measured in the same run; and the
// rasteriser's frame without the characters' drawing, and without the shadow maps.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

// Each program measures its own CPU time (user and system, every thread) over the second half
// of its frames, so start-up, the mission's load and the other processes on a shared machine
// stay out of the figure. The cheap frames run longer, so that the half measured is long
// beside the clock's grain.
constexpr int kFramesCheap = 600;
constexpr int kFramesDrawn = 120;

// The figure of a line "...frames A to B took X ms of the process's CPU time each" or
// "...X ms of CPU time a frame": X in seconds, negative when the text has none.
double SecondsIn(const std::string& text, const char* before) {
    const std::size_t end = text.rfind(before);
    if (end == std::string::npos) return -1.0;
    const std::size_t start = text.rfind(' ', end - 1);
    if (start == std::string::npos) return -1.0;
    try {
        return 1e-3 * std::stod(text.substr(start + 1, end - start - 1));
    } catch (...) {
        return -1.0;
    }
}

// The sample data with the mission's console lines (a development build runs them once the
// mission has loaded): a directory of links to the data's files beside the line's file.
std::string DataWithConsoleLine(const std::string& name, const std::string& line) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tavrin-bench-data-" + name);
    const char* const kLines = "autoexecSimulationConsole.txt";
    std::error_code error;
    fs::remove_all(dir, error);
    fs::create_directories(dir, error);
    for (const fs::directory_entry& entry : fs::directory_iterator(TAVRIN_SOURCE_DIR "/data", error)) {
        const fs::path name = entry.path().filename();
        if (name != kLines) fs::create_directory_symlink(entry.path(), dir / name, error);
    }
    std::ofstream(dir / kLines) << line << "\n";
    return dir.string();
}

// The program on m01, pad-scripted so that every run plays the same, with that device and
// data: its CPU seconds a frame from the frame limit's line of its log; negative when the run
// failed.
double MissionFrameSeconds(const std::string& gfx, int frames, const std::string& data = TAVRIN_SOURCE_DIR "/data",
                           const std::string& name = "") {
    const std::filesystem::path runDir =
        std::filesystem::temp_directory_path() / ("tavrin-bench-frame-" + gfx + name);
    const std::string command = std::string(TAVRIN_PROGRAM) + " --data " + data + " --run-dir " +
                                runDir.string() + " --headless --fixed-step --gfx " + gfx + " --frames " +
                                std::to_string(frames) + " --input-script " TAVRIN_SOURCE_DIR
                                "/data/input/m01_kill.txt -mission m01_kessa_pumphouse >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return -1.0;
    std::ifstream log(runDir / "KV2.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return SecondsIn(text, " ms of the process's CPU time each");
}

// The bare context's CPU seconds a frame, from its closing line; negative when it failed.
double BareFrameSeconds(int frames) {
    const std::string command = std::string(TAVRIN_BARE_CONTEXT) + " " + std::to_string(frames) + " 2>/dev/null";
    std::FILE* out = popen(command.c_str(), "r");
    if (!out) return -1.0;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    if (pclose(out) != 0) return -1.0;
    return SecondsIn(text, " ms of CPU time a frame");
}

// The time reported is the engine's own frame (the null device); the counters give the frame
// with the rasteriser and the bare context's, in milliseconds, and the ratios between them.
void BM_WholeFrame_M01(benchmark::State& state) {
    double engine = 0.0;
    double rasteriser = 0.0;
    double bare = 0.0;
    for (auto _ : state) {
        engine = MissionFrameSeconds("null", kFramesCheap);
        rasteriser = MissionFrameSeconds("gl", kFramesDrawn);
        bare = BareFrameSeconds(kFramesCheap);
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

// The rasteriser's frame as above (the time reported), beside the same frame with one drawing
// switched off by its console variable: the ratio of the two is the share the rest holds.
void RasteriserFrameWithout(benchmark::State& state, const char* name, const char* line) {
    const std::string all = DataWithConsoleLine("all", "");
    const std::string without = DataWithConsoleLine(name, line);
    double full = 0.0;
    double part = 0.0;
    for (auto _ : state) {
        full = MissionFrameSeconds("gl", kFramesDrawn, all, "all");
        part = MissionFrameSeconds("gl", kFramesDrawn, without, name);
        if (full < 0.0 || part < 0.0) {
            state.SkipWithError("a run of the program failed");
            return;
        }
        state.SetIterationTime(full);
    }
    state.counters["without_ms"] = 1000.0 * part;
    state.counters["without_of_frame"] = full > 0.0 ? part / full : 0.0;
}

// The characters' drawing: the frame without it ("drawActorGeometry 0").
void BM_RasteriserFrame_M01_Actors(benchmark::State& state) {
    RasteriserFrameWithout(state, "noactors", "drawActorGeometry 0");
}
BENCHMARK(BM_RasteriserFrame_M01_Actors)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The shadow-mapped lights: the frame with none rendered ("shadowMapNumLights 0").
void BM_RasteriserFrame_M01_ShadowMaps(benchmark::State& state) {
    RasteriserFrameWithout(state, "noshadowmaps", "shadowMapNumLights 0");
}
BENCHMARK(BM_RasteriserFrame_M01_ShadowMaps)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
