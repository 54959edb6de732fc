// An Advance order checked on the sample map: the player's squad of three stands where the
// first mission puts it and the player aims north over the open ground; the check finds the
// navigation point (shrinking the range from 20 m) and asks the real path finder for a short
// path inside the leash. Uncached, the game clock moves past the 0.3 s the platoon keeps its
// answer before every check; cached, it stands still. Beside them the bare path search from
// the leader to the same point, with the same leash zone (targets: uncached at least 0.6 of
// the bare search's rate, cached at least 10 times it).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "ShtMaker.h"
#include "ai/AITestSupport.h"
#include "ai/FireTeamAI.h"
#include "ai/IPathFinder.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "sim/IVokObjectMgr.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/PathFinder.h"

namespace {

constexpr std::uint32_t kFirstID = 17;
constexpr std::uint32_t kFrameTicks = 100;
constexpr std::uint32_t kFramesPastCache = 4;

std::uint32_t& Ticks() {
    static std::uint32_t ticks = 1000;
    return ticks;
}

// A soldier standing where he is put; the player's teammates are AI-driven.
class StandingSoldier : public VokSimController {
public:
    StandingSoldier(const KQVector3& at, bool ai) : VokSimController(KQString("")), mAI(ai), mActorObject(0) {
        mActorObject.SetNode(new KQNode());
        SetActor(&mActorObject, nullptr);
        SetPosition(at);
    }
    ~StandingSoldier() override { SetActor(nullptr, nullptr); }
    bool IsSimHuman() const override { return true; }
    bool IsAIControlled() const override { return mAI; }
    bool mAI;
    Actor mActorObject;
};

class FinderFactory : public ai_test::CountingFactory {
public:
    IPathFinder* CreatePathFinder() override { return new PathFinder(); }
};

// The class table, the clock on its tick source and the message bus: one of each for the
// program, made at the first run.
struct Frame {
    KQClockMgr* clock = nullptr;
    bool ok = false;
    Frame() {
        KQClassUtils::Create()->Initialize();
        KQClockMgr::SetTickSource([] { return Ticks(); });
        clock = KQClockMgr::Create();
        clock->Unsuspend();
        ok = KQGameMessageMgr::Create()->Initialize() == 0;
    }
};

Frame& TheFrame() {
    static Frame frame;
    return frame;
}

// The map, the AI manager and the squad: made and unmade by each run, as this program's other
// sample worlds are (two alive at once would share the map loader's globals).
struct Squad {
    std::unique_ptr<shtmake::MapWorld> map;
    VokObjectMgrStandIn objects;
    IVokObjectMgr* previousObjects = IVokObjectMgr::Set(&objects);
    FinderFactory factory;
    IHumanAIFactory* previousFactory = IHumanAIFactory::Set(&factory);
    KQClockMgr* clock = TheFrame().clock;
    VokAIMgr* ai = nullptr;
    std::unique_ptr<StandingSoldier> soldiers[3];
    std::unique_ptr<PlatoonAI> platoon;
    const std::int32_t player = kFirstID;
    KQVector3 start, nav;
    bool ok = false;

    Squad() {
        if (!TheFrame().ok) return;
        const std::string dataDir = std::string(TAVRIN_SOURCE_DIR) + "/data";
        map = std::make_unique<shtmake::MapWorld>(dataDir);
        std::ifstream cache(dataDir + "/maps/kessa_valley.sht", std::ios::binary);
        if (!map->LoadMap("kessa_valley.map") || !map->ReadCache(cache)) return;
        ai = VokAIMgr::Create();
        if (ai->Initialize() != 0 || !ai->GetPathFinder()) return;
        ai->GetPathFinder()->AllocateBuffers();
        // The first mission's squad on its insertion zone, the player in front.
        const KQVector3 at[3] = {{2.6f, 5.6f, 0.0f}, {2.0f, 5.0f, 0.0f}, {1.4f, 5.6f, 0.0f}};
        platoon = std::make_unique<PlatoonAI>(0, 0);
        FireTeamAI* alpha = platoon->CreateFireTeamAI(0, 0, "_Alpha");
        platoon->CreateFireTeamAI(0, 1, "_Bravo");
        platoon->CreateFireTeamAI(0, 2, "_Charlie");
        // The player's squad: no mission script steers it.
        for (std::uint32_t t = 0; t < 3; ++t) platoon->GetFireTeamAI(t)->SetScriptControlled(false);
        for (std::uint32_t i = 0; i < 3; ++i) {
            soldiers[i] = std::make_unique<StandingSoldier>(at[i], i != 0);
            objects.File(kFirstID + i, soldiers[i].get());
            auto* member = new ai_test::CountingAI(kFirstID + i);
            member->BindBody(soldiers[i].get());
            alpha->AddHumanAI(0, member);
        }
        alpha->SetFormationLeader(alpha->GetHumanAI(0));
        gFixedCommandRange = true;
        KQVector3 dir;
        float range = 0.0f;
        PastCache();
        ok = Validate(&start, &nav, &dir, &range);
    }
    ~Squad() {
        platoon.reset();
        delete ai;
        IHumanAIFactory::Set(previousFactory);
        IVokObjectMgr::Set(previousObjects);
    }
    bool Validate(KQVector3* at, KQVector3* to, KQVector3* dir, float* range) {
        return platoon->ValidateAdvance(&player, KQVector3(0.0f, 1.0f, 0.0f), at, to, dir, range, false);
    }
    // The game clock past the platoon's cached answer (a frame moves it 0.1 s at most).
    void PastCache() {
        for (std::uint32_t step = 0; step < kFramesPastCache; ++step) {
            Ticks() += kFrameTicks;
            clock->Update();
        }
    }
};

void Check(benchmark::State& state, bool cached) {
    Squad squad;
    if (!squad.ok) {
        state.SkipWithError("the sample map did not load or the advance was refused");
        return;
    }
    KQVector3 at, to, dir;
    float range = 0.0f;
    std::int64_t passed = 0;
    for (auto _ : state) {
        if (!cached) squad.PastCache();
        passed += squad.Validate(&at, &to, &dir, &range);
    }
    state.counters["passed"] = benchmark::Counter(static_cast<double>(passed), benchmark::Counter::kAvgIterations);
    state.counters["range"] = range;
}

void BM_ValidateAdvance_Uncached(benchmark::State& state) { Check(state, false); }
void BM_ValidateAdvance_Cached(benchmark::State& state) { Check(state, true); }

// The search the uncached check makes, alone (and the same clock step).
void BM_BarePathSearch(benchmark::State& state) {
    Squad squad;
    if (!squad.ok) {
        state.SkipWithError("the sample map did not load or the advance was refused");
        return;
    }
    IPathFinder* finder = squad.ai->GetPathFinder();
    PathZone leash;
    leash.mCenter = squad.start;
    leash.mRadius = 40.0f;
    leash.mInside = true;
    const float clearance = 2.0f * squad.soldiers[0]->GetCollisionRadius();
    std::int64_t found = 0;
    for (auto _ : state) {
        squad.PastCache();
        finder->SetRedZone(leash);
        found += finder->FindPath(squad.start, squad.nav, clearance, nullptr, nullptr, 0, false);
        finder->ClearZones();
        benchmark::DoNotOptimize(finder->GetPathLength());
    }
    state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_BarePathSearch);
BENCHMARK(BM_ValidateAdvance_Uncached);
BENCHMARK(BM_ValidateAdvance_Cached);

}  // namespace
