// One movie frame decoded and drawn through XMVPlayer beside the same frame decoded by the
// movie layer alone and copied into a texture with the device's own upload, in the same run
// (the renderer over the recording device, which draws nothing); and the heap blocks the
// player's frames leave. The intro of data/video plays, opened again when it ends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "frame/clock/KQClockMgr.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/movie/MovieDecoder.h"
#include "platform/movie/MovieInput.h"
#include "presentation/movie/XMVPlayer.h"
#include "render/BenchRenderer.h"

namespace {

// Simulated time in milliseconds, which only the player benchmark advances. It is not reset
// between runs, so a repeated run goes on from the last value and the clock never jumps back.
std::uint32_t gNow = 0;
std::uint32_t Now() { return gNow; }

// Each frame a movie frame later (30 a second).
constexpr std::uint32_t kFrameMs = 34;

void BM_MovieFrame_Player(benchmark::State& state) {
    tavrin::bench::BenchRenderer renderer;
    if (!renderer.device || !plat::SetDriveRoot('d', TAVRIN_SOURCE_DIR "/data")) {
        state.SkipWithError("no renderer or no data");
        return;
    }
    // Swapped in before Open, so that opening and playing read the same simulated clock. Each exit
    // below puts the previous source back.
    const KQTickSource previous = KQClockMgr::SetTickSource(&Now);
    XMVPlayer player;
    if (!player.Open("d:\\video\\intro.xmv", true)) {
        state.SkipWithError("the intro does not open");
        KQClockMgr::SetTickSource(previous);
        return;
    }
    std::int64_t frames = 0;
    std::int64_t reopened = 0;
    std::uint32_t before = LiveHeapBlocks();
    std::int64_t leftBlocks = 0;
    for (auto _ : state) {
        // 34 ms is slightly over 1000 / 30 = 33.3, so no step is shorter than a movie frame; after
        // 50 steps the clock stands at 1700 ms against 1667, one frame ahead.
        gNow += kFrameMs;
        player.Update();
        ++frames;
        if (!player.IsPlaying()) {
            state.PauseTiming();
            // Closes the count for the movie that just ended; `before` is read again after Open,
            // so blocks gained or lost by reopening stay out of the figure. The 64-bit cast keeps
            // a drop negative: 990 after 1000 gives -10.
            leftBlocks += static_cast<std::int64_t>(LiveHeapBlocks()) - before;
            player.Open("d:\\video\\intro.xmv", true);
            ++reopened;
            before = LiveHeapBlocks();
            state.ResumeTiming();
        }
    }
    // Adds the frames since the last reopening, as the loop can stop in the middle of a movie.
    leftBlocks += static_cast<std::int64_t>(LiveHeapBlocks()) - before;
    state.counters["heap_blocks_per_frame"] = frames > 0 ? static_cast<double>(leftBlocks) / static_cast<double>(frames) : 0.0;
    state.counters["movies"] = static_cast<double>(reopened);
    player.Close();
    player.ReleaseTextures();
    KQClockMgr::SetTickSource(previous);
}
BENCHMARK(BM_MovieFrame_Player)->Unit(benchmark::kMicrosecond);

void BM_MovieFrame_DecoderAndUpload(benchmark::State& state) {
    tavrin::bench::BenchRenderer renderer;
    std::ifstream in(TAVRIN_SOURCE_DIR "/data/video/intro.xmv", std::ios::binary);
    // The whole file is read ahead of the loop, which keeps disk access out of the timing. A
    // missing file leaves the string empty, which the next test catches.
    const std::string movie((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!renderer.device || movie.empty()) {
        state.SkipWithError("no renderer or no data");
        return;
    }
    plat::MovieMemoryInput input(reinterpret_cast<const std::uint8_t*>(movie.data()), movie.size());
    plat::MovieDecoder decoder;
    if (!decoder.Open(input)) {
        state.SkipWithError("the intro does not open");
        return;
    }
    const plat::MovieVideoDesc desc = decoder.GetVideoDesc();
    // Four bytes a pixel, in rows of width * 4 as passed to DecodeFrame. Widening the first factor
    // makes the whole product std::size_t.
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(desc.width) * desc.height * 4);
    plat::GfxTexture* texture = renderer.device->CreateTexture(desc.width, desc.height, nullptr);
    std::uint32_t now = 0;
    for (auto _ : state) {
        now += kFrameMs;
        const plat::MovieFrameResult result = decoder.DecodeFrame(now, picture.data(), desc.width * 4);
        if (result == plat::kMovieFrameNew) renderer.device->UpdateTexture(texture, picture.data());
        if (result == plat::kMovieFrameEnd || result == plat::kMovieFrameFailed) {
            state.PauseTiming();
            // The input is rewound before the decoder opens it again, and `now` restarts with it
            // because this loop hands the time to the decoder directly.
            input.Seek(0);
            decoder.Open(input);
            now = 0;
            state.ResumeTiming();
        }
    }
    renderer.device->DestroyTexture(texture);
}
BENCHMARK(BM_MovieFrame_DecoderAndUpload)->Unit(benchmark::kMicrosecond);

}  // namespace
