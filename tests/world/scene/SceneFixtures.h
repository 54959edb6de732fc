// Scenes built in code for the scene's tests: a 20 x 20 m floor with a wall across it, a
// display manager answering surface kinds, and body owners of each kind.
#pragma once

#include <map>

#include "hud/IVokDisplayMgr.h"
#include "world/physics/ISimBodyOwner.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace tavrin::test {

// Surface kinds from a table, installed while it lives.
class SurfaceKinds : public VokDisplayStandIn {
public:
    explicit SurfaceKinds(std::map<std::uint32_t, std::int32_t> kinds) : mKinds(std::move(kinds)) {
        mPrevious = IVokDisplayMgr::Set(this);
    }
    ~SurfaceKinds() override { IVokDisplayMgr::Set(mPrevious); }
    std::int32_t GetSurfacePropertyValue(std::uint32_t id) const override {
        const auto it = mKinds.find(id);
        return it == mKinds.end() ? 0 : it->second;
    }

private:
    std::map<std::uint32_t, std::int32_t> mKinds;
    IVokDisplayMgr* mPrevious = nullptr;
};

// A body owner of one kind, in a room, packing parts as part * 256 + piece.
class FakeOwner : public ISimBodyOwner {
public:
    FakeOwner(Kind kind, KQSimRoom* room) : mKind(kind), mRoom(room) {}
    Kind GetBodyOwnerKind() const override { return mKind; }
    VokSimController* GetVokSimController() override { return nullptr; }
    KQSimRoom* GetCurrentRoom() const override { return mRoom; }
    void PackPropIndex(std::uint32_t piece, std::uint32_t& location) const override { location += piece; }
    void PackModelIndex(std::uint32_t part, std::uint32_t& location) const override { location += part * 256; }
    bool IsGroundVehicle() const override { return mGround; }
    std::int32_t GetHitGasTank() const override { return mGasTank; }
    std::int32_t GetHitEngine() const override { return mEngine; }
    void ClearHitGasTank() override { mGasTank = -1; }
    void ClearHitEngine() override { mEngine = -1; }

    bool mGround = false;
    std::int32_t mGasTank = -1;
    std::int32_t mEngine = -1;

private:
    Kind mKind;
    KQSimRoom* mRoom;
};

// Room 0 and a floor at z 0 over (-10, -10)-(10, 10), surface 7; a wall of surface 12 across
// x = 5 from z 0 to 3, map flag 0x08 (shape group 1). The physics world is made.
inline void BuildFloorAndWall(SimScene& scene) {
    scene.AddRoom(new KQSimRoom(KQString("outdoors"), nullptr));
    scene.SetNumCollisionChunks(1);
    const KQVector3 vertices[] = {{-10, -10, 0}, {10, -10, 0}, {10, 10, 0}, {-10, 10, 0},
                                  {5, -10, 0},   {5, 10, 0},   {5, 10, 3},  {5, -10, 3}};
    scene.SetCollisionChunkVertexCount(0, KQString(""), 8, false);
    for (std::uint32_t v = 0; v < 8; ++v) scene.SetCollisionChunkVertex(0, v, vertices[v]);
    scene.SetCollisionChunkGroupCount(0, 2);
    scene.SetCollisionGroup(0, 0, 0, 7, 6);
    scene.SetCollisionTriangle(0, 0, 0, 0, 1, 2);
    scene.SetCollisionTriangle(0, 0, 1, 0, 2, 3);
    scene.SetCollisionGroup(0, 1, 0x08, 12, 6);
    scene.SetCollisionTriangle(0, 1, 0, 4, 5, 6);
    scene.SetCollisionTriangle(0, 1, 1, 4, 6, 7);
    scene.ComputeBounds();
    scene.InitializeHavokWorld(nullptr);
}

}  // namespace tavrin::test
