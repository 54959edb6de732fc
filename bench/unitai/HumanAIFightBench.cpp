// The soldier AI's frame in a fight: HumanAI::Update of 64 soldiers in contact on the sample
// map's yard, two sides of 32 a few metres apart, each with a rifle of the sample gun data in
// hand, his six nearest enemies as his threat list (the awareness part's own insertion by
// importance), his combat decision and the firing behaviour it pushed (an eighth of them end
// theirs each frame and decide again: the preference roll, the line of fire's rays, the
// pools), his suppression fed by gunfire now and then, his glances, and the desired state
// as input messages on the bus. Beside it, the
// well-known counterpart on the same mesh: 64 PathFinder::FindPath searches of about 20 m
// (target: at most 2 times their time, and no heap block taken by a frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "BenchHeap.h"
#include "ShtMaker.h"
#include "ai/FireTeamAI.h"
#include "ai/VokAIMgr.h"
#include "behaviors/BehaviorTable.h"
#include "data/equipment/GunFile.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"
#include "objects/items/ItemClasses.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/payloads/SimHumanInitData.h"
#include "state/IVokDataMgr.h"
#include "unitai/HumanAI.h"
#include "unitai/PathFinder.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

constexpr std::uint32_t kSoldiers = 64;
constexpr std::uint32_t kThreats = HumanAIAwareness::kThreatListSize;
constexpr std::uint32_t kFirstID = 300;


// The sample rifle, the one gun of the data manager.
class OneGun final : public IVokDataTable {
public:
    std::uint16_t Count() const override { return 1; }
    void* Entry(std::uint16_t index) const override { return index == 0 ? const_cast<GunFile*>(&mGun) : nullptr; }
    std::uint16_t Find(const KQString& name) const override { return name == "harrow_k7.gun" ? 0 : kNullDataIndex; }
    GunFile mGun;
};

class GunData final : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    const IVokDataTable* GetTable(VokTable table) const override { return table == VokTable::Guns ? &mTable : nullptr; }
    ActorData* CreateActorData() override { return new ActorData(); }
    void DestroyActorData(ActorData* actor) override { delete actor; }
    bool Load(const std::string& dataDir) {
        std::ifstream file(dataDir + "/equip/harrow_k7.gun");
        return mTable.mGun.LoadFromStream(file);
    }
    OneGun mTable;
};

// The yard with its two sides, made and unmade by each run (two map worlds alive at once
// would share the map loader's globals).
struct Fight {
    GunData data;
    // The soldiers filed by id: the firing behaviours hold their threats by id.
    VokObjectMgrStandIn objects;
    IVokObjectMgr* previousObjects = IVokObjectMgr::Set(&objects);
    std::unique_ptr<shtmake::MapWorld> map;
    VokAIMgr* pools = nullptr;
    FireTeamAI west{1, 0, 0};
    FireTeamAI east{2, 0, 0};
    std::vector<SimHuman*> soldiers;
    std::vector<std::unique_ptr<HumanAI>> ais;
    // Each soldier's six nearest enemies and his seen entries of them.
    std::vector<std::uint32_t> nearest;
    std::vector<AwarenessEntry> entries;
    std::vector<std::pair<KQVector3, KQVector3>> walks;
    std::uint32_t found = 0;
    std::string error;

