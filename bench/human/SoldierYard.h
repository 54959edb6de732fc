// SoldierYard: the sample map's yard for the soldiers' benchmarks: its ground as a collision
// chunk with a physics world, its navigation mesh, a collision grid of buckets and 64
// soldiers in an 8 x 8 block on it (or another number, closer together), each with its own
// way to walk.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/math/KQFastMath.h"
#include "human/collision/ISoldierCollisionGrid.h"
#include "human/soldier/SimHuman.h"
#include "sim/payloads/SimHumanInitData.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace soldier_yard {

inline constexpr std::uint32_t kSoldiers = 64;
inline constexpr float kX0 = 8.4f, kY0 = -3.8f;
inline constexpr std::uint32_t kFirstID = 100;

// Cells of the grid over the yard; with one cell every soldier meets every other.
class BucketGrid : public ISoldierCollisionGrid {
public:
    explicit BucketGrid(std::uint32_t cells) : mCells(cells), mHeads(cells * cells, nullptr) {}
    void Rebuild(const std::vector<SimHuman*>& soldiers) {
        std::fill(mHeads.begin(), mHeads.end(), nullptr);
        mNext.assign(soldiers.size(), nullptr);
        for (std::size_t i = 0; i < soldiers.size(); ++i) {
            std::uint32_t x = 0, y = 0;
            if (!CellOf(soldiers[i]->GetWorldPosition(), x, y)) continue;
            VokSimController*& head = mHeads[x * mCells + y];
            mNext[i] = head;
            head = soldiers[i];
        }
    }
    bool GetCell(const KQVector3& p, std::uint32_t& x, std::uint32_t& y) const override { return CellOf(p, x, y); }
    VokSimController* GetHead(std::uint32_t x, std::uint32_t y) const override {
        return x < mCells && y < mCells ? mHeads[x * mCells + y] : nullptr;
    }
    // The chain runs by the soldiers' ids (100 + their index), as the simulation's runs
    // through the controllers themselves.
    VokSimController* GetNextInCell(const VokSimController* c) const override {
        const std::uint32_t i = c->GetGameObjectID() - kFirstID;
        return i < mNext.size() ? mNext[i] : nullptr;
    }

private:
    bool CellOf(const KQVector3& p, std::uint32_t& x, std::uint32_t& y) const {
        const float fx = (p.x - kX0) / 10.0f * static_cast<float>(mCells);
        const float fy = (p.y - kY0) / 13.0f * static_cast<float>(mCells);
        if (!(fx >= 0.0f) || !(fy >= 0.0f) || fx >= static_cast<float>(mCells) || fy >= static_cast<float>(mCells))
            return false;
        x = static_cast<std::uint32_t>(fx);
        y = static_cast<std::uint32_t>(fy);
        return true;
    }
    std::uint32_t mCells;
    std::vector<VokSimController*> mHeads;
    std::vector<VokSimController*> mNext;
};

// The yard's corner heights: the file's ten by thirteen cells, the last row and column repeated.
inline std::vector<float> ReadYardHeights() {
    std::vector<float> file(10 * 13, 0.0f);
    std::ifstream in(std::string(TAVRIN_SOURCE_DIR) + "/data/maps/kessa_yard_ht.dat", std::ios::binary);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size() * 4));
    std::vector<float> heights;
    for (int j = 0; j <= 13; ++j)
        for (int i = 0; i <= 10; ++i) heights.push_back(file[std::min(i, 9) + std::min(j, 12) * 10]);
    return heights;
}

// The yard's ground as one collision chunk of the scene, with its physics world.
inline void BuildYardGround(SimScene& scene, const std::vector<float>& heights) {
    KQFastMath::BuildTables();
    scene.AddRoom(new KQSimRoom(KQString("outdoors"), nullptr));
    scene.SetNumCollisionChunks(1);
    scene.SetCollisionChunkVertexCount(0, KQString(""), 11 * 14, false);
    for (int j = 0; j <= 13; ++j)
        for (int i = 0; i <= 10; ++i)
            scene.SetCollisionChunkVertex(0, static_cast<std::uint32_t>(i + j * 11), KQVector3(kX0 + i, kY0 + j, heights[i + j * 11]));
    scene.SetCollisionChunkGroupCount(0, 1);
    scene.SetCollisionGroup(0, 0, 0, 3, 3 * 2 * 10 * 13);
    std::uint32_t t = 0;
    for (int j = 0; j < 13; ++j) {
        for (int i = 0; i < 10; ++i) {
            const auto at = [](int a, int b) { return static_cast<std::uint32_t>(a + b * 11); };
            scene.SetCollisionTriangle(0, 0, t++, at(i, j), at(i + 1, j), at(i + 1, j + 1));
            scene.SetCollisionTriangle(0, 0, t++, at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    scene.ComputeBounds();
    scene.InitializeHavokWorld(nullptr);
}

// The yard's scene with its navigation mesh, and 64 soldiers in an 8 x 8 block on it; up to
// 132 others stand in rows of 11, 0.85 m apart and a metre between the rows.
struct YardWorld {
    SimScene scene;
    SimScene* previous;
    std::vector<SimHuman*> soldiers;
    std::vector<KQVector3> steps;

    explicit YardWorld(std::uint32_t count = kSoldiers) : previous(SimScene::Install(&scene)) {
        const std::vector<float> heights = ReadYardHeights();
        BuildYardGround(scene, heights);
        NavigationMesh& mesh = *scene.GetNavigationMesh();
        mesh.SetNumVertices(11 * 14);
        for (int j = 0; j <= 13; ++j)
            for (int i = 0; i <= 10; ++i)
                mesh.SetVertex(static_cast<std::uint16_t>(i + j * 11), KQVector3(kX0 + i, kY0 + j, heights[i + j * 11]));
        mesh.SetNumBaseTriangles(2 * 10 * 13);
        for (int j = 0; j < 13; ++j) {
            for (int i = 0; i < 10; ++i) {
                const auto at = [](int a, int b) { return static_cast<std::uint16_t>(a + b * 11); };
                mesh.AddBaseTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                mesh.AddBaseTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
        mesh.Collapse(&scene);
        const bool block = count == kSoldiers;
        const std::uint32_t row = block ? 8 : 11;
        const float dx = block ? 1.1f : 0.85f, dy = block ? 1.3f : 1.0f;
        const float x0 = block ? 1.0f : 0.5f, y0 = block ? 1.5f : 0.5f;
        for (std::uint32_t k = 0; k < count; ++k) {
            auto* s = new SimHuman();
            s->SetGameObjectID(kFirstID + k);
            s->SetOwner(0);
            const KQVector3 at(kX0 + x0 + dx * static_cast<float>(k % row), kY0 + y0 + dy * static_cast<float>(k / row), 0.0f);
            SimHumanInitData init;
            init.SetStartPosition(at);
            s->Initialize(&init);
            KQVector3 ground = at;
            scene.PlaceOnGround(ground, 0.0f, 0.0f);
            s->SetCurrentLocation(ground);
            s->SetPosition(ground);
            soldiers.push_back(s);
            // Each walks its own way, 5 cm a frame.
            const float a = 0.7f * static_cast<float>(k);
            steps.emplace_back(0.05f * std::cos(a), 0.05f * std::sin(a), 0.0f);
        }
    }
    ~YardWorld() {
        for (SimHuman* s : soldiers) s->Release();
        SimScene::Install(previous);
    }
};

}  // namespace soldier_yard
