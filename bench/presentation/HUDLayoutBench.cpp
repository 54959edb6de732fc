// The HUD layout's converters over 10 000 rectangles (anchored right and bottom, as the
// weapon panel places its quads) beside the same snapping arithmetic written inline, in the
// same run: the ratio of the two is what the converters' calls cost.
#include <benchmark/benchmark.h>

#include <cmath>

#include "presentation/hud/HUDLayout.h"

namespace {

constexpr int kRects = 10000;

KQScreenRectF RectOf(int i) {
    const float x = static_cast<float>(i % 600) / 640.0f, y = static_cast<float>(i % 440) / 480.0f;
    return KQScreenRectF{x, y, x + 23.0f / 640.0f, y + 22.0f / 480.0f};
}

void BM_HUDRectRightBottom(benchmark::State& state) {
    HUDSetScreenSize(320, 240);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kRects; ++i) {
            const KQScreenRectF r = HUDRectRightBottom(RectOf(i));
            sum += r.left + r.top + r.right + r.bottom;
        }
        benchmark::DoNotOptimize(sum);
    }
    HUDSetScreenSize(640, 480);
}
BENCHMARK(BM_HUDRectRightBottom)->Unit(benchmark::kMicrosecond);

// The counterpart: the anchored, snapped and offset edges computed in the loop.
void BM_HUDRectRightBottomInline(benchmark::State& state) {
    const float width = 320.0f, height = 240.0f;
    const auto snap = [](float v) { return std::floor(std::ceil(v - 0.5f)); };
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < kRects; ++i) {
            const KQScreenRectF f = RectOf(i);
            const float left = (width - (snap((1.0f - f.left) * 640.0f) + 0.53125f)) / width;
            const float right = (width - (snap((1.0f - f.right) * 640.0f) + 0.53125f)) / width;
            const float top = (height - (snap((1.0f - f.top) * 480.0f) + 0.53125f)) / height;
            const float bottom = (height - (snap((1.0f - f.bottom) * 480.0f) + 0.53125f)) / height;
            sum += left + top + right + bottom;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_HUDRectRightBottomInline)->Unit(benchmark::kMicrosecond);

}  // namespace