    Fight() {
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        if (!data.Load(dataDir)) {
            error = "the sample gun does not load";
            return;
        }
        IVokDataMgr::Set(&data);
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) {
            error = "the sample yard does not load";
            return;
        }
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        RegisterItemClasses(*classes);
        BehaviorTable::Install();
        pools = VokAIMgr::Create();
        pools->Initialize();
        SimScene& scene = *SimScene::Get();
        const NavigationMesh& mesh = *scene.GetNavigationMesh();
        // West of the hut: a block of 8 x 4 facing north, and 8 m north of it one facing south.
        for (std::uint32_t k = 0; k < kSoldiers; ++k) {
            const bool north = k >= kSoldiers / 2;
            const std::uint32_t i = k % 8, j = (k % (kSoldiers / 2)) / 8;
            KQVector3 at(-14.0f + 1.2f * static_cast<float>(i),
                         north ? 1.0f + 1.3f * static_cast<float>(j) : -7.0f - 1.3f * static_cast<float>(j), 0.0f);
            if (mesh.GetMeshIndex(at) == kInvalidArrayIndex16) {
                error = "a soldier's place is off the yard's mesh";
                return;
            }
            auto* s = new SimHuman();
            s->SetGameObjectID(kFirstID + k);
            s->SetOwner(0);
            SimHumanInitData init;
            init.SetStartPosition(at);
            init.SetStartFacing(north ? -1.5708f : 1.5708f);
            s->Initialize(&init);
            scene.PlaceOnGround(at, 0.0f, 0.0f);
            s->SetCurrentLocation(at);
            s->SetPosition(at);
            s->SetTeam(north ? 2 : 1);
            s->SetControlFlags(SimHuman::kControl_AI);
            s->GetInventory()->AddFirearm(0, 0, 4);
            auto* item = dynamic_cast<IInventoryItem*>(s->GetItem(0));
            IFirearm* rifle = item ? item->GetFirearm() : nullptr;
            if (!rifle) {
                error = "the rifle is not made";
                return;
            }
            // On full automatic, the fastest fire that a soldier prefers.
            rifle->SetSelectivePosition(2);
            s->GetCurrentState().SetSelectedItem(0);
            soldiers.push_back(s);
            objects.File(s->GetGameObjectID(), s);
            ais.push_back(std::make_unique<HumanAI>(s->GetGameObjectID()));
            ais.back()->SetName(north ? "north" : "south");
            ais.back()->SetFireTeam(north ? &east : &west);
            ais.back()->BindBody(s);
            ais.back()->SetSuppression(0.3f);
        }
        entries.resize(kSoldiers * kThreats);
        for (std::uint32_t k = 0; k < kSoldiers; ++k) {
            // The six nearest of the other side, by a plain selection.
            std::vector<std::pair<float, std::uint32_t>> enemies;
            for (std::uint32_t e = 0; e < kSoldiers; ++e)
                if (soldiers[e]->GetTeam() != soldiers[k]->GetTeam())
                    enemies.emplace_back((soldiers[e]->GetWorldPosition() - soldiers[k]->GetWorldPosition()).LengthSquared(), e);
            std::partial_sort(enemies.begin(), enemies.begin() + kThreats, enemies.end());
            for (std::uint32_t t = 0; t < kThreats; ++t) {
                const std::uint32_t e = enemies[t].second;
                nearest.push_back(e);
                entries[k * kThreats + t].Set(soldiers[e]->GetWorldPosition(), 0.0f, kAwareState_Seen, kAwareKind_Soldier, 0,
                                              static_cast<std::int32_t>(soldiers[e]->GetGameObjectID()));
            }
            // About 20 m from his place: the first of eight ways round whose end is on the mesh.
            const KQVector3& from = soldiers[k]->GetWorldPosition();
            KQVector3 to = from;
            bool found = false;
            for (std::uint32_t way = 0; way < 8 && !found; ++way) {
                const float a = 0.785398f * static_cast<float>((way + k) % 8);
                const KQVector3 end = from + KQVector3(20.0f * std::cos(a), 20.0f * std::sin(a), 0.0f);
                if (mesh.GetMeshIndex(end) != kInvalidArrayIndex16) {
                    to = end;
                    found = true;
                }
            }
            if (!found) {
                error = "no walk of 20 m from a soldier's place";
                return;
            }
            walks.emplace_back(from, to);
        }
    }
    ~Fight() {
        ais.clear();
        delete pools;
        for (SimHuman* s : soldiers) s->Release();
        map.reset();
        IVokObjectMgr::Set(previousObjects);
        IVokDataMgr::Set(nullptr);
    }
    Fight(const Fight&) = delete;
    Fight& operator=(const Fight&) = delete;

    // The awareness part's list of this frame: his six nearest enemies by importance.
    void ListThreats(std::uint32_t k) {
        HumanAIAwareness& awareness = ais[k]->GetAwareness();
        awareness.ClearThreatList();
        for (std::uint32_t t = 0; t < kThreats; ++t)
            awareness.AddThreat(*soldiers[nearest[k * kThreats + t]], entries[k * kThreats + t]);
    }
};

