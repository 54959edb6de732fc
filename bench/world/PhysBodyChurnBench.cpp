// Adding and removing 1,000 fixed spheres in the physics layer's world (its counted limit,
// filter and broad phase sized for the most collidables) beside a bare kit world of the kit's
// defaults doing the same: the difference is the layer's overhead on a body's way in and out.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

namespace {

constexpr int kBodies = 1000;

void BM_LayerWorldAddRemove1000(benchmark::State& state) {
    plat::phys::World world{plat::phys::WorldDesc()};
    auto* sphere = new plat::phys::SphereShape(0.2f);
    std::vector<std::unique_ptr<plat::phys::RigidBody>> bodies;
    for (int i = 0; i < kBodies; ++i) {
        plat::phys::BodyDesc desc;
        desc.shape = sphere;
        for (float& p : desc.position) p = -900.0f + 1.5f * static_cast<float>(i);
        bodies.push_back(std::make_unique<plat::phys::RigidBody>(desc));
    }
    for (auto _ : state) {
        for (auto& body : bodies) world.AddBody(body.get());
        for (auto it = bodies.rbegin(); it != bodies.rend(); ++it) world.RemoveBody(it->get());
    }
    if (world.GetNumBodies() != 0) state.SkipWithError("bodies left in the world");
    state.SetItemsProcessed(state.iterations() * kBodies);
    bodies.clear();
    sphere->RemoveReference();
}
BENCHMARK(BM_LayerWorldAddRemove1000)->Unit(benchmark::kMicrosecond);

void BM_KitWorldAddRemove1000(benchmark::State& state) {
    plat::phys::KitBodyWorld world(kBodies);
    for (auto _ : state) {
        world.AddAll();
        world.RemoveAll();
    }
    if (world.GetNumObjects() != 0) state.SkipWithError("bodies left in the world");
    state.SetItemsProcessed(state.iterations() * kBodies);
}
BENCHMARK(BM_KitWorldAddRemove1000)->Unit(benchmark::kMicrosecond);

}  // namespace
