// The helicopter AI's frame: HelicopterAI::Update of 8 sample gunships (data/actor/kite.vcl)
// over the sample map, each flying a route of two points 40 m apart and 12 m up, turning for
// the other point once it arrives. Beside it, the same gunships' own simulation frame: the
// physics step and each gunship following its body (target: the AI at most half of it, and
// no heap block taken by the AI's frames: the "heap blocks" counter).
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHeap.h"
#include "ShtMaker.h"
#include "data/equipment/VehicleFile.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "objects/vehicles/SimHelicopter.h"
#include "platform/physics/PhysWorld.h"
#include "sim/IVokObjectMgr.h"
#include "state/IVokDataMgr.h"
#include "unitai/HelicopterAI.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kVehicles = 8;
constexpr float kStep = 0.016f;

// A table of exactly one entry: index 0 is the gunship's data and other indices give null, while
// Find answers kNullDataIndex for names other than kite.vcl.
class OneGunship final : public IVokDataTable {
public:
    std::uint16_t Count() const override { return 1; }
    // The interface hands out a mutable pointer from a const method, hence the cast. The entry
    // stays owned by this table.
    void* Entry(std::uint16_t index) const override { return index == 0 ? const_cast<VehicleFile*>(&mKite) : nullptr; }
    std::uint16_t Find(const KQString& name) const override { return name == "kite.vcl" ? 0 : kNullDataIndex; }
    VehicleFile mKite;
};

class GunshipData final : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Only the vehicle table exists here; a request for another one gets null.
    const IVokDataTable* GetTable(VokTable table) const override { return table == VokTable::Vehicles ? &mTable : nullptr; }
    bool Load(const std::string& dataDir) {
        std::ifstream file(dataDir + "/actor/kite.vcl");
        return mTable.mKite.LoadFromStream(file);
    }
    OneGunship mTable;
};

// Builds one gunship through its init message, whose payloads are positional, so their order and
// types must stay as they are. The result is null if Initialize left the gunship without a rigid
// body.
std::unique_ptr<SimHelicopter> MakeGunship(std::uint32_t id, std::uint32_t number, const KQVector3& at) {
    auto heli = std::make_unique<SimHelicopter>();
    heli->SetGameObjectID(id);
    KQGameMessage* init = KQGameMessage::Create(kMsgID_InitSimVehicle);
    init->AddPayload("Kite");
    init->AddPayload("kite.vcl");
    init->AddPayload(at);
    init->AddPayload(0u);
    init->AddPayload(1u);
    init->AddPayload(static_cast<unsigned int>(number));
    init->AddPayload(0.0f);
    heli->Initialize(init);
    init->Release();
    return heli->GetRigidBody() ? std::move(heli) : nullptr;
}

// Members with the same index belong together: helis[i], ais[i], ends[0][i] and ends[1][i] are one
// gunship. An early return from the constructor leaves ok false, but the object counts as
// constructed, so the destructor still undoes the partial set-up.
struct FlyingGunships {
    GunshipData data;
    VokObjectMgrStandIn objects;
    std::unique_ptr<shtmake::MapWorld> map;
    std::vector<std::unique_ptr<SimHelicopter>> helis;
    std::vector<std::unique_ptr<HelicopterAI>> ais;
    std::vector<KQVector3> ends[2];
    bool ok = false;

    FlyingGunships() {
        // Being static, this runs once per process, however many times a benchmark builds this
        // struct.
        static KQClockMgr* made = [] {
            KQClassUtils::Create()->Initialize();
            KQClockMgr* c = KQClockMgr::Create();
            c->Initialize();
            c->Unsuspend();
            return c;
        }();
        (void)made;
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        if (!data.Load(dataDir)) return;
        IVokDataMgr::Set(&data);
        IVokObjectMgr::Set(&objects);
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        for (int i = 0; i < kVehicles; ++i) {
            // Two rows of four on the yard, 15 m apart.
            const std::uint32_t id = 200 + static_cast<std::uint32_t>(i);
            // Integer division picks the row and the remainder the column: i = 5 gives column 1,
            // row 1, so (-15, 5, 0). The rows lie 25 m apart.
            const KQVector3 at(-30.0f + 15.0f * static_cast<float>(i % 4), -20.0f + 25.0f * static_cast<float>(i / 4), 0.0f);
            auto heli = MakeGunship(id, static_cast<std::uint32_t>(i), at);
            if (!heli) return;
            // Files a plain pointer; ownership moves into helis below, which leaves the object's
            // address unchanged.
            objects.File(id, heli.get());
            auto ai = std::make_unique<HelicopterAI>(id);
            ends[0].push_back(at + KQVector3(0.0f, 0.0f, 12.0f));
            ends[1].push_back(at + KQVector3(40.0f, 0.0f, 12.0f));
            // The gunship starts on the ground below ends[0], so its first leg both climbs and
            // crosses: for i = 5, from (-15, 5, 0) to (25, 5, 12).
            ai->SetMoveTarget(ends[1].back());
            ai->SetMoveSpeed(10.0f);
            helis.push_back(std::move(heli));
            ais.push_back(std::move(ai));
        }
        ok = true;
    }
    ~FlyingGunships() {
        // The AIs go first, then the gunships, then the map. The global managers are unset last,
        // while data and objects, which they point to, are still alive.
        ais.clear();
        helis.clear();
        map.reset();
        IVokObjectMgr::Set(nullptr);
        IVokDataMgr::Set(nullptr);
    }
    void Simulate() {
        SimScene::Get()->GetHavokWorld()->Step(kStep);
        for (auto& heli : helis) heli->UpdateKind();
    }
    void Think() {
        for (std::size_t i = 0; i < ais.size(); ++i) {
            HelicopterAI& ai = *ais[i];
            ai.Update();
            // At one end, off to the other.
            if (ai.HasArrived())
                ai.SetMoveTarget(ai.GetMoveTarget() != ends[0][i] ? ends[0][i] : ends[1][i]);
        }
    }
};

void Measure(benchmark::State& state, bool ai) {
    FlyingGunships world;
    if (!world.ok) {
        state.SkipWithError("the sample map or gunship did not load");
        return;
    }
    // Runs 120 frames of 0.016 s, 1.92 s of simulated time, so that the measured frames do not
    // include the start from the ground.
    for (int i = 0; i < 120; ++i) {
        world.Think();
        world.Simulate();
    }
    // The blocks the AI's frames leave taken (the simulation's own are not counted).
    std::int64_t blocks = 0;
    std::uint32_t before = LiveHeapBlocks();
    for (auto _ : state) {
        if (ai) world.Think();
        else world.Simulate();
        state.PauseTiming();
        // The subtraction is signed 64-bit, so a frame that frees blocks counts negative: 1000
        // before and 998 after adds -2. The sum is therefore a net figure, in which gains and
        // losses cancel.
        if (ai) blocks += static_cast<std::int64_t>(LiveHeapBlocks()) - before;
        if (ai) world.Simulate();
        else world.Think();
        // Taken again after the untimed half, so that blocks the simulation takes or frees do not
        // enter the next difference.
        before = LiveHeapBlocks();
        state.ResumeTiming();
    }
    state.counters["vehicles"] = kVehicles;
    if (ai) state.counters["heap blocks"] = static_cast<double>(blocks);
}

void BM_HelicopterAI_Frame(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_HelicopterAI_Frame);

void BM_HelicopterAI_OwnSimulationFrame(benchmark::State& state) { Measure(state, false); }
BENCHMARK(BM_HelicopterAI_OwnSimulationFrame);

}  // namespace
