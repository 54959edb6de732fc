/*
 * Checks the static helpers of KQSimMAPLoader one at a time against maps built in memory, so that
 * the expected numbers follow from a few vertices. CodeMap stands behind the map interface for the
 * collision chunks, while Square gives planning data straight to LoadPlanningData. The results are
 * read back from a local SimScene or NavigationMesh. Only the failed load works on the global
 * scene, which it creates first and expects to be gone afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/SceneFixtures.h"

namespace {

// A map built in code: its chunks, their transforms and its planning data.
class CodeMap : public IKQSimMapSource {
public:
    std::uint32_t GetCollisionChunkCount() const override { return static_cast<std::uint32_t>(mChunks.size()); }
    const KQMapCollisionChunk& GetCollisionChunk(std::uint32_t i) const override { return mChunks[i]; }
    KQTransform GetCollisionChunkTransform(std::uint32_t i) const override { return mTransforms[i]; }
    const KQSimPlanningChunk* GetPlanningChunk() const override { return mHasPlanning ? &mPlanning : nullptr; }

    // Parallel to mTransforms: chunk i is placed by transform i, and neither getter checks its
    // index, so a test must fill both lists to the same length.
    std::vector<KQMapCollisionChunk> mChunks;
    std::vector<KQTransform> mTransforms;
    KQSimPlanningChunk mPlanning;
    bool mHasPlanning = true;
};

// Two triangles of a 10 m square with one post in each stance.
KQSimPlanningChunk Square() {
    KQSimPlanningChunk planning;
    planning.mVertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    // Both triangles share the diagonal 0-2 and run counter-clockwise seen from above; mTags holds
    // one tag for each of them.
    planning.mIndices = {0, 1, 2, 0, 2, 3};
    planning.mTags = {0, 0};
    // The radius tells the stances apart: 0.3, 0.4 and 0.5 for s = 0, 1 and 2, so lists loaded in
    // the wrong order would show.
    for (int s = 0; s < 3; ++s) planning.mCollisionCylinders[s] = {{KQVector3(5, 5, 0), 0.3f + 0.1f * s}};
    return planning;
}

}  // namespace

TEST(KQSimMAPLoader, RoomsOfOneNameAreOneRoom) {
    SimScene scene;
    // The ids expected below count from 0, which would not hold if rooms made by an earlier test
    // had already moved the counter.
    KQSimRoom::ResetIDCounter();
    EXPECT_EQ(KQSimMAPLoader::FindOrAddRoom(scene, KQString("outdoors"), nullptr), 0);
    EXPECT_EQ(KQSimMAPLoader::FindOrAddRoom(scene, KQString("barn"), nullptr), 1);
    EXPECT_EQ(KQSimMAPLoader::FindOrAddRoom(scene, KQString("barn"), nullptr), 1);
    EXPECT_EQ(scene.GetRoomCount(), 2);
    EXPECT_EQ(scene.GetRoom(1)->GetID(), 1);
    EXPECT_EQ(scene.GetOutdoorRoom()->GetName(), KQString("outdoors"));
    // Without a scene the callback answers no room.
    EXPECT_EQ(KQSimMAPLoader::RoomCallback(nullptr), -1);
    // A failed load destroys the scene.
    SimScene::Create();
    KQSimMAPLoader loader(nullptr);
    EXPECT_FALSE(loader.LoadMap(KQString("missing.map")));
    EXPECT_EQ(SimScene::Get(), nullptr);
}

TEST(KQSimMAPLoader, ChunksAreTransformedIntoTheScene) {
    CodeMap map;
    KQMapCollisionChunk chunk;
    chunk.mVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    chunk.mIsForestChunk = true;
    KQMapCollisionGroup group;
    group.mFlags = 0x10;
    group.mSurfaceProperty = 9;
    // The second triangle is the first with its winding reversed, so the order of the indices can
    // be checked as well as their number.
    group.mIndices = {0, 1, 2, 2, 1, 0};
    chunk.mGroups = {group};
    map.mChunks = {chunk};
    KQTransform transform;
    KQMatrix33 quarter;
    // A quarter turn about z. The point (1, 0, 0) doubles to length 2, turns onto the y axis and
    // ends 2 away from (100, 0), at height 5.
    quarter.SetRotation(KQVector3(0, 0, 1), 1.5707964f);
    transform.SetRotation(quarter);
    transform.SetScale(2.0f);
    transform.SetTranslation(KQVector3(100, 0, 5));
    map.mTransforms = {transform};
    SimScene scene;
    scene.AddRoom(new KQSimRoom(KQString("outdoors"), nullptr));
    EXPECT_TRUE(KQSimMAPLoader::CopyCollisionChunks(map, scene));
    ASSERT_EQ(scene.GetNumCollisionChunks(), 1u);
    const KQCollisionChunk& stored = scene.GetCollisionChunk(0);
    EXPECT_TRUE(stored.GetFlag());
    const KQVector3 expected = transform.TransformPoint(KQVector3(1, 0, 0));
    EXPECT_NEAR(stored.GetVertices()[1].x, expected.x, 1e-4f);
    EXPECT_NEAR(stored.GetVertices()[1].y, expected.y, 1e-4f);
    // Checks the result without relying on TransformPoint: |x - 100| + |y| is 2 whichever way the
    // turn goes.
    EXPECT_NEAR(std::fabs(stored.GetVertices()[1].x - 100.0f) + std::fabs(stored.GetVertices()[1].y), 2.0f, 1e-4f);
    ASSERT_EQ(stored.GetNumGroups(), 1u);
    // The map's flags are translated, not copied: bit 0x10 itself is absent from 0x22.
    EXPECT_EQ(stored.GetGroup(0).wallProperties, 0x22u);  // map flag 0x10 and the forest
    EXPECT_EQ(SimScene::TriangleIndexCount(stored.GetGroup(0)), 6u);
    EXPECT_EQ(stored.GetGroup(0).GetIndex(3), 2u);
    // The outdoors' box holds the transformed chunk.
    EXPECT_FLOAT_EQ(scene.GetRoom(0)->GetBoundingBox().GetMin().z, 5.0f);
}

TEST(KQSimMAPLoader, PlanningDataWithCylindersOfThreeStances) {
    const KQSimPlanningChunk planning = Square();
    NavigationMesh mesh;
    EXPECT_TRUE(KQSimMAPLoader::LoadPlanningData(&planning, mesh));
    EXPECT_EQ(mesh.GetNumVertices(), 4);
    // The polygons are counted only after this call; the vertices are already there before it.
    mesh.Collapse(nullptr);
    EXPECT_GT(mesh.GetNumPolygons(), 0);
    // Square sets just a point and a radius for each post, so these heights come from the loading,
    // chosen by stance.
    const float heights[3] = {1.8f, 1.0f, 0.1f};
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        ASSERT_EQ(mesh.GetNumCollisionCylinders(s), 1);
        KQCollisionCylinder cylinder;
        ASSERT_TRUE(mesh.GetCollisionCylinder(s, 0, cylinder));
        EXPECT_FLOAT_EQ(cylinder.mHeight, heights[s]);
        EXPECT_FLOAT_EQ(cylinder.mRadius, 0.3f + 0.1f * s);
        EXPECT_FLOAT_EQ(cylinder.mOuterRadius, cylinder.mRadius);
    }
    // A map without planning data leaves the mesh empty.
    NavigationMesh empty;
    EXPECT_TRUE(KQSimMAPLoader::LoadPlanningData(nullptr, empty));
    EXPECT_EQ(empty.GetNumVertices(), 0);
}

TEST(KQSimMAPLoader, PlanningDataOutOfRangeIsRefusedWhole) {
    // One way to spoil good planning data, with the text of the assertion it must raise, or null
    // where the case expects none by name.
    struct Case {
        const char* name;
        void (*spoil)(KQSimPlanningChunk&);
        const char* assertion;
    };
    // Each case breaks one rule by the smallest step: 65536 is one over the 16-bit limit, 7
    // indices leave a remainder of 1 while 7 / 3 still matches the 2 tags, and index 4 is the
    // first past vertices 0 to 3.
    const Case cases[] = {
        {"65536 vertices", [](KQSimPlanningChunk& p) { p.mVertices.resize(65536); },
         "planningChunk->mVertexCount <= kUInt16Max"},
        {"indices not in threes", [](KQSimPlanningChunk& p) { p.mIndices.push_back(0); },
         "( planningChunk->mIndexCount % 3 ) == 0"},
        {"a tag short", [](KQSimPlanningChunk& p) { p.mTags.pop_back(); },
         "planningChunk->mTagCount == ( planningChunk->mIndexCount / 3 )"},
        {"prone list longer", [](KQSimPlanningChunk& p) { p.mCollisionCylinders[2].push_back({}); },
         "planningChunk->mCollisionCylinders[ 2 ].Size() == cylinderCount"},
        {"crouch list empty", [](KQSimPlanningChunk& p) { p.mCollisionCylinders[1].clear(); },
         "planningChunk->mCollisionCylinders[ 1 ].Size() == cylinderCount"},
        {"an index past the vertices", [](KQSimPlanningChunk& p) { p.mIndices[4] = 4; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one case's damage does not reach the next.
        KQSimPlanningChunk planning = Square();
        c.spoil(planning);
        // The recorder and the log capture must exist before the load, or what it reports would be
        // missed.
        tavrin::test::AssertRecorder asserts;
        tavrin::test::ChannelCapture log(0);
        NavigationMesh mesh;
        // Refused data still returns true, as a map without planning data does; the refusal shows
        // only in the log and in the empty mesh.
        EXPECT_TRUE(KQSimMAPLoader::LoadPlanningData(&planning, mesh));
        if (c.assertion) {
            EXPECT_TRUE(asserts.Fired(c.assertion));
        }
        EXPECT_NE(log.Text().find("planning data is out of range"), std::string::npos);
        // Nothing is kept in part: even when only a cylinder list is wrong, the good vertices stay
        // out too.
        EXPECT_EQ(mesh.GetNumVertices(), 0);
        EXPECT_EQ(mesh.GetNumCollisionCylinders(0), 0);
    }
}
