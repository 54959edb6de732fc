/*
 * Moves a round body over a small navigation mesh and checks where its step in x and y ends and
 * whether a contact is reported. The table runs StaticCollision2D from one point to another; the
 * call rewrites the target in place and returns the contact. Further tests pin the query stamp
 * shared by the mesh and its cylinder, and the circle test of a single cylinder without any mesh.
 */
#include <gtest/gtest.h>

#include "world/navmesh/NavMeshFixtures.h"

namespace {

// Four 4 m squares: A (0..4, 0..4) the start, B east of it closed to crouching and lying
// prone, C north of it 0.6 m up (a climb from A), D north-east. A post stands in A at (1, 1):
// upright 0.3, crouched 0.5, no prone form.
class StaticCollision : public testing::Test {
protected:
    void SetUp() override {
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> triangles;
        tavrin::test::AddGrid(vertices, triangles, 0, 0, 0, 2, 4.0f, [](int i, int j) -> std::uint32_t {
            // Column 1 of row 0 is B; row 1 covers both C and D, so D carries the same flag word
            // as C.
            if (i == 1 && j == 0) return 0xC;
            if (j == 1) return 0x1000;
            return 0;
        });
        tavrin::test::FillMesh(mesh, vertices, triangles);
        KQCollisionCylinder post[3];
        // Index s is the stance: 0 upright, 1 crouched, 2 prone. Radius 0 means the stance has no
        // cylinder, so a prone body passes.
        const float radii[3] = {0.3f, 0.5f, 0.0f};
        for (int s = 0; s < 3; ++s) {
            post[s].mPosition = KQVector3(1.0f, 1.0f, 0.0f);
            post[s].mRadius = radii[s];
        }
        mesh.AddCollisionCylinder(post);
        tavrin::test::HeightScene scene([](float, float y) { return y > 4.0f ? 0.6f : 0.0f; });
        mesh.Collapse(&scene);
    }
    NavigationMesh mesh;
};

struct Move {
    const char* name;
    KQVector3 from, to;
    bool canClamber;
    int stance;
    bool slide;
    bool useCrouchCylinders;
    bool proneUsesCrouchCylinders;
    bool contact;
    KQVector3 result;
};

}  // namespace

