// A vehicle's routing of one frame on a path network of 255 nodes (a 15 x 17 grid of roads
// 20 m apart): the nearest point of the network to the vehicle and to its target, and two
// next-hop lookups. Beside it, the plain counterpart: one loop over the nodes finding the
// nearest to the vehicle (target: at most 3 times its time).
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "ai/VehiclePath.h"

namespace {

constexpr std::uint32_t kColumns = 15;
constexpr std::uint32_t kRows = 17;
constexpr float kSpacing = 20.0f;

struct Roads {
    Roads() {
        for (std::uint32_t r = 0; r < kRows; ++r)
            for (std::uint32_t c = 0; c < kColumns; ++c)
                path.AddNode(new VehiclePathNode(KQVector3(c * kSpacing, r * kSpacing, 0.0f), 0, 0.0f));
        for (std::uint32_t r = 0; r < kRows; ++r)
            for (std::uint32_t c = 0; c < kColumns; ++c) {
                VehiclePathNode* node = path.GetPoint(r * kColumns + c);
                if (c + 1 < kColumns) Join(node, path.GetPoint(r * kColumns + c + 1));
                if (r + 1 < kRows) Join(node, path.GetPoint((r + 1) * kColumns + c));
            }
        path.BuildRouteTable();
        // Vehicles and targets spread over the grid, off the roads.
        for (std::uint32_t i = 0; i < 64; ++i) {
            places.push_back(KQVector3(static_cast<float>((i * 37) % 280) + 3.0f, static_cast<float>((i * 53) % 320) + 4.0f, 0.0f));
        }
    }
    static void Join(VehiclePathNode* a, VehiclePathNode* b) {
        a->AddLink(b);
        b->AddLink(a);
    }
    VehiclePath path;
    std::vector<KQVector3> places;
};

Roads& TheRoads() {
    static Roads roads;
    return roads;
}

void BM_VehicleRouting_NearestPointsAndNextHops(benchmark::State& state) {
    Roads& roads = TheRoads();
    const std::uint32_t count = static_cast<std::uint32_t>(roads.places.size());
    std::uint32_t i = 0;
    for (auto _ : state) {
        const KQVector3& at = roads.places[i % count];
        const KQVector3& target = roads.places[(i + 17) % count];
        ++i;
        VehiclePathNode* nearA = nullptr;
        VehiclePathNode* nearB = nullptr;
        VehiclePathNode* targetA = nullptr;
        VehiclePathNode* targetB = nullptr;
        KQVector3 nearPoint, targetPoint;
        roads.path.FindNearestPoint(at, nearA, nearB, nearPoint, false);
        roads.path.FindNearestPoint(target, targetA, targetB, targetPoint, false);
        const VehiclePathNode* next = roads.path.GetNextNode(nearA, targetA);
        const VehiclePathNode* after = next ? roads.path.GetNextNode(next, targetA) : nullptr;
        benchmark::DoNotOptimize(after);
        benchmark::DoNotOptimize(nearPoint);
    }
}
BENCHMARK(BM_VehicleRouting_NearestPointsAndNextHops);

void BM_VehicleRouting_PlainNearestNodeLoop(benchmark::State& state) {
    Roads& roads = TheRoads();
    const std::uint32_t count = static_cast<std::uint32_t>(roads.places.size());
    std::uint32_t i = 0;
    for (auto _ : state) {
        const KQVector3& at = roads.places[i++ % count];
        const VehiclePathNode* best = nullptr;
        float bestDistance = FLT_MAX;
        for (std::uint32_t n = 0; n < roads.path.GetNumPoints(); ++n) {
            const VehiclePathNode* node = roads.path.GetPoint(n);
            const float d = at.DistanceSquared(node->GetPosition());
            if (d < bestDistance) {
                bestDistance = d;
                best = node;
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_VehicleRouting_PlainNearestNodeLoop);

}  // namespace