// A clock on a tick of 16 ms, a bus, the fight; one frame per iteration after the warm-up,
// which pushes the firing behaviours and runs them past their aim time (a second or more), so
// that the frames measured fire. The most heap blocks one frame left is counted, the frames
// that left any, and the trigger pulls a soldier's frame asked for.
constexpr std::uint32_t kWarmUpFrames = 120;

template <typename Frame>
void Run(benchmark::State& state, Frame frame) {
    BenchClock clock(true);
    {
        Fight fight;
        if (!fight.error.empty()) {
            state.SkipWithError(fight.error.c_str());
        } else {
            std::uint32_t number = 0;
            const auto step = [&] {
                clock.Tick();
                frame(fight, number++);
                clock.Bus()->Update();
            };
            for (std::uint32_t i = 0; i < kWarmUpFrames; ++i) step();
            std::uint32_t blocks = 0, growing = 0;
            std::uint64_t pulls = 0;
            for (auto _ : state) {
                const std::uint32_t before = LiveHeapBlocks();
                step();
                const std::uint32_t after = LiveHeapBlocks();
                if (after > before) ++growing;
                if (after > before && after - before > blocks) blocks = after - before;
                for (const auto& ai : fight.ais)
                    pulls += ai->GetDesiredState()->IsActionButton(SimHumanState::kButton_UseItem) ? 1 : 0;
            }
            state.counters["heap blocks"] = static_cast<double>(blocks);
            state.counters["growing frames"] = static_cast<double>(growing);
            std::uint32_t pushed = 0;
            for (const auto& ai : fight.ais) pushed += !ai->IsScriptEmpty();
            state.counters["firing"] = static_cast<double>(pushed);
            state.counters["pulls a frame"] =
                static_cast<double>(pulls) / static_cast<double>(state.iterations() ? state.iterations() : 1);
            if (fight.found)
                state.counters["paths found"] = static_cast<double>(fight.found) / static_cast<double>(state.iterations() + kWarmUpFrames);
            state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSoldiers);
        }
    }
}

void BM_HumanAIFight_64SoldiersInContact(benchmark::State& state) {
    Run(state, [](Fight& fight, std::uint32_t number) {
        for (std::uint32_t k = 0; k < kSoldiers; ++k) {
            HumanAI& ai = *fight.ais[k];
            fight.ListThreats(k);
            // Gunfire past him now and then, a glance at his nearest enemy.
            if ((number + k) % 30 == 0) ai.OnUnderFire();
            ai.GlanceAtPoint(fight.soldiers[fight.nearest[k * kThreats]]->GetWorldPosition(), false, true);
            ai.Update();
            // After the warm-up one in 240 a frame ends his firing behaviour and decides again
            // the next: the decisions go on while most fire.
            if (number >= kWarmUpFrames && (number + k) % 240 == 0 && !ai.IsScriptEmpty()) ai.PopFront();
        }
    });
}
// Ten seconds of frames: long enough to fire through, short of emptying the rifles.
BENCHMARK(BM_HumanAIFight_64SoldiersInContact)->Iterations(600);

void BM_HumanAIFight_64PathSearchesOnTheYard(benchmark::State& state) {
    PathFinder finder;
    Run(state, [&finder](Fight& fight, std::uint32_t number) {
        if (number == 0) finder.AllocateBuffers(SimScene::Get()->GetNavigationMesh());
        for (const auto& [from, to] : fight.walks) {
            fight.found += finder.FindPath(from, to, 0.7f, nullptr, nullptr, 0, false);
            benchmark::DoNotOptimize(finder.GetPathCost());
        }
    });
}
BENCHMARK(BM_HumanAIFight_64PathSearchesOnTheYard)->Iterations(600);

}  // namespace
