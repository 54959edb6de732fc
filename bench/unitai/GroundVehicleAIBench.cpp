// The ground vehicle AI's frame: GroundVehicleAI::Update of 16 sample trucks on the sample
// map's yard, each driving a leg to a target 60 m off and steering round when it passes it.
// Beside it, the same trucks' own simulation frame: the physics step and each truck's
// synchronisation with its ray-cast vehicle (target: the AI at most half of it).
#include <benchmark/benchmark.h>

#include <fstream>
#include <map>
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
#include "platform/physics/PhysWorld.h"
#include "sim/IVokObjectMgr.h"
#include "state/IVokDataMgr.h"
#include "unitai/GroundVehicleAI.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kVehicles = 16;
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

// The trucks by id, for the AIs' look-up.
class Trucks final : public IVokObjectMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    KQGameObject* GetGameObject(std::uint32_t id) const override {
        const auto it = mByID.find(id);
        return it == mByID.end() ? nullptr : it->second;
    }
    std::map<std::uint32_t, KQGameObject*> mByID;
};

struct DrivenTrucks {
    TruckData data;
    Trucks objects;
    std::unique_ptr<shtmake::MapWorld> map;
    std::vector<std::unique_ptr<SimGroundVehicle>> trucks;
    std::vector<std::unique_ptr<GroundVehicleAI>> ais;
    KQClockMgr* clock = nullptr;
    bool ok = false;

    DrivenTrucks() {
        static KQClockMgr* made = [] {
            KQClassUtils::Create()->Initialize();
            KQClockMgr* c = KQClockMgr::Create();
            c->Initialize();
            c->Unsuspend();
            return c;
        }();
        clock = made;
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        std::ifstream file(dataDir + "/actor/truck.vcl");
        if (!data.mTable.mTruck.LoadFromStream(file)) return;
        IVokDataMgr::Set(&data);
        IVokObjectMgr::Set(&objects);
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        for (int i = 0; i < kVehicles; ++i) {
            auto truck = std::make_unique<SimGroundVehicle>();
            const std::uint32_t id = 100 + static_cast<std::uint32_t>(i);
            truck->SetGameObjectID(id);
            KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimVehicle);
            init->AddPayload("Truck");
            init->AddPayload("truck.vcl");
            // Four rows of four on the yard, 8 m apart.
            const KQVector3 at(-24.0f + 8.0f * static_cast<float>(i % 4), -18.0f + 10.0f * static_cast<float>(i / 4), 0.3f);
            init->AddPayload(at);
            init->AddPayload(0u);
            init->AddPayload(1u);
            init->AddPayload(static_cast<unsigned int>(i));
            init->AddPayload(0.0f);
            truck->Initialize(init);
            init->Release();
            if (!truck->GetRaycastVehicle()) return;
            objects.mByID[id] = truck.get();
            auto ai = std::make_unique<GroundVehicleAI>(id);
            ai->SetMoveTarget(at + KQVector3(60.0f, 0.0f, 0.0f));
            ai->SetMoveSpeed(6.0f);
            trucks.push_back(std::move(truck));
            ais.push_back(std::move(ai));
        }
        ok = true;
    }
    ~DrivenTrucks() {
        ais.clear();
        trucks.clear();
        map.reset();
        IVokObjectMgr::Set(nullptr);
        IVokDataMgr::Set(nullptr);
    }
    void Simulate() {
        SimScene::Get()->GetHavokWorld()->Step(kStep);
        for (auto& truck : trucks) truck->UpdateTurrets();
    }
    void Think() {
        for (auto& ai : ais) ai->Update();
    }
};

void BM_GroundVehicleAI_Frame(benchmark::State& state) {
    DrivenTrucks world;
    if (!world.ok) {
        state.SkipWithError("the sample map or truck did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) {
        world.Think();
        world.Simulate();
    }
    for (auto _ : state) {
        world.Think();
        state.PauseTiming();
        world.Simulate();
        state.ResumeTiming();
    }
    state.counters["vehicles"] = kVehicles;
}
BENCHMARK(BM_GroundVehicleAI_Frame);

void BM_GroundVehicleAI_OwnSimulationFrame(benchmark::State& state) {
    DrivenTrucks world;
    if (!world.ok) {
        state.SkipWithError("the sample map or truck did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) {
        world.Think();
        world.Simulate();
    }
    for (auto _ : state) {
        world.Simulate();
        state.PauseTiming();
        world.Think();
        state.ResumeTiming();
    }
    state.counters["vehicles"] = kVehicles;
}
BENCHMARK(BM_GroundVehicleAI_OwnSimulationFrame);

}  // namespace