TEST_F(StaticCollision, Moves) {
    // The body's radius and the gap left after a push. The centre ends 0.355 m from a wall: at x
    // 0.355 by the outer edge, at 4 - 0.355 = 3.645 before B.
    const float wall = 0.35f + 0.005f;
    // The post at y 1 works likewise: upright 0.3 + 0.35 + 0.005 puts the body at y 1.655, the
    // crouched form 0.5 + 0.35 + 0.005 at 1.855. Without sliding the target stays as asked though
    // the contact is reported, and a start off the mesh puts the target back on the start.
    const Move moves[] = {
        {"free inside", {2, 2, 0}, {2.5f, 2, 0}, false, 0, true, false, false, false, {2.5f, 2, 0}},
        {"pushed off the outer wall", {2, 2, 0}, {0.2f, 2, 0}, false, 0, true, false, false, true, {wall, 2, 0}},
        {"stopped without sliding", {2, 2, 0}, {0.2f, 2, 0}, false, 0, false, false, false, true, {0.2f, 2, 0}},
        {"off the mesh", {-5, -5, 3}, {2, 2, 0}, false, 0, true, false, false, true, {-5, -5, 3}},
        {"a climb up is a wall", {2, 2, 0}, {2, 3.9f, 0}, false, 0, true, false, false, true, {2, 4 - wall, 0}},
        {"a climber passes", {2, 2, 0}, {2, 3.9f, 0}, true, 0, true, false, false, false, {2, 3.9f, 0}},
        {"dropping down is open", {2, 6, 0.6f}, {2, 4.1f, 0.6f}, false, 0, true, false, false, false, {2, 4.1f, 0.6f}},
        {"prone meets the closed square", {2, 2, 0}, {3.9f, 2, 0}, false, 2, true, false, false, true,
         {4 - wall, 2, 0}},
        {"standing enters it", {2, 2, 0}, {3.9f, 2, 0}, false, 0, true, false, false, false, {3.9f, 2, 0}},
        {"riding counts as crouching", {2, 2, 0}, {3.9f, 2, 0}, false, 3, true, false, false, true, {4 - wall, 2, 0}},
        {"crouch cylinders ignore tags", {2, 2, 0}, {3.9f, 2, 0}, false, 2, true, true, false, false, {3.9f, 2, 0}},
        {"the post, upright", {1, 2.2f, 0}, {1, 1.6f, 0}, false, 0, true, false, false, true, {1, 1.655f, 0}},
        {"the post has no prone form", {1, 2.2f, 0}, {1, 1.6f, 0}, false, 2, true, false, false, false,
         {1, 1.6f, 0}},
        {"prone against the crouch form", {1, 2.2f, 0}, {1, 1.6f, 0}, false, 2, true, false, true, true,
         {1, 1.855f, 0}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        KQVector3 to = m.to;
        EXPECT_EQ(mesh.StaticCollision2D(m.from, to, 0.35f, m.canClamber, m.stance, m.slide, true,
                                         m.useCrouchCylinders, m.proneUsesCrouchCylinders),
                  m.contact);
        EXPECT_NEAR(to.x, m.result.x, 1e-4f);
        EXPECT_NEAR(to.y, m.result.y, 1e-4f);
        EXPECT_NEAR(to.z, m.result.z, 1e-4f);
    }
}

TEST_F(StaticCollision, EachCylinderIsStampedOncePerCall) {
    const std::int32_t before = mesh.GetQueryStamp();
    KQVector3 to(1.0f, 1.6f, 0.0f);
    mesh.StaticCollision2D(KQVector3(1, 2.2f, 0), to, 0.35f, false, 0, true, true, false, false);
    EXPECT_EQ(mesh.GetQueryStamp(), before + 1);
    KQCollisionCylinder post;
    ASSERT_TRUE(mesh.GetCollisionCylinder(0, 0, post));
    EXPECT_EQ(post.mQueryStamp, mesh.GetQueryStamp());
    // A start off the mesh does not count as a query.
    KQVector3 away(9, 9, 9);
    mesh.StaticCollision2D(KQVector3(-9, -9, 0), away, 0.35f, false, 0, true, true, false, false);
    EXPECT_EQ(mesh.GetQueryStamp(), before + 1);
}

TEST(CollisionCylinder, Collide2D) {
    KQCollisionCylinder post;
    post.mPosition = KQVector3(0, 0, 0);
    post.mRadius = 0.5f;
    post.mOuterRadius = 1.0f;
    bool outer = false;
    // Exactly on the combined radius touches.
    KQVector2 to(0.85f, 0.0f);
    EXPECT_TRUE(post.Collide2D(KQVector2(0.9f, 0.0f), to, 0.35f, false, &outer));
    EXPECT_TRUE(outer);
    // 1.2 is outside 0.5 + 0.35 = 0.85 but inside the outer ring, 1.0 + 0.35 = 1.35: no contact,
    // yet outer is set.
    to = KQVector2(1.2f, 0.0f);
    EXPECT_FALSE(post.Collide2D(KQVector2(1.3f, 0.0f), to, 0.35f, true, &outer));
    EXPECT_TRUE(outer);
    // 2.0 is past 1.35 as well. outer is still true from the last call, so the false below shows
    // that it is written on a miss too.
    to = KQVector2(2.0f, 0.0f);
    EXPECT_FALSE(post.Collide2D(KQVector2(2.1f, 0.0f), to, 0.35f, true, &outer));
    EXPECT_FALSE(outer);
    // A long move is stopped where it meets the post, then pushed out.
    to = KQVector2(0.1f, 0.0f);
    EXPECT_TRUE(post.Collide2D(KQVector2(-3.0f, 0.0f), to, 0.35f, true, &outer));
    // The target 0.1 lies past the centre. Pushing out from there alone would end at +0.855, so
    // the minus sign proves the stop on the near side.
    EXPECT_NEAR(to.x, -0.855f, 1e-4f);
    // Both on one spot: pushed along +y with a line.
    post.mOuterRadius = 0.0f;
    to = KQVector2(0.0f, 0.0f);
    EXPECT_TRUE(post.Collide2D(KQVector2(0.0f, 0.1f), to, 0.35f, true, &outer));
    EXPECT_NEAR(to.y, 0.855f, 1e-4f);
}
