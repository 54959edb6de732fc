// The world of the soldier's collision tests: a collision scene whose ground is a height
// function of the plan position (one outdoor room), a flat navigation mesh over 20 x 20 m
// from the origin whose edges are walls, a collision grid of 2 m cells that records the
// points asked of it, and a soldier's frame of movement as the movement update runs it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "human/collision/ISoldierCollisionGrid.h"
#include "human/soldier/SoldierFixture.h"
#include "world/navmesh/NavMeshFixtures.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace human_test {

// The ground of the scene: a height function (NaN: no ground) in one outdoor room.
class GroundScene : public SimScene {
public:
    bool FindRoomAt(const KQVector3& point, KQSimRoom** room, float* height, int* surfaceProperty, KQVector3* normal,
                    bool) const override {
        const float h = mGround(point.x, point.y);
        if (h != h || h > point.z) return false;
        if (room) *room = GetRoom(0);
        if (height) *height = h;
        if (surfaceProperty) *surfaceProperty = mSurface;
        if (normal) *normal = KQVector3(0.0f, 0.0f, 1.0f);
        return true;
    }
    bool FindHeight(const KQVector3& point, float* height, bool extra) const override {
        return FindRoomAt(point, nullptr, height, nullptr, nullptr, extra);
    }
    std::function<float(float, float)> mGround = [](float, float) { return 0.0f; };
    int mSurface = 6;
};

// Every controller listed, filed by its position into 2 m cells over (0, 0)-(100, 100).
class ListGrid : public ISoldierCollisionGrid {
public:
    bool GetCell(const KQVector3& point, std::uint32_t& x, std::uint32_t& y) const override {
        mAsked.push_back(point);
        return CellOf(point, x, y);
    }
    VokSimController* GetHead(std::uint32_t x, std::uint32_t y) const override { return From(0, x, y); }
    VokSimController* GetNextInCell(const VokSimController* c) const override {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        CellOf(c->GetWorldPosition(), x, y);
        for (std::size_t i = 0; i < mControllers.size(); ++i)
            if (mControllers[i] == c) return From(i + 1, x, y);
        return nullptr;
    }
    std::vector<VokSimController*> mControllers;
    mutable std::vector<KQVector3> mAsked;

private:
    static bool CellOf(const KQVector3& p, std::uint32_t& x, std::uint32_t& y) {
        if (p.x < 0.0f || p.y < 0.0f || p.x >= 100.0f || p.y >= 100.0f) return false;
        x = static_cast<std::uint32_t>(p.x / 2.0f);
        y = static_cast<std::uint32_t>(p.y / 2.0f);
        return true;
    }
    VokSimController* From(std::size_t start, std::uint32_t x, std::uint32_t y) const {
        for (std::size_t i = start; i < mControllers.size(); ++i) {
            std::uint32_t cx = 0;
            std::uint32_t cy = 0;
            if (CellOf(mControllers[i]->GetWorldPosition(), cx, cy) && cx == x && cy == y) return mControllers[i];
        }
        return nullptr;
    }
};

class CollisionTest : public SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        ground_.AddRoom(new KQSimRoom(0, KQString("outdoors"), nullptr));
        auto* physics = new SimScenePhysics();
        physics->InitializeHavokWorld(nullptr, 0, KQBoundbox(KQVector3(-50, -50, -10), KQVector3(50, 50, 10)), nullptr);
        ground_.SetPhysics(physics);
        previousScene_ = SimScene::Install(&ground_);
        previousGrid_ = ISoldierCollisionGrid::Set(&grid_);
        clock_->Unsuspend();
        Tick();
    }
    void TearDown() override {
        ISoldierCollisionGrid::Set(previousGrid_);
        soldiers_.clear();
        SimScene::Install(previousScene_);
        SoldierTest::TearDown();
    }
    // The walkable 20 x 20 m square of 2 m quads at height 0.
    void BuildFlatMesh() {
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> triangles;
        tavrin::test::AddGrid(vertices, triangles, 0.0f, 0.0f, 0.0f, 10, 2.0f);
        tavrin::test::BuildMesh(*ground_.GetNavigationMesh(), vertices, triangles);
    }
    // One frame of 0.1 s on the game clock.
    void Tick() {
        bus_test::FakeNow() += 100;
        clock_->Update();
    }
    // An initialised soldier standing at the point, listed in the grid.
    SimHuman& Soldier(std::uint32_t id, const KQVector3& at) {
        SimHuman& s = Make(id);
        SimHumanInitData init = Record(at, 0.0f);
        s.Initialize(&init);
        Put(s, at);
        grid_.mControllers.push_back(&s);
        return s;
    }
    static void Put(SimHuman& s, const KQVector3& at) {
        s.SetCurrentLocation(at);
        s.SetPosition(at);
    }
    // The movement update's frame: the state advances to `to`, the stage corrects it, the
    // state and the actor take the corrected location. Answers the stage's result.
    static bool Move(SimHuman& s, const KQVector3& to, KQVector3* where = nullptr) {
        const KQVector3 previous = s.GetCurrentState().GetLocation();
        s.SetLastState(s.GetCurrentState());
        s.SetCurrentLocation(to);
        KQVector3 projected = to;
        const bool result = s.HumanCollision(projected, previous);
        Put(s, projected);
        if (where) *where = projected;
        return result;
    }

    GroundScene ground_;
    ListGrid grid_;

private:
    SimScene* previousScene_ = nullptr;
    ISoldierCollisionGrid* previousGrid_ = nullptr;
};

}  // namespace human_test
