// Sixteen soldiers' ragdolls in physics mode on the sample map's static world (data/maps/
// kessa_valley.map from its cache): the CPU time of one physics step with the ragdolls'
// updates, beside the same 176 capsule bodies stepped loose (no joints, no ragdoll update),
// which is the share the joints and the controllers add.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RagdollSample.h"
#include "ShtMaker.h"
#include "human/motion/RagdollController.h"
#include "human/motion/RagdollSkeletonFake.h"
#include "platform/physics/PhysShapes.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kSoldiers = 16;
constexpr float kStep = 0.016f;
const std::string kData = std::string(TAVRIN_SOURCE_DIR) + "/data";

struct SampleWorld {
    SampleWorld() : world(kData) {
        if (!world.LoadMap("kessa_valley.map")) return;
        std::ifstream in(kData + "/maps/kessa_valley.sht", std::ios::binary);
        loaded = in && world.ReadCache(in);
    }
    shtmake::MapWorld world;
    bool loaded = false;
};

SampleWorld& World() {
    static SampleWorld world;
    return world;
}

// The ground under a point of the yard (the top of the static world there).
float Ground(plat::phys::World& world, float x, float y) {
    const float from[3] = {x, y, 200.0f}, to[3] = {x, y, -200.0f};
    plat::phys::RayHit hit;
    return world.CastRay(from, to, 0, hit) ? hit.point[2] : 0.0f;
}

// Where soldier i stands: four rows of four in the yard south of the hut, each further
// sixteen in a block of their own beside the last.
KQVector3 Spot(plat::phys::World& world, int i) {
    const int block = i / 16, k = i % 16;
    const float x = 1.0f + 1.5f * static_cast<float>(k % 4) + 6.0f * static_cast<float>(block);
    const float y = -14.0f + 1.5f * static_cast<float>(k / 4);
    return KQVector3(x, y, Ground(world, x, y) + 0.3f);
}

// The soldiers' dolls in the sample world, each on its spot, in the world (as phantoms,
// until activated); the scene installed while they live.
struct Dolls {
    explicit Dolls(SampleWorld& sample, int soldiers)
        : previous(SimScene::Install(sample.world.GetScene())), physics(*sample.world.GetScene()->GetPhysics()) {
        const RagdollData data = MakeSampleRagdoll();
        for (int i = 0; i < soldiers; ++i) {
            spots.push_back(Spot(*physics.GetHavokWorld(), i));
            skeletons.push_back(std::make_unique<RagdollSkeletonFake>());
            skeletons.back()->mAt = spots.back();
            ragdolls.push_back(std::make_unique<RagdollController>(*skeletons.back(), nullptr));
            ragdolls.back()->Initialize(data);
            ragdolls.back()->AddToWorld();
        }
    }
    ~Dolls() {
        ragdolls.clear();
        SimScene::Install(previous);
    }
    SimScene* previous;
    SimScenePhysics& physics;
    std::vector<KQVector3> spots;
    std::vector<std::unique_ptr<RagdollSkeletonFake>> skeletons;
    std::vector<std::unique_ptr<RagdollController>> ragdolls;
};

void BM_Ragdolls16_PhysicsStep(benchmark::State& state) {
    SampleWorld& sample = World();
    if (!sample.loaded) {
        state.SkipWithError("the sample map or its cache does not load");
        return;
    }
    Dolls dolls(sample, kSoldiers);
    SimScenePhysics& physics = dolls.physics;
    std::vector<std::unique_ptr<RagdollController>>& ragdolls = dolls.ragdolls;
    for (auto& r : ragdolls) r->Activate();
    // The first second: the dolls fall and meet the ground.
    for (int frame = 0; frame < 60; ++frame) {
        physics.Step(kStep);
        for (auto& r : ragdolls) r->Update();
    }
    // A doll at rest falls asleep and costs next to nothing: every second the dolls are stood
    // up again (driven back to the pose) and fall anew, so the steps measured move them.
    int frame = 0;
    int awake = 0;
    for (auto _ : state) {
        if (++frame % 60 == 0) {
            state.PauseTiming();
            for (auto& r : ragdolls) r->Activate();
            state.ResumeTiming();
        }
        physics.Step(kStep);
        for (auto& r : ragdolls) r->Update();
        if (frame % 60 == 59)
            for (auto& r : ragdolls) awake += r->IsActive() ? 1 : 0;
    }
    state.counters["awake"] = frame >= 60 ? static_cast<double>(awake) / (frame / 60) : 0.0;
}
BENCHMARK(BM_Ragdolls16_PhysicsStep)->Unit(benchmark::kMicrosecond);

