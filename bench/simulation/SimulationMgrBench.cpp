// One frame step of the simulation manager over 500 listed objects with trivial updates
// (the clock's gates, one physics step, the walk of the intrusive list with its counts,
// removals and awareness, the registry's update), beside a plain loop that calls the same
// updates over a std::vector of the objects (the list's and the step's overhead).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/VokObjectMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"
#include "world/scene/SimScene.h"

namespace {

constexpr std::uint32_t kObjects = 500;
constexpr std::uint16_t kClassID_BenchProjectile = 30;

class BenchController : public VokSimController {
public:
    std::uint16_t GetClassID() const override { return kClassID_BenchProjectile; }
    void Initialize(KQObject*) override {}
    void Update() override { ++mUpdates; }
    std::uint32_t mUpdates = 0;
};

std::uint32_t gTicks = 1000;
std::uint32_t BenchTicks() { return gTicks; }

// This console hosts a mission with the map loaded, object updates on, kObjects listed.
class World {
public:
    World() {
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        classes->RegisterClass(kClassID_BenchProjectile, []() -> KQStreamable* { return new BenchController; });
        mPreviousTicks = KQClockMgr::SetTickSource(&BenchTicks);
        mClock = KQClockMgr::Create();
        mClock->Initialize();
        mClock->Unsuspend();
        mClock->Update();
        KQPlayerIDSet all;
        all.SetSystemPlayers(0, 0x1);
        mRules.SetAllPlayerIDSets(all);
        mPrevious = IKQSystemDirectory::Set(&mRules);
        mMgr = KQGameMessageMgr::Create();
        mMgr->Initialize();
        mState.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        mState.PlayerAt(0).mActive = true;
        mPreviousState = IVokStateMgr::Set(&mState);
        mSim = VokSimulationMgr::Create();
        mSim->Initialize();
        mSim->Startup();
        mClock->Unsuspend();
        mSim->SetMapLoaded(true);
        VokObjectMgr* objects = VokObjectMgr::Get();
        for (std::uint32_t id = 0; id < kObjects; ++id) {
            auto* made = static_cast<BenchController*>(objects->CreateGameObject(kClassID_BenchProjectile, id, 0));
            mSim->AddController(made);
            mControllers.push_back(made);
        }
        objects->ActivateUpdates(true);
    }
    ~World() {
        mSim->Shutdown();
        delete mSim;
        IVokStateMgr::Set(mPreviousState);
        delete mMgr;
        IKQSystemDirectory::Set(mPrevious);
        delete mClock;
        KQClockMgr::SetTickSource(mPreviousTicks);
    }
    // One frame of 16 ms.
    void Frame() {
        gTicks += 16;
        mClock->Update();
        mSim->Update();
    }
    std::vector<BenchController*>& Controllers() { return mControllers; }

private:
    KQSystemDirectoryStandIn mRules;
    IKQSystemDirectory* mPrevious = nullptr;
    VokStateStandIn mState;
    IVokStateMgr* mPreviousState = nullptr;
    KQTickSource mPreviousTicks = nullptr;
    KQClockMgr* mClock = nullptr;
    KQGameMessageMgr* mMgr = nullptr;
    VokSimulationMgr* mSim = nullptr;
    std::vector<BenchController*> mControllers;
};

void BM_SimFrame_VokSimulationMgr(benchmark::State& state) {
    World world;
    for (auto _ : state) world.Frame();
    benchmark::DoNotOptimize(world.Controllers().front()->mUpdates);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_SimFrame_VokSimulationMgr);

void BM_SimFrame_vector(benchmark::State& state) {
    World world;
    std::vector<VokSimController*> objects(world.Controllers().begin(), world.Controllers().end());
    for (auto _ : state) {
        std::int32_t active = 0;
        for (VokSimController* c : objects) {
            if (c->IsDisabled()) continue;
            c->Update();
            active += c->IsSimHuman() ? 1 : 0;
        }
        benchmark::DoNotOptimize(active);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_SimFrame_vector);

}  // namespace
