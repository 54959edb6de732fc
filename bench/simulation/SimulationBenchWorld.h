// The simulation benchmarks' world: this console hosts a mission with the map loaded and
// object updates on, kObjects trivial controllers listed; and the sample map's yard as a
// physics world with balls dropped on it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/system/IKQSystemDirectory.h"
#include "sim/VokObjectMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "state/IVokStateMgr.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace simulation_bench {

// Provides two fixtures: World, a running simulation with a hand-driven clock, and Yard, a height
// field with balls in a physics world that the caller supplies. World replaces global managers and
// the tick source, so its destructor restores what was there before. A caller advances World
// through Frame(), which moves the ticks, then the clock, then the simulation. Yard does nothing
// until Build succeeds, and it must be destroyed before the physics it was built into.
inline constexpr std::uint32_t kObjects = 500;
inline constexpr std::uint16_t kClassID_BenchProjectile = 30;

// Counts its updates and does nothing else, so the time measured with it is mostly the manager's
// own.
class BenchController : public VokSimController {
public:
    std::uint16_t GetClassID() const override { return kClassID_BenchProjectile; }
    void Initialize(KQObject*) override {}
    void Update() override { ++mUpdates; }
    std::uint32_t mUpdates = 0;
};

// Shared by the whole program and moved on only by Frame(). It is not reset between worlds, so
// time never runs backwards for a later one.
inline std::uint32_t gTicks = 1000;
inline std::uint32_t BenchTicks() { return gTicks; }

// This console hosts a mission with the map loaded, object updates on, kObjects listed.
class World {
public:
    World() {
        KQClassUtils* classes = KQClassUtils::Create();
        classes->Initialize();
        classes->RegisterClass(kClassID_BenchProjectile, []() -> KQStreamable* { return new BenchController; });
        // Installed before the clock is created, so the clock reads these ticks from the start and
        // not real time.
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
        // World makes no object manager itself; this call relies on the set-up above having
        // provided one.
        VokObjectMgr* objects = VokObjectMgr::Get();
        // IDs 0 to 499 are taken here, so an object that a benchmark adds needs an ID outside that
        // range.
        for (std::uint32_t id = 0; id < kObjects; ++id) {
            auto* made = static_cast<BenchController*>(objects->CreateGameObject(kClassID_BenchProjectile, id, 0));
            mSim->AddController(made);
            mControllers.push_back(made);
        }
        objects->ActivateUpdates(true);
    }
    // The simulation is shut down and deleted while messages, directory and clock still exist. The
    // tick source is restored last, after the clock that reads it is gone.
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
        // The ticks must move before the clock is updated, and the clock before the simulation;
        // the first frame goes from 1000 to 1016.
        gTicks += 16;
        mClock->Update();
        mSim->Update();
    }
    std::vector<BenchController*>& Controllers() { return mControllers; }
    SimScene* Scene() const { return SimScene::Get(); }
    KQSystemDirectoryStandIn& Rules() { return mRules; }
    VokSimulationMgr* Sim() const { return mSim; }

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

// The sample map's yard (data/maps/kessa_yard_ht.dat: ten by thirteen one-metre cells from
// (8.4, -3.8)) as one collision chunk, and 40 balls dropped over it.
class Yard {
public:
    static constexpr int kWidth = 10, kHeight = 13, kBalls = 40;
    static constexpr float kOriginX = 8.4f, kOriginY = -3.8f;

    // Builds the world into physics; false when the yard's file cannot be read.
    bool Build(SimScenePhysics& physics) {
        std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/maps/kessa_yard_ht.dat", std::ios::binary);
        std::vector<float> heights(kWidth * kHeight);
        // A missing file or one shorter than 520 bytes (130 floats) ends here, before physics is
        // touched.
        if (!in.read(reinterpret_cast<char*>(heights.data()), static_cast<std::streamsize>(heights.size() * 4)))
            return false;
        // Ten by thirteen cells need eleven by fourteen corners, one more each way than the file
        // has heights. The clamp repeats the last column and row: corner (10, 13) reads index 9 +
        // 12 * 10 = 129, the last height.
        const auto height = [&](int x, int y) {
            return heights[std::min(x, kWidth - 1) + std::min(y, kHeight - 1) * kWidth];
        };
        for (int y = 0; y <= kHeight; ++y)
            for (int x = 0; x <= kWidth; ++x) mChunk.GetVertexArray().emplace_back(kOriginX + x, kOriginY + y, height(x, y));
        KQCollisionGroup ground;
        ground.SetIndexCount(kWidth * kHeight * 6, true);
        std::uint32_t n = 0;
        // A row has 11 vertices, so cell (0, 0) gives the triangles 0, 1, 12 and 0, 12, 11, both
        // counter-clockwise seen from above. The highest index is 153, well within 16 bits.
        const auto at = [](int a, int b) { return static_cast<std::uint16_t>(a + b * (kWidth + 1)); };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (std::uint16_t index : {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)})
                    ground.SetIndex(n++, index);
        mChunk.GetGroupArray().push_back(ground);
        KQBoundbox box;
        for (const KQVector3& v : mChunk.GetVertexArray()) box.AddPoint(v);
        physics.InitializeHavokWorld(&mChunk, 1, box, nullptr);
        plat::phys::SphereShape* sphere = new plat::phys::SphereShape(0.2f);
        for (int i = 0; i < kBalls; ++i) {
            plat::phys::BodyDesc desc;
            desc.shape = sphere;
            desc.motion = plat::phys::kMotion_SphereInertia;
            desc.mass = 1.0f;
            // Five rows of eight, 1 m apart in x and 2 m in y, so balls of 0.2 m radius start
            // clear of each other. The last, ball 39, starts at (16.4, 5.2), still over the yard.
            desc.position[0] = kOriginX + 1.0f + static_cast<float>(i % 8);
            desc.position[1] = kOriginY + 1.0f + static_cast<float>(i / 8) * 2.0f;
            // Measured from the highest vertex, so no ball starts inside the ground; each starts
            // 0.1 m above the one before.
            desc.position[2] = box.GetMax().z + 1.0f + 0.1f * static_cast<float>(i);
            mBalls.push_back(std::make_unique<plat::phys::RigidBody>(desc));
            physics.AddRigidBody(mBalls.back().get());
        }
        // One shape serves all the balls. This gives up the creator's reference, once the bodies
        // that use the shape exist.
        sphere->RemoveReference();
        // Set only on success; it tells the destructor that there are balls to take out.
        mPhysics = &physics;
        return true;
    }
    // The balls leave the physics world before mBalls frees them, so that world is not left with
    // pointers to dead bodies.
    ~Yard() {
        if (mPhysics)
            for (auto& ball : mBalls) mPhysics->RemoveRigidBody(ball.get());
    }

private:
    KQCollisionChunk mChunk;
    std::vector<std::unique_ptr<plat::phys::RigidBody>> mBalls;
    SimScenePhysics* mPhysics = nullptr;
};

}  // namespace simulation_bench