// N living soldiers: their dolls are phantoms posed from the animation each frame (what
// shots and sight rays meet; here every doll is posed, as when rays pass near them all),
// beside the same world's step without them. The first measures the posing and the step, the
// second the step alone (the posing out of the clock): what the phantoms add to it is what
// the world does with their pairs and bounds.
void PosedPhantomsStep(benchmark::State& state, int soldiers, bool stepOnly) {
    SampleWorld& sample = World();
    if (!sample.loaded) {
        state.SkipWithError("the sample map or its cache does not load");
        return;
    }
    Dolls dolls(sample, soldiers);
    SimScenePhysics& physics = dolls.physics;
    int frame = 0;
    for (auto _ : state) {
        if (stepOnly) state.PauseTiming();
        // They sway to and fro by a walking frame's step, so the phantoms move every frame.
        const int phase = frame++ % 40;
        const float sway = 0.05f * static_cast<float>(phase < 20 ? phase : 40 - phase);
        for (int i = 0; i < soldiers; ++i) {
            dolls.skeletons[static_cast<std::size_t>(i)]->mAt = dolls.spots[static_cast<std::size_t>(i)] + KQVector3(sway, 0, 0);
        }
        for (auto& r : dolls.ragdolls) r->ResetByAnimation();
        if (stepOnly) state.ResumeTiming();
        physics.Step(kStep);
    }
    state.counters["phantoms"] = physics.GetHavokWorld()->GetNumPhantoms();
}
void BM_PosedPhantoms_PhysicsStep(benchmark::State& state) {
    PosedPhantomsStep(state, static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_PosedPhantoms_PhysicsStep)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
void BM_PosedPhantoms_StepOnly(benchmark::State& state) {
    PosedPhantomsStep(state, static_cast<int>(state.range(0)), true);
}
BENCHMARK(BM_PosedPhantoms_StepOnly)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);
void BM_NoPhantoms_PhysicsStep(benchmark::State& state) { PosedPhantomsStep(state, 0, false); }
BENCHMARK(BM_NoPhantoms_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_LooseCapsules176_PhysicsStep(benchmark::State& state) {
    SampleWorld& sample = World();
    if (!sample.loaded) {
        state.SkipWithError("the sample map or its cache does not load");
        return;
    }
    SimScenePhysics& physics = *sample.world.GetScene()->GetPhysics();
    const RagdollData data = MakeSampleRagdoll();
    std::vector<std::unique_ptr<plat::phys::RigidBody>> bodies;
    for (int i = 0; i < kSoldiers; ++i) {
        const KQVector3 at = Spot(*physics.GetHavokWorld(), i);
        for (const RagdollBodyData& b : data.mBodies) {
            const float a[3] = {0, 0, -0.5f * b.size[2] + 0.05f}, c[3] = {0, 0, 0.5f * b.size[2] - 0.05f};
            auto* capsule = new plat::phys::CapsuleShape(a, c, 0.05f);
            plat::phys::BodyDesc desc;
            desc.shape = capsule;
            desc.motion = plat::phys::kMotion_BoxInertia;
            desc.mass = b.mass;
            desc.position[0] = at.x + b.position[0];
            desc.position[1] = at.y + b.position[1];
            desc.position[2] = at.z + b.position[2];
            // One sub-group per soldier, as the ragdolls' bodies have.
            desc.filterWord = 0x800u | (static_cast<std::uint32_t>(i + 1) << 20);
            bodies.push_back(std::make_unique<plat::phys::RigidBody>(desc));
            capsule->RemoveReference();
            physics.AddRigidBody(bodies.back().get());
        }
    }
    for (int frame = 0; frame < 60; ++frame) physics.Step(kStep);
    for (auto _ : state) physics.Step(kStep);
    for (auto& body : bodies) physics.RemoveRigidBody(body.get());
}
BENCHMARK(BM_LooseCapsules176_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
