// The navigation mesh's hot paths: the polygon under a point (with its height) on the sample
// map's yard (data/maps/kessa_yard_ht.dat, 260 triangles) and on a rolling 180 x 180 m terrain
// of 7200 planning triangles, each beside Detour's nearest-polygon query over the same
// triangles; one static 2D collision call of a soldier's step on the terrain, and on the yard
// alone beside sixteen copies of it; and the load's collapse of an N x N terrain's triangles
// into polygons, whose cost must grow with N squared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/math/KQFastMath.h"
#include "world/navmesh/NavigationMesh.h"

#if defined(TAVRIN_HAVE_DETOUR)
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#endif

namespace {

float Rolling(float x, float y) { return 2.0f * std::sin(x * 0.05f) * std::cos(y * 0.04f); }

// Planning triangles over a grid of quads, and probe points a metre above them.
struct Terrain {
    int across = 0, down = 0;
    float size = 1.0f, x0 = 0.0f, y0 = 0.0f;
    std::vector<float> heights;  // (across + 1) x (down + 1)
    std::vector<KQVector3> vertices;
    std::vector<std::uint16_t> triangles;  // three indices each
    std::vector<KQVector3> probes;

    float Height(float x, float y) const {
        const int i = std::clamp(static_cast<int>((x - x0) / size), 0, across);
        const int j = std::clamp(static_cast<int>((y - y0) / size), 0, down);
        return heights[i + j * (across + 1)];
    }

