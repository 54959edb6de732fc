// The physics layer's overhead on what destructible objects and rigid bodies ask of it, each
// beside the same work in a bare kit world (target: the layer at 0.8 of the bare rate or
// better):
// - a 60-piece object breaking: its pieces (made from construction records with their volume
//   inertia) added in one batch with the stiff springs that tie them in a chain, then 60
//   steps, then everything out again; the kit's counterpart uses its point-to-point joint;
// - 100 rigid bodies resting on the ground, one step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysConstraint.h"
#include "platform/physics/PhysKitWorlds.h"
#include "platform/physics/PhysMass.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysWorld.h"

namespace {

using namespace plat::phys;

constexpr int kPieces = 60;
constexpr int kSteps = 60;
constexpr int kResting = 100;
constexpr float kStep = 0.016f;

// The layer's world with a fixed ground box under z = 0.
struct LayerWorld {
    World world{WorldDesc()};
    std::unique_ptr<RigidBody> ground;
    BoxShape* box = new BoxShape(0.25f, 0.25f, 0.25f);

    LayerWorld() {
        auto* groundShape = new BoxShape(100.0f, 100.0f, 0.5f);
        BodyDesc desc;
        desc.shape = groundShape;
        desc.position[2] = -0.5f;
        ground = std::make_unique<RigidBody>(desc);
        groundShape->RemoveReference();
        world.AddBody(ground.get());
    }
    ~LayerWorld() {
        world.RemoveBody(ground.get());
        box->RemoveReference();
    }
    BodyDesc Record(float x, float y, float z) const {
        BodyDesc desc;
        desc.shape = box;
        desc.motion = kMotion_BoxInertia;
        desc.mass = 1.0f;
        desc.useMassProperties = ComputeVolumeMassProperties(box, 1.0f, desc.massProperties);
        desc.position[0] = x;
        desc.position[1] = y;
        desc.position[2] = z;
        return desc;
    }
};

void BM_LayerBreakSixtyPieces(benchmark::State& state) {
    LayerWorld layer;
    std::vector<std::unique_ptr<RigidBody>> pieces;
    std::vector<RigidBody*> batch;
    for (int i = 0; i < kPieces; ++i) {
        pieces.push_back(std::make_unique<RigidBody>(layer.Record(0.5f * static_cast<float>(i), 0.0f, 1.0f)));
        batch.push_back(pieces.back().get());
    }
    std::vector<std::unique_ptr<Constraint>> springs;
    for (int i = 0; i + 1 < kPieces; ++i) {
        ConstraintDesc desc;
        desc.kind = kConstraint_StiffSpring;
        desc.bodyA = batch[static_cast<std::size_t>(i)];
        desc.bodyB = batch[static_cast<std::size_t>(i) + 1];
        desc.bodyA->GetCentreOfMass(desc.pivot);
        desc.bodyB->GetCentreOfMass(desc.pivotB);
        springs.push_back(std::make_unique<Constraint>(desc));
    }
    for (auto _ : state) {
        for (int i = 0; i < kPieces; ++i) pieces[static_cast<std::size_t>(i)]->Reinitialize(
            layer.Record(0.5f * static_cast<float>(i), 0.0f, 1.0f));
        layer.world.AddBodies(batch.data(), kPieces);
        for (auto& spring : springs) layer.world.AddConstraint(spring.get());
        for (int s = 0; s < kSteps; ++s) layer.world.Step(kStep);
        for (auto& spring : springs) layer.world.RemoveConstraint(spring.get());
        for (RigidBody* piece : batch) layer.world.RemoveBody(piece);
    }
    if (layer.world.GetNumBodies() != 1) state.SkipWithError("pieces left in the world");
    state.SetItemsProcessed(state.iterations() * kSteps);
    springs.clear();
}
BENCHMARK(BM_LayerBreakSixtyPieces)->Unit(benchmark::kMillisecond);

void BM_KitBreakSixtyPieces(benchmark::State& state) {
    KitPieceWorld kit(kPieces);
    for (auto _ : state) {
        kit.AddAll();
        for (int s = 0; s < kSteps; ++s) kit.Step(kStep);
        kit.RemoveAll();
    }
    if (kit.GetNumObjects() != 1) state.SkipWithError("pieces left in the world");
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_KitBreakSixtyPieces)->Unit(benchmark::kMillisecond);

void BM_LayerStepHundredResting(benchmark::State& state) {
    LayerWorld layer;
    std::vector<std::unique_ptr<RigidBody>> bodies;
    for (int i = 0; i < kResting; ++i) {
        bodies.push_back(std::make_unique<RigidBody>(
            layer.Record(static_cast<float>(i % 10), static_cast<float>(i / 10), 0.25f)));
        layer.world.AddBody(bodies.back().get());
    }
    for (auto _ : state) layer.world.Step(kStep);
    state.SetItemsProcessed(state.iterations() * kResting);
    for (auto& body : bodies) layer.world.RemoveBody(body.get());
}
BENCHMARK(BM_LayerStepHundredResting)->Unit(benchmark::kMicrosecond);

void BM_KitStepHundredResting(benchmark::State& state) {
    KitRestingWorld kit(kResting);
    for (auto _ : state) kit.Step(kStep);
    state.SetItemsProcessed(state.iterations() * kResting);
}
BENCHMARK(BM_KitStepHundredResting)->Unit(benchmark::kMicrosecond);

}  // namespace
