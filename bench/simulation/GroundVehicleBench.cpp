// One physics step of a world with 8 ground vehicles driving in circles on a flat ground, each made by
// the game's set-up and stepped by its action, beside the same step of 8 bare kit ray-cast
// vehicles with the kit's defaults (the layer's overhead: input, engine, transmission,
// brakes, aerodynamics, the spin damper and the filtered wheel rays).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/equipment/VehicleFile.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "platform/physics/PhysVehicle.h"
#include "platform/physics/PhysWorld.h"
#include "simulation/groundvehicle/GroundVehicleActions.h"
#include "simulation/groundvehicle/GroundVehicleSetup.h"

namespace {

constexpr int kVehicles = 8;
constexpr float kStep = 0.016f;

struct GameVehicles {
    plat::phys::World world{plat::phys::WorldDesc{}};
    VehicleFile file;
    GroundVehicleSetupInfo info;
    std::unique_ptr<plat::phys::RigidBody> ground;
    std::vector<std::unique_ptr<plat::phys::RigidBody>> chassis;
    std::vector<std::unique_ptr<plat::phys::VehicleDriverInput>> inputs;
    std::vector<std::unique_ptr<GroundVehicleAction>> actions;

    GameVehicles() {
        auto* groundShape = new plat::phys::BoxShape(900.0f, 900.0f, 0.5f);
        plat::phys::BodyDesc groundDesc;
        groundDesc.shape = groundShape;
        groundDesc.position[2] = -0.5f;
        ground = std::make_unique<plat::phys::RigidBody>(groundDesc);
        groundShape->RemoveReference();
        world.AddBody(ground.get());

        file.SetBodyMass(3000.0f);
        info.mVehicleFile = &file;
        for (int i = 0; i < 4; ++i) {
            const float x = i < 2 ? 1.5f : -1.5f;
            const float y = (i % 2) ? -1.0f : 1.0f;
            info.mWheelAnchorPoint.Add(KQVector3(x, y, 0.1f));
            info.mWheelCenterPoint.Add(KQVector3(x, y, -0.4f));
            info.mWheelRadius.Add(0.4f);
        }
        auto* box = new plat::phys::BoxShape(2.0f, 1.0f, 0.5f);
        for (int v = 0; v < kVehicles; ++v) {
            plat::phys::ChassisDesc desc;
            desc.shape = box;
            desc.position[1] = 40.0f * static_cast<float>(v);
            desc.position[2] = 1.2f;
            chassis.emplace_back(plat::phys::RaycastVehicle::CreateChassis(desc));
            world.AddBody(chassis.back().get());
            inputs.push_back(GroundVehicleSetup::CreateDriverInput());
            // Full gas on a circle of about 15 m, so that they stay on the ground however long it runs.
            inputs.back()->status = {0.5f, -1.0f, false};
            GroundVehicleSetup setup;
            auto vehicle = setup.CreateVehicle(world, *inputs.back(), *chassis.back(), info);
            actions.push_back(std::make_unique<GroundVehicleAction>(chassis.back().get(), vehicle.release(), 0, 1));
            world.AddAction(actions.back().get());
        }
        box->RemoveReference();
    }
    ~GameVehicles() {
        for (auto& action : actions) world.RemoveAction(action.get());
        for (auto& body : chassis) world.RemoveBody(body.get());
        world.RemoveBody(ground.get());
    }
};

void BM_GroundVehicles_Step(benchmark::State& state) {
    GameVehicles vehicles;
    for (int i = 0; i < 60; ++i) vehicles.world.Step(kStep);
    for (auto _ : state) vehicles.world.Step(kStep);
    state.counters["vehicles"] = kVehicles;
    float origin[3];
    vehicles.actions[0]->GetVehicle()->GetChassisOrigin(origin);
    if (state.iterations() >= 200 && !(origin[2] > 0.3f && origin[2] < 2.0f)) state.SkipWithError("the vehicles left the ground");
}
BENCHMARK(BM_GroundVehicles_Step);

void BM_KitRaycastVehicles_Step(benchmark::State& state) {
    plat::phys::KitVehicleWorld vehicles(kVehicles);
    for (int i = 0; i < 60; ++i) vehicles.Step(kStep);
    for (auto _ : state) vehicles.Step(kStep);
    state.counters["vehicles"] = kVehicles;
    if (state.iterations() >= 200 && !(vehicles.GetFirstZ() > 0.3f && vehicles.GetFirstZ() < 2.0f))
        state.SkipWithError("the kit's vehicles left the ground");
}
BENCHMARK(BM_KitRaycastVehicles_Step);

}  // namespace