    void Build() {
        for (int j = 0; j <= down; ++j) {
            for (int i = 0; i <= across; ++i) {
                vertices.emplace_back(x0 + i * size, y0 + j * size, heights[i + j * (across + 1)]);
            }
        }
        for (int j = 0; j < down; ++j) {
            for (int i = 0; i < across; ++i) {
                const int stride = across + 1;
                const auto at = [stride](int a, int b) { return static_cast<std::uint16_t>(a + b * stride); };
                triangles.insert(triangles.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                triangles.insert(triangles.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
        // Points a metre above the ground, spread by a fixed sequence.
        std::uint32_t seed = 12345;
        for (int k = 0; k < 1024; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const float x = x0 + static_cast<float>(seed >> 8) / 16777216.0f * across * size;
            seed = seed * 1664525u + 1013904223u;
            const float y = y0 + static_cast<float>(seed >> 8) / 16777216.0f * down * size;
            probes.emplace_back(x, y, Height(x, y) + 1.0f);
        }
    }
};

const Terrain& GetRolling() {
    static const Terrain terrain = [] {
        Terrain t;
        t.across = t.down = 60;
        t.size = 3.0f;
        for (int j = 0; j <= t.down; ++j) {
            for (int i = 0; i <= t.across; ++i) t.heights.push_back(Rolling(i * t.size, j * t.size));
        }
        t.Build();
        return t;
    }();
    return terrain;
}

// The Kessa Valley yard: ten by thirteen one-metre cells from (8.4, -3.8).
const Terrain& GetYard() {
    static const Terrain terrain = [] {
        Terrain t;
        t.across = 10;
        t.down = 13;
        t.x0 = 8.4f;
        t.y0 = -3.8f;
        std::vector<float> file(10 * 13, 0.0f);
        std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/maps/kessa_yard_ht.dat", std::ios::binary);
        in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size() * 4));
        for (int j = 0; j <= t.down; ++j) {
            for (int i = 0; i <= t.across; ++i) t.heights.push_back(file[std::min(i, 9) + std::min(j, 12) * 10]);
        }
        t.Build();
        return t;
    }();
    return terrain;
}

NavigationMesh* BuildMesh(const Terrain& t) {
    KQFastMath::BuildTables();
    auto* built = new NavigationMesh();
    built->SetNumVertices(static_cast<std::uint16_t>(t.vertices.size()));
    for (std::uint16_t i = 0; i < t.vertices.size(); ++i) built->SetVertex(i, t.vertices[i]);
    const std::uint16_t count = static_cast<std::uint16_t>(t.triangles.size() / 3);
    built->SetNumBaseTriangles(count);
    for (std::uint16_t k = 0; k < count; ++k) {
        built->AddBaseTriangle(t.triangles[3 * k], t.triangles[3 * k + 1], t.triangles[3 * k + 2]);
    }
    built->Collapse(nullptr);
    return built;
}

NavigationMesh& GetMesh(const Terrain& (*terrain)()) {
    static NavigationMesh* rolling = BuildMesh(GetRolling());
    static NavigationMesh* yard = BuildMesh(GetYard());
    return terrain == &GetYard ? *yard : *rolling;
}

void BM_NavMesh_PolygonUnderPoint(benchmark::State& state, const Terrain& (*terrain)()) {
    NavigationMesh& mesh = GetMesh(terrain);
    const std::vector<KQVector3>& probes = terrain().probes;
    std::size_t k = 0;
    for (auto _ : state) {
        float height = 0.0f;
        benchmark::DoNotOptimize(mesh.GetMeshIndex(probes[k], &height));
        benchmark::DoNotOptimize(height);
        k = (k + 1) & 1023;
    }
    state.counters["polygons"] = mesh.GetNumPolygons();
}
BENCHMARK_CAPTURE(BM_NavMesh_PolygonUnderPoint, yard, &GetYard);
BENCHMARK_CAPTURE(BM_NavMesh_PolygonUnderPoint, rolling, &GetRolling);

void BM_NavMesh_StaticCollision2D(benchmark::State& state) {
    NavigationMesh& mesh = GetMesh(&GetRolling);
    const std::vector<KQVector3>& probes = GetRolling().probes;
    std::size_t k = 0;
    for (auto _ : state) {
        const KQVector3& from = probes[k];
        KQVector3 to = from + KQVector3(0.08f, 0.05f, 0.0f);  // one frame's walk
        benchmark::DoNotOptimize(mesh.StaticCollision2D(from, to, 0.35f, false, 0, true, true, false, false));
        benchmark::DoNotOptimize(to);
        k = (k + 1) & 1023;
    }
}
BENCHMARK(BM_NavMesh_StaticCollision2D);

// The same static 2D collision of a soldier's step in the yard, with the yard repeated
// range(0) times (a square of copies, side by side): a soldier's cost must not grow with
// the world around him.
const Terrain& GetYards(int copies) {
    static std::map<int, Terrain> made;  // nodes stay put, so answered references do
    if (auto found = made.find(copies); found != made.end()) return found->second;
    const Terrain& yard = GetYard();
    int side = 1;
    while (side * side < copies) ++side;
    Terrain t;
    t.across = yard.across * side;
    t.down = yard.down * side;
    t.x0 = yard.x0;
    t.y0 = yard.y0;
    for (int j = 0; j <= t.down; ++j) {
        for (int i = 0; i <= t.across; ++i) {
            const int yi = (i == t.across) ? yard.across : i % yard.across;
            const int yj = (j == t.down) ? yard.down : j % yard.down;
            t.heights.push_back(yard.heights[yi + yj * (yard.across + 1)]);
        }
    }
    t.Build();
    return made.emplace(copies, std::move(t)).first->second;
}

void BM_NavMesh_StaticCollision2D_Yards(benchmark::State& state) {
    const Terrain& world = GetYards(static_cast<int>(state.range(0)));
    NavigationMesh* mesh = BuildMesh(world);
    if (state.range(1) == 0) mesh->DropQueryIndex();
    const std::vector<KQVector3>& probes = GetYard().probes;  // steps in the first copy only
    std::size_t k = 0;
    for (auto _ : state) {
        const KQVector3& from = probes[k];
        KQVector3 to = from + KQVector3(0.08f, 0.05f, 0.0f);  // one frame's walk
        benchmark::DoNotOptimize(mesh->StaticCollision2D(from, to, 0.35f, false, 0, true, true, false, false));
        benchmark::DoNotOptimize(to);
        k = (k + 1) & 1023;
    }
    state.counters["triangles"] = static_cast<double>(world.triangles.size() / 3);
    state.counters["polygons"] = mesh->GetNumPolygons();
    delete mesh;
}
// range(1) 0: with the large polygons' cell index dropped (each polygon walked whole).
BENCHMARK(BM_NavMesh_StaticCollision2D_Yards)->Args({1, 1})->Args({16, 1})->Args({1, 0})->Args({16, 0});

// The whole build of an N x N quad terrain (2 N^2 triangles): triangles, merge, regions, grid.
void BM_NavMesh_Collapse(benchmark::State& state) {
    Terrain t;
    t.across = t.down = static_cast<int>(state.range(0));
    t.size = 3.0f;
    for (int j = 0; j <= t.down; ++j) {
        for (int i = 0; i <= t.across; ++i) t.heights.push_back(Rolling(i * t.size, j * t.size));
    }
    t.Build();
    std::uint32_t polygons = 0;
    for (auto _ : state) {
        NavigationMesh* mesh = BuildMesh(t);
        polygons = mesh->GetNumPolygons();
        delete mesh;
    }
    state.counters["triangles"] = static_cast<double>(t.triangles.size() / 3);
    state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMesh_Collapse)->Arg(12)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

#if defined(TAVRIN_HAVE_DETOUR)
// Detour over the same triangles, one polygon each (Detour's y is up).
struct DetourMesh {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;

    explicit DetourMesh(const Terrain& t) {
        const float cs = 0.1f, ch = 0.05f;
        const float bmin[3] = {t.x0, -3.0f, t.y0};
        const float bmax[3] = {t.x0 + t.across * t.size, 3.0f, t.y0 + t.down * t.size};
        std::vector<unsigned short> verts;
        for (const KQVector3& v : t.vertices) {
            verts.push_back(static_cast<unsigned short>(std::lround((v.x - bmin[0]) / cs)));
            verts.push_back(static_cast<unsigned short>(std::lround((v.z - bmin[1]) / ch)));
            verts.push_back(static_cast<unsigned short>(std::lround((v.y - bmin[2]) / cs)));
        }
        const int polyCount = static_cast<int>(t.triangles.size() / 3);
        std::vector<unsigned short> polys(static_cast<std::size_t>(polyCount) * 6, 0xffff);
        for (int p = 0; p < polyCount; ++p) {
            // Detour winds its polygons clockwise seen from above.
            polys[p * 6 + 0] = t.triangles[3 * p];
            polys[p * 6 + 1] = t.triangles[3 * p + 2];
            polys[p * 6 + 2] = t.triangles[3 * p + 1];
        }
        std::vector<unsigned short> flags(polyCount, 1);
        std::vector<unsigned char> areas(polyCount, 0);
        dtNavMeshCreateParams params{};
        params.verts = verts.data();
        params.vertCount = static_cast<int>(t.vertices.size());
        params.polys = polys.data();
        params.polyFlags = flags.data();
        params.polyAreas = areas.data();
        params.polyCount = polyCount;
        params.nvp = 3;
        params.walkableHeight = 1.8f;
        params.walkableRadius = 0.35f;
        params.walkableClimb = 0.5f;
        for (int i = 0; i < 3; ++i) {
            params.bmin[i] = bmin[i];
            params.bmax[i] = bmax[i];
        }
        params.cs = cs;
        params.ch = ch;
        params.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&params, &data, &size)) return;
        mesh = dtAllocNavMesh();
        if (dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) return;
        query = dtAllocNavMeshQuery();
        query->init(mesh, 2048);
    }
};

void BM_Detour_NearestPolygon(benchmark::State& state, const Terrain& (*terrain)()) {
    static DetourMesh rolling(GetRolling());
    static DetourMesh yard(GetYard());
    const DetourMesh& detour = terrain == &GetYard ? yard : rolling;
    if (!detour.query) {
        state.SkipWithError("Detour mesh not built");
        return;
    }
    const std::vector<KQVector3>& probes = terrain().probes;
    dtQueryFilter filter;
    const float extents[3] = {0.5f, 2.0f, 0.5f};
    std::size_t k = 0;
    for (auto _ : state) {
        const float centre[3] = {probes[k].x, probes[k].z, probes[k].y};
        dtPolyRef ref = 0;
        float nearest[3];
        detour.query->findNearestPoly(centre, extents, &filter, &ref, nearest);
        benchmark::DoNotOptimize(ref);
        k = (k + 1) & 1023;
    }
}
BENCHMARK_CAPTURE(BM_Detour_NearestPolygon, yard, &GetYard);
BENCHMARK_CAPTURE(BM_Detour_NearestPolygon, rolling, &GetRolling);
#endif

}  // namespace
