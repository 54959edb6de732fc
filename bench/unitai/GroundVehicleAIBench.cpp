// The ground vehicle AI's frame: GroundVehicleAI::Update of 16 sample trucks on the sample
// map's yard, each driving a leg to a target 60 m off and steering round when it passes it.
// Beside it, the same trucks' own simulation frame: the physics step and each truck's
// synchronisation with its ray-cast vehicle (target: the AI at most half of it).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ShtMaker.h"
#include "objects/SampleTrucks.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "objects/vehicles/SimGroundVehicle.h"
#include "platform/physics/PhysWorld.h"
#include "sim/IVokObjectMgr.h"
#include "unitai/GroundVehicleAI.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kVehicles = 16;
constexpr float kStep = 0.016f;

struct DrivenTrucks {
    sample_trucks::TruckData data;
    // The trucks by id, for the AIs' look-up.
    VokObjectMgrStandIn objects;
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
        if (!data.Load(dataDir)) return;
        IVokDataMgr::Set(&data);
        IVokObjectMgr::Set(&objects);
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        for (int i = 0; i < kVehicles; ++i) {
            // Four rows of four on the yard, 8 m apart.
            const std::uint32_t id = 100 + static_cast<std::uint32_t>(i);
            const KQVector3 at(-24.0f + 8.0f * static_cast<float>(i % 4), -18.0f + 10.0f * static_cast<float>(i / 4), 0.3f);
            auto truck = sample_trucks::MakeTruck(id, static_cast<std::uint32_t>(i), at);
            if (!truck) return;
            objects.File(id, truck.get());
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

// Runs measured (the AI's frame, or the trucks' own) with the other part of each frame
// left out of the timing, after a second of both.
void Measure(benchmark::State& state, bool ai) {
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
        if (ai) world.Think();
        else world.Simulate();
        state.PauseTiming();
        if (ai) world.Simulate();
        else world.Think();
        state.ResumeTiming();
    }
    state.counters["vehicles"] = kVehicles;
}

void BM_GroundVehicleAI_Frame(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_GroundVehicleAI_Frame);

void BM_GroundVehicleAI_OwnSimulationFrame(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_GroundVehicleAI_OwnSimulationFrame);

}  // namespace
