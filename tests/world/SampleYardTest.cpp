// The sample map's yard (data/maps: the Kessa Valley yard's ground heights, ten by thirteen
// one-metre cells from (8.4, -3.8)) as planning triangles and as collision geometry: the
// navigation mesh built from it answers queries, and its physics world holds a dropped ball.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysShapes.h"
#include "support/TestEnvironment.h"
#include "world/navmesh/NavMeshFixtures.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

constexpr int kWidth = 10, kHeight = 13;
constexpr float kOriginX = 8.4f, kOriginY = -3.8f;

struct Yard {
    std::vector<KQVector3> vertices;  // (kWidth + 1) x (kHeight + 1) grid points
    std::vector<tavrin::test::NavTriangle> triangles;
    bool loaded = false;

    Yard() {
        const std::string source = tavrin::test::SourceDir();
        std::ifstream in((source.empty() ? std::string(".") : source) + "/data/maps/kessa_yard_ht.dat",
                         std::ios::binary);
        std::vector<float> heights(kWidth * kHeight);
        loaded = static_cast<bool>(in.read(reinterpret_cast<char*>(heights.data()), heights.size() * 4));
        // The last column and row repeat their neighbours, as the grass does.
        const auto height = [&](int x, int y) { return heights[std::min(x, kWidth - 1) + std::min(y, kHeight - 1) * kWidth]; };
        for (int y = 0; y <= kHeight; ++y) {
            for (int x = 0; x <= kWidth; ++x) vertices.emplace_back(kOriginX + x, kOriginY + y, height(x, y));
        }
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const auto at = [](int a, int b) { return static_cast<std::uint16_t>(a + b * (kWidth + 1)); };
                triangles.push_back({at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                triangles.push_back({at(x, y), at(x + 1, y + 1), at(x, y + 1)});
            }
        }
    }
};

}  // namespace

TEST(SampleYard, PlanningTrianglesBuildANavigationMesh) {
    const Yard yard;
    ASSERT_TRUE(yard.loaded);
    NavigationMesh mesh;
    tavrin::test::BuildMesh(mesh, yard.vertices, yard.triangles);
    ASSERT_GT(mesh.GetNumPolygons(), 0);
    EXPECT_LT(mesh.GetNumPolygons(), yard.triangles.size());
    const KQVector3& corner = yard.vertices[5 + 6 * (kWidth + 1)];
    const KQVector3 above = corner + KQVector3(0.0f, 0.0f, 1.0f);
    float heightAbove = 0.0f;
    const std::uint16_t poly = mesh.GetMeshIndex(above, &heightAbove);
    ASSERT_NE(poly, kInvalidArrayIndex16);
    EXPECT_NEAR(heightAbove, 1.0f, 1e-3f);
    EXPECT_EQ(mesh.GetRoomIndex(above), 0);
    EXPECT_EQ(mesh.GetMeshIndex(KQVector3(0.0f, 0.0f, 0.0f)), kInvalidArrayIndex16);
    // A step to within 0.2 of the yard's west edge is pushed back to the radius.
    KQVector3 to(kOriginX + 0.2f, corner.y, corner.z);
    EXPECT_TRUE(mesh.StaticCollision2D(KQVector3(kOriginX + 0.5f, corner.y, 0.0f), to, 0.35f, false, 0, true, true,
                                       false, false));
    EXPECT_NEAR(to.x, kOriginX + 0.355f, 1e-4f);
}

TEST(SampleYard, CollisionGeometryHoldsADroppedBall) {
    const Yard yard;
    ASSERT_TRUE(yard.loaded);
    KQCollisionChunk chunk;
    chunk.GetVertexArray() = yard.vertices;
    KQCollisionGroup ground;
    for (const auto& triangle : yard.triangles) {
        for (std::uint32_t corner : {triangle.a, triangle.b, triangle.c}) {
            ground.indexWords.push_back(static_cast<std::uint16_t>(corner));
        }
    }
    chunk.GetGroupArray().push_back(ground);
    KQBoundbox box;
    for (const KQVector3& v : yard.vertices) box.AddPoint(v);
    SimScenePhysics physics;
    physics.InitializeHavokWorld(&chunk, 1, box, nullptr);
    ASSERT_EQ(physics.GetNumStaticBodies(), 1);

    plat::phys::SphereShape* sphere = new plat::phys::SphereShape(0.2f);
    plat::phys::BodyDesc desc;
    desc.shape = sphere;
    desc.motion = plat::phys::kMotion_SphereInertia;
    desc.mass = 1.0f;
    desc.position[0] = kOriginX + 5.5f;
    desc.position[1] = kOriginY + 6.5f;
    desc.position[2] = box.GetMax().z + 2.0f;
    plat::phys::RigidBody ball(desc);
    sphere->RemoveReference();
    ASSERT_TRUE(physics.AddRigidBody(&ball));
    for (int i = 0; i < 400; ++i) physics.Step(0.016f);
    float p[3], v[3];
    ball.GetPosition(p);
    ball.GetLinearVelocity(v);
    // At rest on the ground below it (the ground's height by a ray, ignoring the ball).
    const float from[3] = {p[0], p[1], p[2] + 5.0f}, down[3] = {p[0], p[1], p[2] - 20.0f};
    plat::phys::RayHit hit;
    physics.RemoveRigidBody(&ball);
    ASSERT_TRUE(physics.GetHavokWorld()->CastRay(from, down, 0, hit));
    EXPECT_NEAR(p[2] - hit.point[2], 0.2f, 0.06f);
    EXPECT_LT(std::fabs(v[2]), 0.1f);
}

