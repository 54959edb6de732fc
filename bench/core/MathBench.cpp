// Speed of the table-driven roots against the library's, and of the 4x3 matrix product
// and point transform (with the 4x4 forms beside them). Each fast-root benchmark also
// reports std_ns, fast_ns and speedup (std / fast) measured over the same inputs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "core/math/KQFastMath.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix43.h"
#include "core/math/KQQuat.h"

namespace {

// Builds the fast-root tables and 4096 inputs on the first call, then hands out the same vector.
// Each value is 1.0031 times the one before, so they run from 0.001 to about 320 in equal ratios.
// None is zero, so the reciprocal roots never divide by zero.
const std::vector<float>& Inputs() {
    static const std::vector<float> inputs = [] {
        KQFastMath::BuildTables();
        std::vector<float> v;
        float x = 0.001f;
        for (int i = 0; i < 4096; ++i, x *= 1.0031f) v.push_back(x);
        return v;
    }();
    return inputs;
}

// Root is deduced as a function pointer for the roots ReportRatio passes, so the fast and library
// versions run through the same instantiation.
template <typename Root>
double NanosecondsPerRoot(Root root) {
    // Fetched before the clock starts, so that building the tables and inputs isn't timed.
    const std::vector<float>& in = Inputs();
    const int rounds = 200;
    float sum = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (float x : in) sum += root(x);
    const auto stop = std::chrono::steady_clock::now();
    // Without a use of the sum the compiler could drop both loops.
    benchmark::DoNotOptimize(sum);
    // 200 rounds of 4096 inputs make 819,200 roots, so a span of 1,638,400 ns would give 2 ns per
    // root.
    return std::chrono::duration<double, std::nano>(stop - start).count() / (static_cast<double>(rounds) * in.size());
}

// These four wrappers share one plain signature, so each can be a template argument; std::sqrt
// itself is overloaded.
float FastSqrt(float x) { return KQFastMath::Sqrt(x); }
float StdSqrt(float x) { return std::sqrt(x); }
float FastInvSqrt(float x) { return KQFastMath::InvSqrt(x); }
float StdInvSqrt(float x) { return 1.0f / std::sqrt(x); }

// The root is a template argument here, so the call target is known at compile time.
template <float (*Root)(float)>
void RunRoots(benchmark::State& state) {
    const std::vector<float>& in = Inputs();
    for (auto _ : state) {
        float sum = 0.0f;
        for (float x : in) sum += Root(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

template <float (*Fast)(float), float (*Std)(float)>
void ReportRatio(benchmark::State& state) {
    // Runs after the benchmark loop has ended, so these extra passes feed the counters and not the
    // benchmark's own time.
    const double fast = NanosecondsPerRoot(Fast);
    const double standard = NanosecondsPerRoot(Std);
    state.counters["fast_ns"] = fast;
    state.counters["std_ns"] = standard;
    state.counters["speedup"] = standard / fast;
}

void BM_Sqrt_KQFastMath(benchmark::State& state) {
    RunRoots<FastSqrt>(state);
    ReportRatio<FastSqrt, StdSqrt>(state);
}
void BM_Sqrt_std(benchmark::State& state) { RunRoots<StdSqrt>(state); }
void BM_InvSqrt_KQFastMath(benchmark::State& state) {
    RunRoots<FastInvSqrt>(state);
    ReportRatio<FastInvSqrt, StdInvSqrt>(state);
}
void BM_InvSqrt_std(benchmark::State& state) { RunRoots<StdInvSqrt>(state); }

BENCHMARK(BM_Sqrt_KQFastMath);
BENCHMARK(BM_Sqrt_std);
BENCHMARK(BM_InvSqrt_KQFastMath);
BENCHMARK(BM_InvSqrt_std);

// A chain of products, as a skeleton or scene walk forms them.
template <typename Matrix>
void RunProducts(benchmark::State& state) {
    Inputs();  // builds the tables used by the rotation builders
    std::vector<Matrix> parts;
    for (int i = 0; i < 64; ++i) {
        // x stays 1, so the vector never has zero length as i runs from 0 to 63.
        Matrix m(KQQuat(KQVector3(1.0f, 0.5f * i, 2.0f), 0.1f * i));
        m = Translate(m, 0.1f * i, -0.2f, 0.3f);
        parts.push_back(m);
    }
    for (auto _ : state) {
        // Each iteration starts a new matrix, so a chain never multiplies into the result of the
        // previous one.
        Matrix world;
        for (const Matrix& part : parts) world *= part;
        benchmark::DoNotOptimize(world);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(parts.size()));
}

template <typename Matrix>
void RunPointTransforms(benchmark::State& state) {
    // Called for its side effect before the rotation is built; the inputs go unused here.
    Inputs();
    Matrix m(KQQuat(KQVector3(1.0f, 2.0f, 3.0f), 0.7f));
    m = Translate(m, 1.0f, 2.0f, 3.0f);
    std::vector<KQVector3> points;
    for (int i = 0; i < 1024; ++i) points.emplace_back(0.1f * i, -0.05f * i, 1.0f);
    for (auto _ : state) {
        // Summing the 1024 results ties each transform to a value that is kept.
        KQVector3 sum(0.0f, 0.0f, 0.0f);
        for (const KQVector3& p : points) sum += m.TransformPoint(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
}

void BM_Multiply_KQMatrix43(benchmark::State& state) { RunProducts<KQMatrix43>(state); }
void BM_Multiply_KQMatrix(benchmark::State& state) { RunProducts<KQMatrix>(state); }
void BM_TransformPoint_KQMatrix43(benchmark::State& state) { RunPointTransforms<KQMatrix43>(state); }
void BM_TransformPoint_KQMatrix(benchmark::State& state) { RunPointTransforms<KQMatrix>(state); }

BENCHMARK(BM_Multiply_KQMatrix43);
BENCHMARK(BM_Multiply_KQMatrix);
BENCHMARK(BM_TransformPoint_KQMatrix43);
BENCHMARK(BM_TransformPoint_KQMatrix);

}  // namespace
