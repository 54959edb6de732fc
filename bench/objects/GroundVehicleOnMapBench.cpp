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

class OneTruck final : public IVokDataTable {
public:
    std::uint16_t Count() const override { return 1; }
    void* Entry(std::uint16_t index) const override { return index == 0 ? const_cast<VehicleFile*>(&mTruck) : nullptr; }
    std::uint16_t Find(const KQString& name) const override { return name == "truck.vcl" ? 0 : kNullDataIndex; }
    VehicleFile mTruck;
};

class TruckData final : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override { return table == VokTable::Vehicles ? &mTable : nullptr; }
    OneTruck mTable;
};

struct TrucksOnMap {
    TruckData data;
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
        std::ifstream file(dataDir + "/actor/truck.vcl");
        if (!data.mTable.mTruck.LoadFromStream(file)) return;
        IVokDataMgr::Set(&data);
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        for (int i = 0; i < kVehicles; ++i) {
            auto truck = std::make_unique<SimGroundVehicle>();
            truck->SetGameObjectID(100 + static_cast<std::uint32_t>(i));
            KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimVehicle);
            init->AddPayload("Truck");
            init->AddPayload("truck.vcl");
            // Two rows of four on the open ground south and north of the hut and the trees, 12 m
            // apart, each turning right on its own circle of about 4 m.
            init->AddPayload(KQVector3(-24.0f + 12.0f * static_cast<float>(i % 4), i < 4 ? -18.0f : 24.0f, 0.3f));
            init->AddPayload(0u);
            init->AddPayload(1u);
            init->AddPayload(static_cast<unsigned int>(i));
            init->AddPayload(0.0f);
            truck->Initialize(init);
            init->Release();
            if (!truck->GetRaycastVehicle()) return;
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
