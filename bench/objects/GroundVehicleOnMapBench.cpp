// One physics step of the sample map with 8 sample trucks driving in circles on its yard,
// each a ground vehicle with its chassis, wheel bodies and action, and the frame's
// synchronisation of each truck with its physics; beside one step of 8 bare kit ray-cast
// vehicles with the kit's defaults on a flat box (the overhead of the game's vehicles).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "objects/SampleTrucks.h"
#include "data/equipment/VehicleFile.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "platform/physics/PhysVehicle.h"
#include "platform/physics/PhysWorld.h"
#include "state/IVokDataMgr.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kVehicles = 8;
constexpr float kStep = 0.016f;

struct TrucksOnMap {
    sample_trucks::TruckData data;
    std::unique_ptr<shtmake::MapWorld> map;
    std::vector<std::unique_ptr<SimGroundVehicle>> trucks;
    bool ok = false;

    TrucksOnMap() {
        static bool classes = [] {
            KQClassUtils::Create()->Initialize();
            KQClockMgr::Create()->Initialize();
            return true;
        }();
        (void)classes;
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        if (!data.Load(dataDir)) return;
        IVokDataMgr::Set(&data);
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        for (int i = 0; i < kVehicles; ++i) {
            // Two rows of four on the open ground south and north of the hut and the trees, 12 m
            // apart, each turning right on its own circle of about 4 m.
            auto truck = sample_trucks::MakeTruck(
                100 + static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i),
                KQVector3(-24.0f + 12.0f * static_cast<float>(i % 4), i < 4 ? -18.0f : 24.0f, 0.3f));
            if (!truck) return;
            truck->SetGas(0.4f);
            truck->SetSteering(1.0f);
            trucks.push_back(std::move(truck));
        }
        ok = true;
    }
    ~TrucksOnMap() {
        trucks.clear();
        map.reset();
        IVokDataMgr::Set(nullptr);
    }
    void Step() {
        SimScene::Get()->GetHavokWorld()->Step(kStep);
        for (auto& truck : trucks) truck->UpdateTurrets();
    }
};

void BM_GroundVehiclesOnSampleMap_Step(benchmark::State& state) {
    TrucksOnMap world;
    if (!world.ok) {
        state.SkipWithError("the sample map or truck did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) world.Step();
    for (auto _ : state) world.Step();
    state.counters["vehicles"] = kVehicles;
    for (const auto& truck : world.trucks) {
        float p[3];
        truck->GetChassisBody()->GetPosition(p);
        if (!(p[2] > -1.0f && p[2] < 1.5f)) state.SkipWithError("a truck left the yard's ground");
    }
}
BENCHMARK(BM_GroundVehiclesOnSampleMap_Step);

void BM_KitRaycastVehiclesOnBox_Step(benchmark::State& state) {
    plat::phys::KitVehicleWorld vehicles(kVehicles);
    for (int i = 0; i < 60; ++i) vehicles.Step(kStep);
    for (auto _ : state) vehicles.Step(kStep);
    state.counters["vehicles"] = kVehicles;
}
BENCHMARK(BM_KitRaycastVehiclesOnBox_Step);

}  // namespace
