// The path finder's search: FindPath for 64 start and end pairs on the sample map's yard (its
// ground heights as planning triangles) and on a 200 x 200 m checkerboard of 2 m rooms (each
// room its own polygon). Beside each, the textbook counterpart over the same polygons: an A*
// from polygon to polygon through their centres with std::priority_queue and std::vector
// bookkeeping and the same straight-line heuristic (target: at most 1.5 times its time, and
// no heap block taken by a search: the "heap blocks" counter).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "core/math/KQFastMath.h"
#include "unitai/PathFinder.h"
#include "world/navmesh/NavigationMesh.h"

namespace {

struct Mesh {
    NavigationMesh mesh;
    std::vector<std::pair<KQVector3, KQVector3>> pairs;
};

// n x n quads of side size from (x0, y0), each quad's two triangles tagged by tag(i, j), at the
// height height(x, y); then 64 pairs of points inside it, drawn from a fixed sequence.
void Build(Mesh& out, float x0, float y0, int n, float size, const std::function<std::uint32_t(int, int)>& tag,
           const std::function<float(int, int)>& height) {
    KQFastMath::BuildTables();
    out.mesh.SetNumVertices(static_cast<std::uint16_t>((n + 1) * (n + 1)));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            out.mesh.SetVertex(static_cast<std::uint16_t>(i + j * (n + 1)), KQVector3(x0 + size * i, y0 + size * j, height(i, j)));
    out.mesh.SetNumBaseTriangles(static_cast<std::uint16_t>(2 * n * n));
    std::uint16_t t = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const auto at = [n](int a, int b) { return static_cast<std::uint16_t>(a + b * (n + 1)); };
            out.mesh.AddBaseTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            out.mesh.SetBaseTriangleTag(t++, tag(i, j));
            out.mesh.AddBaseTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            out.mesh.SetBaseTriangleTag(t++, tag(i, j));
        }
    out.mesh.Collapse(nullptr);
    std::uint32_t seed = 24301;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    const float span = size * n;
    while (out.pairs.size() < 64) {
        const KQVector3 a(x0 + span * (0.02f + 0.96f * next()), y0 + span * (0.02f + 0.96f * next()), 0.0f);
        const KQVector3 b(x0 + span * (0.02f + 0.96f * next()), y0 + span * (0.02f + 0.96f * next()), 0.0f);
        const std::uint16_t pa = out.mesh.GetMeshIndex(a), pb = out.mesh.GetMeshIndex(b);
        if (pa != kInvalidArrayIndex16 && pb != kInvalidArrayIndex16 && pa != pb) out.pairs.emplace_back(a, b);
    }
}

const Mesh& Checkerboard() {
    static Mesh mesh;
    if (mesh.pairs.empty())
        Build(
            mesh, -100.0f, -100.0f, 100, 2.0f, [](int i, int j) -> std::uint32_t { return (i + j) % 2 ? 0x400u : 0x800u; },
            [](int, int) { return 0.0f; });
    return mesh;
}

// The yard: the sample map's ten by thirteen one-metre height cells (repeated to a square of
// 13), its cells in strips of rising tags so that the mesh keeps rooms to cross.
const Mesh& Yard() {
    static Mesh mesh;
    if (!mesh.pairs.empty()) return mesh;
    std::vector<float> heights(10 * 13, 0.0f);
    const char* source = std::getenv("TAVRIN_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : TAVRIN_SOURCE_DIR) + "/data/maps/kessa_yard_ht.dat", std::ios::binary);
    in.read(reinterpret_cast<char*>(heights.data()), static_cast<std::streamsize>(heights.size() * 4));
    const auto height = [&heights](int x, int y) { return heights[std::min(x, 9) + std::min(y, 12) * 10]; };
    Build(
        mesh, 8.4f, -3.8f, 13, 1.0f, [](int i, int j) -> std::uint32_t { return (i + 2 * j) % 3 ? 0x400u : 0x800u; },
        height);
    return mesh;
}

// The textbook A*: polygons as nodes at their centres, neighbours across shared edges.
float TextbookAStar(const NavigationMesh& mesh, const KQVector3& start, const KQVector3& end) {
    const std::uint16_t from = mesh.GetMeshIndex(start), to = mesh.GetMeshIndex(end);
    const std::uint16_t n = mesh.GetNumPolygons();
    std::vector<float> g(n, 1e30f);
    std::vector<std::uint16_t> parent(n, kInvalidArrayIndex16);
    std::vector<char> closed(n, 0);
    std::vector<KQVector3> centres(n);
    std::vector<char> centred(n, 0);
    const auto centre = [&](std::uint16_t p) -> const KQVector3& {
        if (!centred[p]) centres[p] = mesh.GetPolygonCenter(p), centred[p] = 1;
        return centres[p];
    };
    const auto distance = [](const KQVector3& a, const KQVector3& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    using Entry = std::pair<float, std::uint16_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    g[from] = 0.0f;
    open.emplace(distance(centre(from), end), from);
    while (!open.empty()) {
        const std::uint16_t p = open.top().second;
        open.pop();
        if (closed[p]) continue;
        closed[p] = 1;
        if (p == to) return g[p];
        for (std::uint16_t k = 0; k < mesh.GetNumPolygonEdges(p); ++k) {
            const std::uint16_t q = mesh.GetOtherPolygon(mesh.GetPolygonEdge(p, k), p);
            if (q == kInvalidArrayIndex16 || closed[q]) continue;
            const float cost = g[p] + distance(centre(p), centre(q));
            if (cost < g[q]) {
                g[q] = cost;
                parent[q] = p;
                open.emplace(cost + distance(centre(q), end), q);
            }
        }
    }
    return -1.0f;
}

void Ours(benchmark::State& state, const Mesh& mesh) {
    PathFinder finder;
    finder.AllocateBuffers(&mesh.mesh);
    std::size_t i = 0, found = 0;
    const std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        const auto& [a, b] = mesh.pairs[i++ % mesh.pairs.size()];
        found += finder.FindPath(a, b, 0.7f, nullptr, nullptr, 0, false);
        benchmark::DoNotOptimize(finder.GetPathCost());
    }
    state.counters["heap blocks"] = static_cast<double>(LiveHeapBlocks() - before);
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

void Textbook(benchmark::State& state, const Mesh& mesh) {
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [a, b] = mesh.pairs[i++ % mesh.pairs.size()];
        benchmark::DoNotOptimize(TextbookAStar(mesh.mesh, a, b));
    }
}

void BM_PathFinder_Checkerboard(benchmark::State& state) { Ours(state, Checkerboard()); }
void BM_TextbookAStar_Checkerboard(benchmark::State& state) { Textbook(state, Checkerboard()); }
void BM_PathFinder_Yard(benchmark::State& state) { Ours(state, Yard()); }
void BM_TextbookAStar_Yard(benchmark::State& state) { Textbook(state, Yard()); }

BENCHMARK(BM_PathFinder_Yard);
BENCHMARK(BM_TextbookAStar_Yard);
BENCHMARK(BM_PathFinder_Checkerboard);
BENCHMARK(BM_TextbookAStar_Checkerboard);

}  // namespace