namespace {

// The yard as a loaded map offers it: the ground as one chunk (surface 3, in its own space
// a metre below, lifted by the transform), a barn wall of surface 21 across the yard at
// x = origin + 7 (ours: the sample data has no walls yet), and the ground's planning triangles.
class YardMap : public IKQSimMapSource {
public:
    explicit YardMap(const Yard& yard) {
        KQMapCollisionChunk ground;
        for (const KQVector3& v : yard.vertices) ground.mVertices.push_back(v - KQVector3(0.0f, 0.0f, 1.0f));
        KQMapCollisionGroup soil;
        soil.mSurfaceProperty = 3;
        for (const auto& t : yard.triangles) soil.mIndices.insert(soil.mIndices.end(), {t.a, t.b, t.c});
        ground.mGroups = {soil};
        KQMapCollisionChunk barn;
        const float x = kOriginX + 7.0f;
        barn.mVertices = {{x, kOriginY, -5}, {x, kOriginY + kHeight, -5}, {x, kOriginY + kHeight, 20}, {x, kOriginY, 20}};
        KQMapCollisionGroup wall;
        wall.mSurfaceProperty = 21;
        wall.mIndices = {0, 1, 2, 0, 2, 3};
        barn.mGroups = {wall};
        mChunks = {ground, barn};
        KQTransform lift;
        lift.SetTranslation(KQVector3(0.0f, 0.0f, 1.0f));
        mTransforms = {lift, KQTransform()};
        mPlanning.mVertices = yard.vertices;
        for (const auto& t : yard.triangles) {
            mPlanning.mIndices.insert(mPlanning.mIndices.end(), {t.a, t.b, t.c});
            mPlanning.mTags.push_back(0);
        }
    }
    std::uint32_t GetCollisionChunkCount() const override { return static_cast<std::uint32_t>(mChunks.size()); }
    const KQMapCollisionChunk& GetCollisionChunk(std::uint32_t i) const override { return mChunks[i]; }
    KQTransform GetCollisionChunkTransform(std::uint32_t i) const override { return mTransforms[i]; }
    const KQSimPlanningChunk* GetPlanningChunk() const override { return &mPlanning; }

private:
    std::vector<KQMapCollisionChunk> mChunks;
    std::vector<KQTransform> mTransforms;
    KQSimPlanningChunk mPlanning;
};

}  // namespace

TEST(SampleYard, TheYardIsAStaticWorld) {
    const Yard yard;
    ASSERT_TRUE(yard.loaded);
    const YardMap map(yard);
    SimScene scene;
    KQSimRoom::ResetIDCounter();
    KQSimMAPLoader::FindOrAddRoom(scene, KQString("outdoors"), nullptr);
    ASSERT_TRUE(KQSimMAPLoader::CopyCollisionChunks(map, scene));
    ASSERT_TRUE(KQSimMAPLoader::LoadPlanningData(map.GetPlanningChunk(), *scene.GetNavigationMesh()));
    scene.ComputeBounds();
    scene.InitializeHavokWorld(nullptr);
    scene.GetNavigationMesh()->Collapse(&scene);
    scene.Load();
    ASSERT_GT(scene.GetNavigationMesh()->GetNumPolygons(), 0);

    // The wall: from the yard's middle towards +x, two metres up.
    const KQVector3& middle = yard.vertices[5 + 6 * (kWidth + 1)];
    SimCastRayResult hit;
    ASSERT_TRUE(scene.CastRay(KQLine3(middle + KQVector3(0, 0, 2), KQVector3(1, 0, 0)), hit, 50.0f, nullptr, 0, true));
    EXPECT_NEAR(hit.mPoint.x, kOriginX + 7.0f, 0.05f);
    EXPECT_EQ(hit.mSurfaceProperty, 21);
    EXPECT_EQ(hit.mRoom, scene.GetOutdoorRoom());
    // The floor: straight down onto the ground the transform put back in place.
    KQSimRoom* room = nullptr;
    float height = 0.0f;
    int surface = -1;
    ASSERT_TRUE(scene.FindRoomAt(middle + KQVector3(0, 0, 3), &room, &height, &surface, nullptr, false));
    EXPECT_NEAR(height, middle.z, 0.05f);
    EXPECT_EQ(surface, 3);
    EXPECT_EQ(room, scene.GetOutdoorRoom());

    // Points placed on its ground and fixed onto its mesh.
    KQVector3 placed(middle.x + 0.3f, middle.y + 0.3f, 40.0f);
    EXPECT_TRUE(scene.PlaceOnGround(placed, 0.5f, -100.0f));
    float ground = 0.0f;
    ASSERT_TRUE(scene.FindHeight(placed, &ground, true));
    EXPECT_NEAR(placed.z - 0.5f, ground, 0.06f);
    KQVector3 fixed(middle.x, middle.y, 0.0f);
    EXPECT_TRUE(scene.FixupLocationFromAbove(fixed, true));
    EXPECT_NEAR(fixed.z, middle.z + 0.01f, 0.06f);
    // Off the yard: no mesh, no ground.
    KQVector3 away(kOriginX - 30.0f, kOriginY, 0.0f);
    EXPECT_FALSE(scene.FixupLocationFromAbove(away, true));
    EXPECT_FALSE(scene.PlaceOnGround(away, 0.5f, -100.0f));
    EXPECT_FLOAT_EQ(away.z, -99.5f);
}
