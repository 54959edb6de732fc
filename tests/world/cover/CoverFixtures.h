// A map built in code for the cover points, the path functions and the collision cache: a
// walkable floor of quad columns (its north edge split where the columns meet), collision
// boxes for walls, planning cylinders and the map's resource list; and the scene built from
// it the way the world build does (rooms, chunks, physics, mesh, cover points).
#pragma once

#include <string>
#include <vector>

#include "core/math/KQFastMath.h"
#include "world/cover/CoverPointMgr.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace tavrin::test {

class CodeWorld : public IKQSimMapSource {
public:
    std::uint32_t GetCollisionChunkCount() const override { return static_cast<std::uint32_t>(mChunks.size()); }
    const KQMapCollisionChunk& GetCollisionChunk(std::uint32_t i) const override { return mChunks[i]; }
    KQTransform GetCollisionChunkTransform(std::uint32_t) const override { return KQTransform(); }
    const KQSimPlanningChunk* GetPlanningChunk() const override { return &mPlanning; }
    std::uint32_t GetResourceCount() const override { return static_cast<std::uint32_t>(mNames.size()); }
    KQString GetResourceName(std::uint32_t i) const override { return KQString(mNames[i].c_str()); }
    KQMapGuid GetResourceGuid(std::uint32_t i) const override { return mGuids[i]; }
    bool HasResourceGuid(const KQMapGuid& guid) const override {
        for (const KQMapGuid& known : mGuids) {
            if (known == guid) return true;
        }
        return false;
    }

    void AddResource(const std::string& name, std::uint8_t tag) {
        KQMapGuid guid;
        for (std::uint8_t i = 0; i < 16; ++i) guid.bytes[i] = static_cast<std::uint8_t>(tag * 17 + i);
        mNames.push_back(name);
        mGuids.push_back(guid);
    }

    // The floor: columns at the x values given, from y 0 to y top, at z 0 (walkable and
    // solid), with solid ground a margin beyond it all round.
    void AddFloor(const std::vector<float>& columns, float top, float margin = 5.0f) {
        const auto base = static_cast<std::uint16_t>(mPlanning.mVertices.size());
        for (float x : columns) {
            mPlanning.mVertices.push_back({x, 0, 0});
            mPlanning.mVertices.push_back({x, top, 0});
        }
        for (std::uint16_t i = 0; i + 1u < columns.size(); ++i) {
            const auto at = [base, i](int column, int row) { return static_cast<std::uint16_t>(base + 2 * (i + column) + row); };
            for (std::uint16_t k : {at(0, 0), at(1, 0), at(1, 1), at(0, 0), at(1, 1), at(0, 1)}) mPlanning.mIndices.push_back(k);
            mPlanning.mTags.insert(mPlanning.mTags.end(), {0u, 0u});
        }
        const float x0 = columns.front() - margin, x1 = columns.back() + margin;
        AddQuad({x0, -margin, 0}, {x1, -margin, 0}, {x1, top + margin, 0}, {x0, top + margin, 0});
    }

    // An upright box of solid faces (map flags 0: every ray sees it).
    void AddBox(const KQVector3& min, const KQVector3& max) {
        const KQVector3 c[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, max.y, min.z},
                                {min.x, max.y, min.z}, {min.x, min.y, max.z}, {max.x, min.y, max.z},
                                {max.x, max.y, max.z}, {min.x, max.y, max.z}};
        const int faces[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}, {4, 5, 6, 7}, {3, 2, 1, 0}};
        for (const auto& f : faces) AddQuad(c[f[0]], c[f[1]], c[f[2]], c[f[3]]);
    }

    // One cylinder in the three stance lists (upright, crouch, prone radii).
    void AddCylinder(const KQVector3& at, float upright, float crouch, float prone) {
        mPlanning.mCollisionCylinders[0].push_back({at, upright});
        mPlanning.mCollisionCylinders[1].push_back({at, crouch});
        mPlanning.mCollisionCylinders[2].push_back({at, prone});
    }

    void AddQuad(const KQVector3& a, const KQVector3& b, const KQVector3& c, const KQVector3& d) {
        KQMapCollisionChunk& chunk = mChunks.emplace_back();
        chunk.mVertices = {a, b, c, d};
        KQMapCollisionGroup group;
        group.mSurfaceProperty = 3;
        group.mIndices = {0, 1, 2, 0, 2, 3};
        chunk.mGroups.push_back(group);
    }

    std::vector<KQMapCollisionChunk> mChunks;
    KQSimPlanningChunk mPlanning;
    std::vector<std::string> mNames;
    std::vector<KQMapGuid> mGuids;
};

// The scene from the map as the world build makes it, short of the cache; the scene is
// installed as the singleton while the test runs (the cover tests reach it so).
class BuiltScene {
public:
    explicit BuiltScene(const CodeWorld& map, bool cover = true) : loader(map) {
        KQFastMath::BuildTables();
        previous = SimScene::Install(&scene);
        KQSimMAPLoader::FindOrAddRoom(scene, KQString("outdoors"), nullptr);
        loader.CopyMapInto(scene);
        scene.ComputeBounds();
        scene.InitializeHavokWorld(nullptr);
        scene.GetNavigationMesh()->Collapse(&scene);
        if (cover) scene.GetCoverPointMgr()->Build();
    }
    ~BuiltScene() { SimScene::Install(previous); }
    BuiltScene(const BuiltScene&) = delete;
    BuiltScene& operator=(const BuiltScene&) = delete;

    CoverPointMgr& Cover() { return *scene.GetCoverPointMgr(); }
    std::vector<const CoverPoint*> Points() {
        std::vector<const CoverPoint*> all;
        for (std::uint32_t c = 0; c < Cover().GetNumCells(); ++c) {
            for (std::uint32_t i = 0; i < Cover().GetNumCoverPoints(static_cast<std::int32_t>(c)); ++i) {
                all.push_back(Cover().GetCoverPoint(static_cast<std::int32_t>(c), i));
            }
        }
        return all;
    }

    SimScene scene;
    KQSimMAPLoader loader;
    SimScene* previous = nullptr;
};

// A floor 10 wide by 20 deep with its north edge split at 4 and 4 + length, and a wall box
// of that length and height just north of the middle piece.
inline CodeWorld WallWorld(float length, float height) {
    CodeWorld map;
    map.AddResource("yard.qob", 1);
    map.AddFloor({0.0f, 4.0f, 4.0f + length, 8.0f + length}, 20.0f);
    map.AddBox({4.0f, 20.0f, 0.0f}, {4.0f + length, 20.4f, height});
    return map;
}

}  // namespace tavrin::test
