// Reads arbitrary bytes as a map's planning chunk and collision chunks, the way a level file
// hands them to the simulation's map loader: counts, vertices, indices, tags and cylinders
// as they come, with nothing checked first. Data out of range must be refused whole; data
// that loads builds a navigation mesh and a static world that rays and placements query.
// Nothing may read out of bounds, hang or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "core/math/KQFastMath.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(U8()) << (8 * i);
        return v;
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
    std::uint8_t U8() { return mAt < mSize ? mData[mAt++] : 0; }
    float Coordinate() { return static_cast<float>(static_cast<std::int16_t>(U16())) / 256.0f; }
    KQVector3 Vector() {
        const float x = Coordinate(), y = Coordinate(), z = Coordinate();
        return KQVector3(x, y, z);
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mAt = 0;
};

class FuzzMap : public IKQSimMapSource {
public:
    std::uint32_t GetCollisionChunkCount() const override { return static_cast<std::uint32_t>(mChunks.size()); }
    const KQMapCollisionChunk& GetCollisionChunk(std::uint32_t i) const override { return mChunks[i]; }
    KQTransform GetCollisionChunkTransform(std::uint32_t) const override { return KQTransform(); }
    const KQSimPlanningChunk* GetPlanningChunk() const override { return &mPlanning; }

    std::vector<KQMapCollisionChunk> mChunks;
    KQSimPlanningChunk mPlanning;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    Bytes in(data, size);
    FuzzMap map;
    // Planning data: the counts are the file's, each held small so that a run stays short,
    // while the indices may still name anything.
    KQSimPlanningChunk& planning = map.mPlanning;
    planning.mVertices.resize(in.U8() % 40);
    for (KQVector3& v : planning.mVertices) v = in.Vector();
    planning.mIndices.resize(in.U8() % 64);
    for (std::uint16_t& index : planning.mIndices) index = in.U16() % 48;
    planning.mTags.resize(in.U8() % 24);
    for (std::uint32_t& tag : planning.mTags) tag = in.U32();
    for (auto& stance : planning.mCollisionCylinders) {
        stance.resize(in.U8() % 4);
        for (KQPlanningCylinder& cylinder : stance) {
            cylinder.mPosition = in.Vector();
            cylinder.mRadius = in.Coordinate();
        }
    }
    // Collision chunks: vertex and index counts and indices as they come.
    map.mChunks.resize(in.U8() % 3);
    for (KQMapCollisionChunk& chunk : map.mChunks) {
        chunk.mVertices.resize(in.U8() % 24);
        for (KQVector3& v : chunk.mVertices) v = in.Vector();
        chunk.mIsForestChunk = in.U8() & 1;
        chunk.mGroups.resize(in.U8() % 3);
        for (KQMapCollisionGroup& group : chunk.mGroups) {
            group.mFlags = in.U8();
            group.mSurfaceProperty = static_cast<std::int8_t>(in.U8());
            group.mUses16Bit = in.U8() & 1;
            group.mIndices.resize(in.U8() % 40);
            for (std::uint32_t& index : group.mIndices) index = in.U8() & 0x80 ? in.U32() : in.U8() % 32;
        }
    }

    tavrin::fuzz::FatalErrorCount() = 0;
    SimScene scene;
    KQSimMAPLoader::FindOrAddRoom(scene, KQString("outdoors"), nullptr);
    KQSimMAPLoader::LoadPlanningData(map.GetPlanningChunk(), *scene.GetNavigationMesh());
    KQSimMAPLoader::CopyCollisionChunks(map, scene);
    // Every stored index names a vertex of its chunk.
    for (std::uint32_t c = 0; c < scene.GetNumCollisionChunks(); ++c) {
        const KQCollisionChunk& chunk = scene.GetCollisionChunk(c);
        for (std::uint32_t g = 0; g < chunk.GetNumGroups(); ++g) {
            const KQCollisionGroup& group = chunk.GetGroup(g);
            for (std::uint32_t i = 0; i < SimScene::TriangleIndexCount(group); ++i) {
                if (group.GetIndex(i) != 0 && group.GetIndex(i) >= chunk.GetNumVertices()) std::abort();
            }
        }
    }
    scene.ComputeBounds();
    scene.InitializeHavokWorld(nullptr);
    scene.GetNavigationMesh()->Collapse(&scene);
    scene.Load();
    for (const KQVector3& v : planning.mVertices) {
        KQVector3 p = v;
        scene.PlaceOnGround(p, 0.5f, 0.0f);
        p = v;
        scene.FixupLocationFromAbove(p, true);
        SimCastRayResult hit;
        scene.CastRay(KQLine3(v + KQVector3(0, 0, 5), KQVector3(0, 0, -1)), hit, 20.0f, nullptr, 0, true);
    }
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    return 0;
}
