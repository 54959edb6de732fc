// Rebuilding the collision grid over 500 soldiers and vehicles spread over a 400 m map,
// beside the well-known way of binning: a std::vector of cells, each a std::vector of the
// bodies in it, cleared and refilled every frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/KQBoundbox.h"
#include "core/math/KQRandom.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/grid/SimCollisionGrid.h"

namespace {

// Builds a linked list of bodies at repeatable random places and times how long it takes to sort
// them into cells, once by the grid and once by vectors. Both benchmarks construct their own
// Bodies from the same seed, so they bin the same layout. The list between the head and tail
// sentinels is the input to both, and it is not changed while timing runs.
constexpr std::uint32_t kBodies = 500;
constexpr float kMapSize = 400.0f;

class GridBody : public VokSimController {
public:
    // The flag decides class ID and kind together, so a body is always either human or vehicle,
    // never both.
    explicit GridBody(bool vehicle) : VokSimController(KQString()), mVehicle(vehicle) {}
    std::uint16_t GetClassID() const override { return mVehicle ? 40 : 26; }
    void Initialize(KQObject*) override {}
    void Update() override {}
    bool IsSimHuman() const override { return !mVehicle; }
    bool IsSimVehicle() const override { return mVehicle; }
    bool mVehicle;
};

// kBodies linked between two sentinels, one in ten a vehicle, at random places.
struct Bodies {
    VokSimController head{KQString()};
    VokSimController tail{KQString()};
    std::vector<std::unique_ptr<GridBody>> bodies;
    std::vector<KQVector3> positions;
    KQBoundbox box;

    Bodies() {
        const std::array<KQVector3, 2> corners{KQVector3(0, 0, -50), KQVector3(kMapSize, kMapSize, 200)};
        box.SetFromPoints(2, corners.data());
        KQRandom random;
        random.Seed(7);
        VokSimController* prev = &head;
        for (std::uint32_t i = 0; i < kBodies; ++i) {
            auto body = std::make_unique<GridBody>(i % 10 == 0);
            const KQVector3 at(random.FloatRange(0, kMapSize), random.FloatRange(0, kMapSize), 0.0f);
            body->SetPosition(at);
            positions.push_back(at);
            // Sets the next link of the previous node and passes its own back link through
            // unchanged. For the first body that node is the head sentinel.
            prev->SetListLinks(prev->GetPrev(), body.get());
            body->SetListLinks(prev, nullptr);
            prev = body.get();
            bodies.push_back(std::move(body));
        }
        prev->SetListLinks(prev->GetPrev(), &tail);
        tail.SetListLinks(prev, nullptr);
    }
    // Clears the links of the bodies before the vector destroys them, so no body is destroyed
    // while still linked to a neighbour.
    ~Bodies() {
        for (auto& body : bodies) body->SetListLinks(nullptr, nullptr);
    }
};

void BM_CollisionGridRebuild(benchmark::State& state) {
    Bodies world;
    SimCollisionGrid grid;
    for (auto _ : state) {
        grid.Rebuild(world.box, &world.head, &world.tail);
        benchmark::DoNotOptimize(grid.GetHead(10, 10));
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_CollisionGridRebuild);

// The same binning into vectors of vectors (their storage kept between frames).
void BM_VectorBinsRebuild(benchmark::State& state) {
    Bodies world;
    std::vector<std::vector<VokSimController*>> cells(SimCollisionGrid::kCollisionGridWidth *
                                                      SimCollisionGrid::kCollisionGridWidth);
    for (auto _ : state) {
        // clear() keeps each cell's capacity, so later frames seldom need to allocate.
        for (auto& cell : cells) cell.clear();
        for (VokSimController* c = world.head.GetNext(); c && c != &world.tail; c = c->GetNext()) {
            std::uint32_t x = 0, y = 0;
            // A body for which GetCell returns false goes into no cell. Cells are stored by x
            // first, so cell (10, 10) is at ten widths plus 10.
            if (SimCollisionGrid::GetCell(world.box, c->GetWorldPosition(), x, y))
                cells[x * SimCollisionGrid::kCollisionGridWidth + y].push_back(c);
        }
        benchmark::DoNotOptimize(cells[10 * SimCollisionGrid::kCollisionGridWidth + 10].data());
    }
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_VectorBinsRebuild);

}  // namespace
