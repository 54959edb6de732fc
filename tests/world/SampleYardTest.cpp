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
#include "world/navmesh/NavMeshFixtures.h"
#include "world/physics/SimScenePhysics.h"

namespace {

constexpr int kWidth = 10, kHeight = 13;
constexpr float kOriginX = 8.4f, kOriginY = -3.8f;

struct Yard {
    std::vector<KQVector3> vertices;  // (kWidth + 1) x (kHeight + 1) grid points
    std::vector<tavrin::test::NavTriangle> triangles;
    bool loaded = false;

    Yard() {
        const char* source = std::getenv("TAVRIN_SOURCE_DIR");
        std::ifstream in(std::string(source ? source : ".") + "/data/maps/kessa_yard_ht.dat", std::ios::binary);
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
